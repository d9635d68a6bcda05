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
#include "ui/reports/ReportDateBox.h"
#include "ui/reports/repSalMx.h"
#include "ui/reports/repsal.h"

#include <QApplication>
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
        std::fprintf(stderr, "%s: the program shows %s %.2f, its floor %.2f\n", qPrintable(path), what, program, floor);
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

template <class Window> void setRange(Window *w, const Range &r)
{
    w->text1->setDate(r.from);
    w->text2->setDate(r.to);
}

// Sales by dish over the range: one aggregate over the order lines of the range, read
// through the index of the lines' dates.
Figures bareByDish(Bare &bare, const Range &r)
{
    const QList<QVariantList> rows
        = bare.values(QStringLiteral("select productname, sum(price * num * zk) / 100.0, sum(num) from SalesMX "
                                     "where salesdate >= ? and salesdate <= ? group by productname collate binary"),
            r.binds());
    return { sumColumn(rows, 1), sumColumn(rows, 2), rows.size() };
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

// Sales by month: the orders' amounts and the lines' quantities, each summed by month
// over the index of its dates (a line carries its order's moment).
Figures bareTrend(Bare &bare, const Range &r)
{
    const QList<QVariantList> orders = bare.values(
        QStringLiteral("select substr(salesdate, 1, 7) as m, sum(totlemoney), sum(coalesce(totlemoney, 0) - "
                       "coalesce(receivemoney, 0)) from sales where salesdate >= ? and salesdate <= ? group by m"),
        r.binds());
    (void)bare.values(QStringLiteral("select substr(salesdate, 1, 7) as m, sum(num) from SalesMX where salesdate >= ? "
                                     "and salesdate <= ? group by m"),
        r.binds());
    return { sumColumn(orders, 1), sumColumn(orders, 2), orders.size() };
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
            cases.append(k);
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
        cases.append(trend);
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
        cases.append(first);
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
        cases.append(totals);
    }

    // 14. The envelope labels' preview (打印信封标签): opened on its first page.
    {
        auto rowsOnPage = std::make_shared<int>(1);
        BenchCase labels { QStringLiteral("14 envelope labels preview: first page"),
            [rowsOnPage] {
                DataReport1 *r = CustomerReports::openMailLabels(ListKind::Cust);
                QApplication::processEvents();
                if (r)
                    *rowsOnPage = r->paginator().rowsOnFirstPage();
            },
            [bare, rowsOnPage] {
                // The page's rows, and their number for the count of pages.
                bare->rows(QStringLiteral("select * from company order by id desc limit ?"), { *rowsOnPage });
                bare->rows(QStringLiteral("select count(*) from company"));
            },
            [] { delete WindowRegistry::instance().find<DataReport1>(); }, 0, 0 };
        labels.reportScreen = true;
        labels.after = [] { delete WindowRegistry::instance().find<DataReport1>(); };
        cases.append(labels);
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
            cases.append(k);
        }
    }
}

int reportIntakeDuringAnalysis(const BenchContext &ctx, Cache cache)
{
    AnalySalesGc *gc = openAnalySalesGc();
    if (!gc)
        return 1;
    const double floorMs = callFloorMs(ctx);
    gc->Option1[0]->setChecked(true);
    setRange(gc, { ctx.today.addDays(-364), ctx.today });
    gc->SSTab1->setCurrentIndex(0);
    if (cache == Cache::Cold)
        ctx.makeCold();
    // Started as its button starts it, done when it shows its chart; the calls ring in
    // meanwhile and are taken whenever the window's event loop runs: at once while the
    // analysis reads beside the window, only after it when it reads on the window's thread.
    // The analysis reads from the kept totals and is over in a fraction of a second even at
    // 1m: calls ring every 10 ms, so that enough of them fall within it to be judged.
    const IntakeDuring during = runWithCalls(
        ctx, [gc] { gc->command3->click(); }, [gc] { return gc->SSTab1->currentIndex() == 1; }, 10);
    const QString suffix = cache == Cache::Cold ? QStringLiteral(" (cold)") : QString();
    std::printf("%-50s %9.2f ms, %d calls rang meanwhile\n",
        qPrintable(QStringLiteral("16 composition by dish, a year, calls ringing") + suffix), during.workMs,
        int(during.latenciesMs.size()));
    return printIntakeRow(
               QStringLiteral("16 call intake during that analysis") + suffix, during, floorMs, cache == Cache::Warm)
        ? 1
        : 0;
}
