#include "BenchSteps.h"

#include "core/Database.h"
#include "core/ListGridModel.h"
#include "core/ListQuery.h"
#include "reports/DeliveryDetailModel.h"
#include "ui/core/WindowRegistry.h"
#include "ui/reports/AnalySalesGc.h"
#include "ui/reports/AnalySalesQs.h"
#include "ui/reports/AnalysisDateBox.h"
#include "ui/reports/CustomerReports.h"
#include "ui/reports/DataReport1.h"
#include "ui/reports/DataReport2.h"
#include "ui/reports/ReportDateBox.h"
#include "ui/reports/repSalMx.h"
#include "ui/reports/repsal.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeView>
#include <cstdio>
#include <memory>
#include <sqlite3.h>

namespace
{
// A date range as the reports bound it: from the first day's midnight up to and
// including midnight at the end of the last day.
struct Range {
    QDate from, to;
    QVariantList binds() const { return { isoDay(from), isoDay(to.addDays(1)) + QStringLiteral(" 00:00:00") }; }
};

// What a floor found, to set beside what the window shows (checked after the runs).
struct Figures {
    double amount = 0;
    double second = 0; // a quantity or the unpaid amount
    qint64 rows = 0;
};

double sumColumn(const QList<QVariantList> &rows, int column)
{
    double sum = 0;
    for (const QVariantList &r : rows)
        sum += r.value(column).toDouble();
    return sum;
}

// The number after the label's colon: "总金额：1234.5".
double labelNumber(const QLabel *label)
{
    const QString text = label->text();
    return text.mid(text.lastIndexOf(QChar(0xFF1A)) + 1).trimmed().toDouble();
}

void compare(const QString &path, const char *what, double program, double floor)
{
    if (qAbs(program - floor) > 0.01 + 1e-9 * qAbs(floor))
        failRun(QStringLiteral("%1: the program shows %2 %3, its floor %4")
                    .arg(path, QString::fromUtf8(what))
                    .arg(program, 0, 'f', 2)
                    .arg(floor, 0, 'f', 2));
}

// Serves the events until `done`: a report that reads beside the window shows its rows
// when its thread hands them back; one that reads on the window's thread is done at once.
void waitUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QApplication::processEvents(); // painted
}

// An analysis window run as its button runs it: set up, on its first tab, clicked, and
// done when it shows its chart.
template <class Window> void analyseInWindow(Window *w)
{
    w->SSTab1->setCurrentIndex(0);
    w->command3->click();
    waitUntil([w] { return w->SSTab1->currentIndex() == 1; });
}

// A preview's jobs are done: its set-up and the page asked for, or its print or PDF.
bool previewSettled(const ReportPreview *w)
{
    return w && w->isSetUp() && !w->busy();
}

template <class Window> void setRange(Window *w, const Range &r)
{
    w->text1->setDate(r.from);
    w->text2->setDate(r.to);
}

// The kept amounts are in ten-thousandths: an order's of its money; a line's of its
// price times its quantity times its discount, a percent (100 is the full price).
double keptOrderAmount(const QVariant &units)
{
    return units.toLongLong() / 10000.0;
}
double keptLineAmount(const QVariant &units)
{
    return units.toLongLong() / 1000000.0;
}

// The days the kept sales cover (the range's first day up to its last) and the moments
// they leave out: those at the midnight that closes the range, which it includes.
QVariantList keptDays(const Range &r)
{
    return { isoDay(r.from), isoDay(r.to.addDays(1)) };
}
QVariantList closingMidnight(const Range &r)
{
    return { isoDay(r.to.addDays(1)), isoDay(r.to.addDays(1)) + QStringLiteral(" 00:00:00") };
}

// Sales by dish over the range: the sales the program keeps per day and dish, summed by
// dish over the range's days, with the lines at its closing midnight.
Figures bareByDish(Bare &bare, const Range &r)
{
    const QList<QVariantList> rows = bare.values(
        QStringLiteral("select productname, sum(amount), sum(quantity) from (select productname, lines, amount, "
                       "quantity from SalesDayDish where day >= ? and day < ? union all select productname, lines, "
                       "amount, quantity from SalesLineUnits where salesdate >= ? and salesdate <= ?) group by "
                       "productname having sum(lines) > 0"),
        keptDays(r) + closingMidnight(r));
    double amount = 0;
    for (const QVariantList &row : rows)
        amount += keptLineAmount(row.value(1));
    return { amount, sumColumn(rows, 2), rows.size() };
}

// Sales by customer over the range: the orders of the range summed by their key through
// the index of order dates, and only those keys' names read.
Figures bareByCustomer(Bare &bare, const Range &r)
{
    const QList<QVariantList> rows = bare.values(
        QStringLiteral("select t.company_key, c.company_name, t.amount, t.unpaid from (select company_key, "
                       "sum(totlemoney) as amount, sum(coalesce(totlemoney, 0) - coalesce(receivemoney, 0)) as unpaid "
                       "from sales where "
                       "salesdate >= ? and salesdate <= ? group by company_key collate binary) t left join company c "
                       "on c.company_key = t.company_key"),
        r.binds());
    return { sumColumn(rows, 2), sumColumn(rows, 3), rows.size() };
}

// Sales by month: the sales the program keeps per day (the orders' amounts and the
// quantity of the lines that carry their order's key and moment), summed by month, with
// the lines kept per day and dish counted to know that every line of the range is such a
// line; and the orders and lines at the range's closing midnight.
Figures bareTrend(Bare &bare, const Range &r)
{
    const QList<QVariantList> months = bare.values(
        QStringLiteral("select substr(day, 1, 7) as m, sum(amount), sum(unpaid), sum(quantity), sum(matched) from "
                       "SalesDay where day >= ? and day < ? group by m"),
        keptDays(r));
    (void)bare.values(QStringLiteral("select sum(lines) from SalesDayDish where day >= ? and day < ?"), keptDays(r));
    const QVariantList edge
        = bare.values(QStringLiteral("select sum(amount), sum(unpaid) from SalesOrderUnits where salesdate >= ? and "
                                     "salesdate <= ?"),
                  closingMidnight(r))
              .value(0);
    (void)bare.values(QStringLiteral("select count(*) from SalesLineUnits where salesdate >= ? and salesdate <= ?"),
        closingMidnight(r));
    double amount = keptOrderAmount(edge.value(0)), unpaid = keptOrderAmount(edge.value(1));
    for (const QVariantList &m : months) {
        amount += keptOrderAmount(m.value(1));
        unpaid += keptOrderAmount(m.value(2));
    }
    return { amount, unpaid, months.size() };
}

// The delivery detail's lines of the range, newest first, joined with their order and
// its customer.
const QString kDetailFrom = QStringLiteral(
    "select s.salesdate, s.orderno, c.company_address, m.productname, m.price, m.num, m.unitprice, s.sales_connect "
    "from SalesMX m join sales s on s.indexflag = m.indexflag join company c on c.company_key = s.company_key "
    "where m.salesdate >= ? and m.salesdate <= ? order by m.salesdate desc, m.id limit ?");

// Its totals: the lines of the range counted and summed over the index of their dates
// alone (every line has its order and every order its customer: checked against the
// program's totals).
Figures bareDetailTotals(Bare &bare, const Range &r)
{
    const QVariantList row = bare.values(QStringLiteral("select count(*), sum(num), sum(unitprice) from SalesMX "
                                                        "where salesdate >= ? and salesdate <= ?"),
                                     r.binds())
                                 .value(0);
    return { row.value(2).toDouble(), row.value(1).toDouble(), row.value(0).toLongLong() };
}

// The sales statistics' statements: by day over the index of the statistics' dates; by
// customer with the orders totalled per customer number first.
Figures bareStatistic(Bare &bare, const Range &r, bool byCustomer)
{
    const QString sql = byCustomer
        ? QStringLiteral("select b.company_name, sum(t.amount), sum(t.quantity) from company b join (select KH_NO, "
                         "sum(totlemoney) as amount, sum(TotalNum) as quantity from sales where Sal_DATE >= ? and "
                         "Sal_DATE <= ? and KH_NO <> '' group by KH_NO) t on t.KH_NO = b.KH_NO where (b.KH_ID is "
                         "null or b.KH_ID <> 1) group by b.company_name")
        : QStringLiteral("select substr(Sal_DATE, 1, 10) as k, sum(totlemoney), sum(TotalNum) from sales where "
                         "Sal_DATE >= ? and Sal_DATE <= ? group by k");
    const QList<QVariantList> rows = bare.values(sql, r.binds());
    return { sumColumn(rows, 1), sumColumn(rows, 2), rows.size() };
}
}

void addReportCases(const BenchContext &ctx, QVector<BenchCase> &cases)
{
    Bare *bare = ctx.bare;
    // The reports read on a job's own connection, opened for the reading and closed after it
    // (JobRunner), so each starts with an empty page cache: their floors open a fresh
    // connection too, and the file's pages come from the OS cache on both sides.
    const auto onFreshConnection = [bare](BenchCase k) {
        k.baseline = [bare, floor = k.baseline] {
            bare->close();
            floor();
        };
        return k;
    };
    const Range day { ctx.today, ctx.today };
    const Range year { ctx.today.addDays(-364), ctx.today };

    // 12. The sales composition (by dish over a year; by customer over one day and over a
    // year) and the sales trend by month over a year, in their windows.
    {
        AnalySalesGc *gc = openAnalySalesGc();
        AnalySalesQs *qs = openAnalySalesQs();
        if (!gc || !qs) {
            std::fprintf(stderr, "the analysis windows did not open\n");
            return;
        }
        struct Composition {
            QString name;
            bool byCustomer;
            Range range;
        };
        for (const Composition &c : { Composition { QStringLiteral("12a composition by dish, a year"), false, year },
                 Composition { QStringLiteral("12b composition by customer, one day"), true, day },
                 Composition { QStringLiteral("12c composition by customer, a year"), true, year } }) {
            auto floor = std::make_shared<Figures>();
            BenchCase k { c.name, [gc] { analyseInWindow(gc); },
                [bare, c, floor] {
                    *floor = c.byCustomer ? bareByCustomer(*bare, c.range) : bareByDish(*bare, c.range);
                },
                [gc, c] {
                    gc->Option1[c.byCustomer ? 1 : 0]->setChecked(true);
                    setRange(gc, c.range);
                },
                0, 0 };
            k.reportScreen = true;
            k.after = [gc, c, floor] {
                compare(c.name, "the total", labelNumber(gc->Label3), floor->amount);
                compare(c.name, c.byCustomer ? "the unpaid" : "the quantity", labelNumber(gc->Label4), floor->second);
            };
            cases.append(onFreshConnection(k));
        }
        auto floor = std::make_shared<Figures>();
        BenchCase trend { QStringLiteral("12d trend by month, a year"), [qs] { analyseInWindow(qs); },
            [bare, year, floor] { *floor = bareTrend(*bare, year); },
            [qs, year] {
                qs->Option1[1]->setChecked(true);
                qs->Option2[0]->setChecked(true);
                setRange(qs, year);
            },
            0, 0 };
        trend.reportScreen = true;
        trend.after = [qs, floor] {
            compare(QStringLiteral("12d trend"), "the total", labelNumber(qs->Label3), floor->amount);
            compare(QStringLiteral("12d trend"), "the unpaid", labelNumber(qs->Label4), floor->second);
        };
        cases.append(onFreshConnection(trend));
    }

    // 13. The delivery detail over a year: its first page, and its totals (the whole
    // reading: every line copied out of the shop, counted and totalled).
    {
        repSalMx *w = repSalMx::open();
        auto listed = std::make_shared<int>(0);
        auto shown = std::make_shared<int>(0);
        QObject::connect(w, &repSalMx::listed, w, [listed] { ++*listed; });
        QObject::connect(w, &repSalMx::firstPageShown, w, [shown] { ++*shown; });
        auto list = [w, listed] {
            const int before = *listed;
            w->command3->click();
            waitUntil([listed, before] { return *listed > before; });
        };
        auto setUp = [w, year] {
            w->text1->setValue(year.from);
            w->text2->setValue(year.to);
        };
        // The first screen: the click until its first page is painted (the totals follow
        // beside the window; the next click waits for them untimed).
        BenchCase first { QStringLiteral("13a delivery detail, a year: first page"),
            [w, shown] {
                const int before = *shown;
                w->command3->click();
                waitUntil([shown, before] { return *shown > before; });
                // The first screen read as a view paints it.
                QAbstractItemModel *m = w->ListView1->model();
                for (int r = 0; r < qMin(30, m->rowCount()); ++r)
                    for (int c = 0; c < m->columnCount(); ++c)
                        (void)m->data(m->index(r, c));
                w->ListView1->viewport()->repaint();
            },
            [bare, year] {
                QVariantList binds = year.binds();
                bare->rows(kDetailFrom, binds << ListGridModel::kPageSize);
            },
            [w, setUp] {
                waitUntil([w] { return !w->busy(); });
                setUp();
            },
            0, 0 };
        first.reportScreen = true;
        first.after = [w] { waitUntil([w] { return !w->busy(); }); };
        cases.append(onFreshConnection(first));
        auto floor = std::make_shared<Figures>();
        BenchCase totals { QStringLiteral("   its totals"),
            [w, list] {
                list();
                (void)w->rows()->cellText(w->rows()->rowCount() - 1, 6);
            },
            [bare, year, floor] { *floor = bareDetailTotals(*bare, year); }, setUp, 0, 0 };
        totals.after = [w, floor] {
            DeliveryDetailModel *m = w->rows();
            const int last = m->rowCount() - 1;
            compare(QStringLiteral("13 delivery detail"), "lines", last, double(floor->rows));
            compare(
                QStringLiteral("13 delivery detail"), "the quantity", m->cellText(last, 6).toDouble(), floor->second);
            compare(QStringLiteral("13 delivery detail"), "the amount", m->cellText(last, 7).toDouble(), floor->amount);
        };
        cases.append(onFreshConnection(totals));
    }

    // 14. The envelope labels' preview (打印信封标签) and the customer list's (列表打印):
    // opened, done when their job has counted the customers and brought the first page;
    // the list's last page, a job of its own that reads the keys of the whole list.
    {
        auto rowsOnPage = std::make_shared<int>(1);
        BenchCase labels { QStringLiteral("14 envelope labels preview: first page"),
            [rowsOnPage] {
                DataReport1 *r = CustomerReports::openMailLabels(ListKind::Cust);
                waitUntil([r] { return !r || previewSettled(r); });
                if (r)
                    *rowsOnPage = r->paginator().rowsOnFirstPage();
            },
            [bare, rowsOnPage] {
                // The page's rows, and their number for the count of pages (kept per owner).
                bare->rows(QStringLiteral("select * from company order by id desc limit ?"), { *rowsOnPage });
                const ListPaging::Statement count
                    = leastCount(*bare, { QStringLiteral("select count(*) from company"), {} });
                bare->rows(count.sql, count.values);
            },
            [] { delete WindowRegistry::instance().find<DataReport1>(); }, 0, 0 };
        labels.reportScreen = true;
        labels.after = [] { delete WindowRegistry::instance().find<DataReport1>(); };
        cases.append(onFreshConnection(labels));

        BenchCase list { QStringLiteral("14b customer list preview: first page"),
            [rowsOnPage] {
                DataReport2 *r = CustomerReports::openCustomerList(ListKind::Cust);
                waitUntil([r] { return !r || previewSettled(r); });
                if (r)
                    *rowsOnPage = r->paginator().rowsOnFirstPage();
            },
            [bare, rowsOnPage] {
                bare->rows(QStringLiteral("select * from company order by id desc limit ?"), { *rowsOnPage });
                const ListPaging::Statement count
                    = leastCount(*bare, { QStringLiteral("select count(*) from company"), {} });
                bare->rows(count.sql, count.values);
            },
            [] { delete WindowRegistry::instance().find<DataReport2>(); }, 0, 0 };
        list.reportScreen = true;
        list.after = [] { delete WindowRegistry::instance().find<DataReport2>(); };
        cases.append(onFreshConnection(list));

        // The last page: every key of the list read in its order, then the page's rows.
        auto lastRows = std::make_shared<int>(1);
        BenchCase last { QStringLiteral("14c customer list preview: last page"),
            [lastRows] {
                DataReport2 *r = WindowRegistry::instance().find<DataReport2>();
                if (!r)
                    return;
                r->showPage(r->pageCount() - 1);
                waitUntil([r] { return previewSettled(r); });
                *lastRows = int(r->pageRows().size());
            },
            [bare, lastRows] {
                bare->rows(QStringLiteral("select id from company order by id desc"), {});
                bare->rows(QStringLiteral("select * from company order by id limit ?"), { *lastRows });
            },
            [] {
                // Opened afresh on its first page: the keys are read again.
                delete WindowRegistry::instance().find<DataReport2>();
                DataReport2 *r = CustomerReports::openCustomerList(ListKind::Cust);
                waitUntil([r] { return !r || previewSettled(r); });
            },
            0, 0 };
        last.reportScreen = true;
        last.after = [] { delete WindowRegistry::instance().find<DataReport2>(); };
        cases.append(onFreshConnection(last));
    }

    // 15. The sales statistics by day and by customer over a year, in their window.
    {
        repsal *w = repsal::open();
        auto listed = std::make_shared<int>(0);
        QObject::connect(w, &repsal::listed, w, [listed] { ++*listed; });
        // The window runs its by-day statistic of today when it opens.
        waitUntil([w] { return !w->busy(); });
        for (const bool byCustomer : { false, true }) {
            auto floor = std::make_shared<Figures>();
            const QString name = byCustomer ? QStringLiteral("15b sales statistics by customer, a year")
                                            : QStringLiteral("15a sales statistics by day, a year");
            BenchCase k { name,
                [w, listed] {
                    const int before = *listed;
                    w->command1->click();
                    waitUntil([listed, before] { return *listed > before; });
                },
                [bare, year, floor, byCustomer] { *floor = bareStatistic(*bare, year, byCustomer); },
                [w, year, byCustomer] {
                    w->Option1[int(byCustomer ? SalesStatistic::ByCustomer : SalesStatistic::ByDay)]->setChecked(true);
                    w->text1->setValue(year.from);
                    w->text2->setValue(year.to);
                },
                0, 0 };
            k.reportScreen = true;
            k.after = [w, name, floor] {
                compare(name, "the total", labelNumber(w->Label3), floor->amount);
                compare(name, "the quantity", w->Label4->text().trimmed().toDouble(), floor->second);
            };
            cases.append(onFreshConnection(k));
        }
    }
}

int reportIntakeDuringReports(const BenchContext &ctx, Cache cache, const std::function<bool(const QString &)> &leftOut)
{
    AnalySalesGc *gc = openAnalySalesGc();
    AnalySalesQs *qs = openAnalySalesQs();
    repSalMx *detail = repSalMx::open();
    repsal *statistics = repsal::open();
    if (!gc || !qs || !detail || !statistics)
        return 1;
    const Range year { ctx.today.addDays(-364), ctx.today };
    // Each report started as its button starts it, once, and done when it shows what it
    // read; the calls ring in meanwhile and are taken whenever the window's event loop
    // runs: at once while the report reads beside the window, only after it when it reads
    // on the window's thread. Calls ring every 10 ms, so that enough of them fall within
    // a report of a fraction of a second to be judged.
    constexpr int kRingMs = 10;
    int over = 0;
    const auto during = [&](const char *path, const char *what, const std::function<void()> &setUp,
                            const std::function<void()> &start, const std::function<bool()> &done) {
        if (leftOut(QString::fromLatin1(path)))
            return;
        setUp();
        over
            += reportIntakeDuring(ctx, cache, QString::fromLatin1(path), QString::fromUtf8(what), start, done, kRingMs);
    };
    const auto analysis = [&](const char *path, const char *what, auto *w, const std::function<void()> &options) {
        during(
            path, what,
            [w, options, year] {
                options();
                setRange(w, year);
                w->SSTab1->setCurrentIndex(0);
            },
            [w] { w->command3->click(); }, [w] { return w->SSTab1->currentIndex() == 1; });
    };
    // The analyses read the kept totals, the composition by customer the orders.
    analysis("16a", "composition by dish, a year", gc, [gc] { gc->Option1[0]->setChecked(true); });
    analysis("16b", "composition by customer, a year", gc, [gc] { gc->Option1[1]->setChecked(true); });
    analysis("16c", "trend by month, a year", qs, [qs] {
        qs->Option1[1]->setChecked(true);
        qs->Option2[0]->setChecked(true);
    });
    // The delivery detail: its first page, then its totals beside the window.
    {
        auto listed = std::make_shared<int>(0);
        const QMetaObject::Connection c = QObject::connect(detail, &repSalMx::listed, detail, [listed] { ++*listed; });
        during(
            "16d", "delivery detail, a year, with its totals",
            [detail, year] {
                waitUntil([detail] { return !detail->busy(); });
                detail->text1->setValue(year.from);
                detail->text2->setValue(year.to);
            },
            [detail] { detail->command3->click(); }, [listed] { return *listed > 0; });
        QObject::disconnect(c);
    }
    // The customer previews: opened (the customers counted and the first page read by a
    // job), a page far in, and the whole list printed and written to a PDF file by a job
    // beside the window. The print and the PDF read every customer: at a shop of a
    // million they are left out (thousands of pages no shop prints).
    const auto preview = [] { return WindowRegistry::instance().find<DataReport2>(); };
    const auto closePreviews = [] {
        delete WindowRegistry::instance().find<DataReport1>();
        delete WindowRegistry::instance().find<DataReport2>();
    };
    const auto openList = [preview] {
        if (!preview())
            (void)CustomerReports::openCustomerList(ListKind::Cust);
        waitUntil([preview] { return !preview() || previewSettled(preview()); });
    };
    during(
        "16e", "envelope labels preview", closePreviews, [] { (void)CustomerReports::openMailLabels(ListKind::Cust); },
        [] {
            DataReport1 *r = WindowRegistry::instance().find<DataReport1>();
            return !r || previewSettled(r);
        });
    during(
        "16h", "customer list preview", closePreviews, [] { (void)CustomerReports::openCustomerList(ListKind::Cust); },
        [preview] { return !preview() || previewSettled(preview()); });
    during(
        "16i", "customer list preview, its last page", openList,
        [preview] {
            if (DataReport2 *r = preview())
                r->showPage(r->pageCount() - 1);
        },
        [preview] { return !preview() || previewSettled(preview()); });
    const bool wholeList = ctx.size.customers <= 100000;
    const QString pdf = QDir(ctx.home).filePath(QStringLiteral("customer-list.pdf"));
    if (wholeList) {
        during(
            "16j", "customer list printed", openList,
            [preview] {
                if (DataReport2 *r = preview())
                    (void)r->printReport(QString());
            },
            [preview] { return !preview() || previewSettled(preview()); });
        during(
            "16k", "customer list to a PDF file", openList,
            [preview, pdf] {
                if (DataReport2 *r = preview())
                    (void)r->exportPdf(pdf);
            },
            [preview] { return !preview() || previewSettled(preview()); });
        QFile::remove(pdf);
    } else if (!leftOut(QStringLiteral("16j")) || !leftOut(QStringLiteral("16k"))) {
        std::printf("16j, 16k customer list printed, to a PDF file: not run at this size\n");
    }
    closePreviews();
    for (const bool byCustomer : { false, true }) {
        auto listed = std::make_shared<int>(0);
        const QMetaObject::Connection c
            = QObject::connect(statistics, &repsal::listed, statistics, [listed] { ++*listed; });
        during(
            byCustomer ? "16g" : "16f",
            byCustomer ? "sales statistics by customer, a year" : "sales statistics by day, a year",
            [statistics, year, byCustomer] {
                waitUntil([statistics] { return !statistics->busy(); });
                statistics->Option1[int(byCustomer ? SalesStatistic::ByCustomer : SalesStatistic::ByDay)]->setChecked(
                    true);
                statistics->text1->setValue(year.from);
                statistics->text2->setValue(year.to);
            },
            [statistics] { statistics->command1->click(); }, [listed] { return *listed > 0; });
        QObject::disconnect(c);
    }
    return over;
}
