// The envelope labels and the printed customer list: their commands, layouts, rows,
// preview, printing and PDF, each read by a job beside the window.
#include "FileDamage.h"
#include "ManyCustomers.h"
#include "PrintedSheets.h"
#include "TestHome.h"

#include "core/AppState.h"
#include "core/Database.h"
#include "core/DbErrorText.h"
#include "core/WrittenFile.h"
#include "ui/core/DocumentPrint.h"
#include "ui/core/DocumentPrinter.h"
#include "ui/core/OwnFileDialog.h"
#include "ui/core/RealServices.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"
#include "ui/reports/BandPainter.h"
#include "ui/reports/CustomerReportWindows.h"
#include "ui/reports/CustomerReports.h"
#include "ui/reports/DataReport1.h"
#include "ui/reports/DataReport2.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSqlError>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <sys/stat.h>

namespace
{

// Both refusals are matched in full against the prompt's text in commands(), so a change of
// wording in the program has to be made here too.
const QString kLabelsRefusal = QStringLiteral("只有在客户列表状态下才能打印");
const QString kListRefusal = QStringLiteral("只有在客户列表状态下才能打印查义结果");
// Rights of an operator who is no administrator: per is 0 and the other flags are 1. A report that
// opened on one of those other flags would therefore fail the "not admin" rows.
const QString kNoAdmin = QStringLiteral("per=0;Uright=1;e_cust=1;e_conn=1;e_acti=1;e_chan=1;e_sals=1;e_serv=1;d_cust=1;"
                                        "d_conn=1;d_acti=1;d_chan=1;d_sals=1;d_serv=1;b_rept=1;b_work=1;");

// One item as a page shows it: where it is on the sheet and what it prints.
struct Shown {
    // Name of the section the item belongs to; listLayout uses it to tell the heading ("Section2")
    // from the rows.
    QString section;
    // Borrowed from the paginator's report and not owned, so a Shown must not be used after its
    // window is gone.
    const ReportItem *item = nullptr;
    // In twips from the sheet's corner: the item's place within its band, moved by the left margin
    // and the band's top.
    QRect rect;
    // The row's number in the whole report, not on the page: the first customer on the list's
    // second page has 44. It is negative for a band that carries no row.
    int row = -1;
    QString text;
};

// Whether the preview's jobs are done: its set-up, the page asked for, a print or an export.
bool settled(const ReportPreview *w)
{
    // Waiting runs the event loop, which lets the jobs beside the window hand over their results.
    // A null window gives false, so a report that did not open fails the caller's QVERIFY instead
    // of crashing it. The limit is 30 seconds.
    return w && QTest::qWaitFor([w] { return w->isSetUp() && !w->busy(); }, 30000);
}

// Page `pageIndex` as the window shows it once its job has read it.
void showRead(ReportPreview &w, int pageIndex)
{
    // A failure ends the whole run through qFatal: QVERIFY would only return from this helper, and
    // the caller would go on to examine some other page.
    w.showPage(pageIndex);
    if (!settled(&w) || w.currentPage() != pageIndex)
        qFatal("page %d of %s was not shown", pageIndex, qPrintable(w.objectName()));
}

// Rebuilds what a page prints from its parts: the paginator says which bands lie where, the window
// holds the rows its job read, and BandPainter::text joins an item with its row. Items come out
// band by band in the page's order, which is why callers can take the first or last match as the
// top or bottom row.
QList<Shown> shownOn(ReportPreview &w, int pageIndex)
{
    showRead(w, pageIndex);
    const BandPaginator &p = w.paginator();
    // Taken after showRead, so that the bands and w.pageRows() belong to the same page.
    const BandPage page = p.page(pageIndex);
    const QList<ReportRow> &rows = w.pageRows();
    QList<Shown> out;
    for (const PlacedBand &band : page.bands) {
        const ReportSection &s = p.report().sections.at(band.section);
        // Bands number rows through the whole report while pageRows() starts at the page's first
        // row, so on the list's second page row 45 is found at 45 - 44 = 1. value() gives an empty
        // row if the index is out of range.
        const ReportRow row = band.row >= 0 ? rows.value(band.row - page.firstRow) : ReportRow();
        for (const ReportItem &item : s.items)
            out.append({ s.name, &item, item.rect().translated(p.report().margins.left, band.top), band.row,
                BandPainter::text(item, row) });
    }
    return out;
}

// Keeps the order of the page. An item of the row section matches once for each customer on the
// page, a heading item once; an unknown name gives an empty list, on which first() must not be
// called.
QList<Shown> named(const QList<Shown> &all, const QString &name)
{
    QList<Shown> out;
    for (const Shown &s : all)
        if (s.item->name == name)
            out.append(s);
    return out;
}

// Draws the page through the window's own painting code, so the ink tests see what the preview
// shows. The scale sets the image's size: at 0.1 a sheet 16840 twips high becomes 1684 pixels.
QImage render(ReportPreview &w, int pageIndex, double pixelsPerTwip)
{
    // paintShownPage draws whatever page the window is on, so the page has to be read and current
    // first.
    showRead(w, pageIndex);
    const QSize paper = w.paginator().paper();
    QImage img(qRound(paper.width() * pixelsPerTwip), qRound(paper.height() * pixelsPerTwip), QImage::Format_RGB32);
    // A new QImage has undefined pixels; without the white fill, leftovers could count as ink.
    img.fill(Qt::white);
    QPainter painter(&img);
    w.paintShownPage(painter, img.rect());
    return img;
}

// Ink in a rectangle of twips on a page rendered at `ppt` pixels per twip.
int inkIn(const QImage &img, const QRect &twips, double ppt)
{
    int ink = 0;
    // The corner is rounded down and the size up, with at least one pixel each way, so a thin
    // strip never shrinks to nothing. For example, a strip 20 twips wide at x = 470 and 0.1 pixels
    // per twip starts at pixel 47 and is two pixels wide.
    const QRect px(qFloor(twips.left() * ppt), qFloor(twips.top() * ppt), qMax(1, qCeil(twips.width() * ppt)),
        qMax(1, qCeil(twips.height() * ppt)));
    // A pixel counts when its grey value is under 160 of 255, which leaves out the palest edges of
    // smoothed text and lines. The right and bottom are cut at the image's edge; the left and top
    // are not, so callers pass rectangles that start on the sheet.
    for (int y = px.top(); y <= px.bottom() && y < img.height(); ++y)
        for (int x = px.left(); x <= px.right() && x < img.width(); ++x)
            ink += qGray(img.pixel(x, y)) < 160;
    return ink;
}

// Counts the page objects in the file's raw bytes. The last part of the pattern keeps the page
// tree's own "/Type /Pages" out of the count. It works only while the page objects are stored
// uncompressed.
int pdfPages(const QString &path)
{
    QFile f(path);
    // A file that is not there gives -1, which no expected page count can equal.
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // Latin-1 turns each byte into one character, so the binary streams in the file cannot upset
    // the conversion.
    return int(QString::fromLatin1(f.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

// Rows fetched from the database since the report opened. The number adds up over pages, prints
// and exports, so tests compare it with a running sum such as 44 + 33.
qint64 rowsRead(const ReportPreview &w)
{
    // The cast is unchecked: it holds only as long as these reports take their rows from
    // KeysetRows.
    return static_cast<const KeysetRows &>(*w.rows()).rowsRead();
}

// Finds a control by its object name at any depth. A renamed control stops the run with its name,
// so callers use the result without a null check.
template <class T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

}

// A test makes its own TestHome, which stands in for the database, prompts, printers and file
// dialogs, then opens a report through CustomerReports and waits with settled() before looking at
// it. Pages are checked either as items and texts (shownOn, named) or as pixels (render, inkIn).
// Since reading, printing and exporting run beside the window, a check made without that wait
// could see the state before the job ended.
class TestCustomerReports : public QObject
{
    Q_OBJECT
private slots:
    void commands_data();
    void commands();
    void commandsReadTheOperatorsRights();
    void openReportComesToTheFrontWithItsRows();
    void labelLayout_data();
    void labelLayout();
    void listLayout();
    void everyCustomerWhateverTheListShows();
    void oneCustomer();
    void emptyValuesLeaveEmptyCellsAndTheRules();
    void fieldsBoundWhateverTheirSpelling();
    void failingQuerySaysWhy();
    void pageThatCannotBeReadSaysSo();
    void rowsFixedAtSetUpAndNoReadLockHeld();
    void hundredThousandCustomersReadOnlyThePageShown();
    void paging();
    void previewWholeOnTheScreenAndClosedByEsc();
    void printSendsThePages();
    void printedOnAPrinterPageByPage();
    void cancelledPrintSendsNothingAndSaysSo();
    void exportWritesAPdf();
    void exportEndIsTold();
    void exportDialogTakesNoWildcardName_data();
    void exportDialogTakesNoWildcardName();
    void exportNeverReplacesTheProgramsFiles_data();
    void exportNeverReplacesTheProgramsFiles();
    void screenshot();
};

// An empty "opens" means that no window may appear, and an empty "message" that the operator is
// told nothing. The two are separate because a missing right gives neither.
void TestCustomerReports::commands_data()
{
    QTest::addColumn<bool>("labels");
    QTest::addColumn<QString>("selectFun");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("opens");

    QTest::newRow("labels, order list") << true << "SalesList" << true << kLabelsRefusal << "";
    QTest::newRow("labels, no list yet") << true << "" << true << kLabelsRefusal << "";
    // The list's name is compared with its letter case, so "custlist" is refused like any other
    // list.
    QTest::newRow("labels, letter case") << true << "custlist" << true << kLabelsRefusal << "";
    QTest::newRow("list, interaction list") << false << "ActionList" << true << kListRefusal << "";
    QTest::newRow("list, service list") << false << "ServiceList" << true << kListRefusal << "";
    QTest::newRow("labels, customers") << true << "CustList" << true << ""
                                       << "DataReport1";
    QTest::newRow("list, customers") << false << "CustList" << true << ""
                                     << "DataReport2";
    // Without the administrator's right the command does nothing and says nothing, even in the
    // right list.
    QTest::newRow("labels, not admin") << true << "CustList" << false << ""
                                       << "";
    QTest::newRow("list, not admin") << false << "CustList" << false << ""
                                     << "";
    // Wrong list and no right together stay silent, which pins the order of the two checks: the
    // right comes first, and only an administrator hears about the list.
    QTest::newRow("list, not admin, order list") << false << "SalesList" << false << ""
                                                 << "";
}

void TestCustomerReports::commands()
{
    QFETCH(bool, labels);
    QFETCH(QString, selectFun);
    QFETCH(bool, admin);
    QFETCH(QString, message);
    QFETCH(QString, opens);
    TestHome home;
    home.addCustomer("张三");
    const Operator op { QStringLiteral("system"), admin ? TestHome::allRights() : kNoAdmin };
    // The casts give both branches one type; pointers to the two report classes have no common
    // type the conditional could choose by itself.
    QWidget *w = labels ? static_cast<QWidget *>(CustomerReports::openMailLabels(selectFun, op))
                        : static_cast<QWidget *>(CustomerReports::openCustomerList(selectFun, op));
    QCOMPARE(w ? w->objectName() : QString(), opens);
    // Looks at the registry as well as the returned pointer, so a window that was created and then
    // not returned would be noticed.
    QCOMPARE(WindowRegistry::instance().windows().size(), opens.isEmpty() ? 0 : 1);
    if (w)
        QVERIFY(w->isVisible());
    if (message.isEmpty()) {
        QVERIFY(home.prompts->asked.isEmpty());
    } else {
        QCOMPARE(home.prompts->asked.size(), 1);
        const PromptRequest &r = home.prompts->asked.first();
        QCOMPARE(r.text, message);
        QCOMPARE(r.title, QString()); // the program's title
        QCOMPARE(r.icon, PromptIcon::None);
        QCOMPARE(r.buttons, PromptButtons::Ok);
    }
}

// The same commands without an operator argument, which take the rights from whoever is logged in.
// One home is used for both logins, so the second half also shows that an earlier refusal leaves
// nothing behind.
void TestCustomerReports::commandsReadTheOperatorsRights()
{
    TestHome home;
    home.loginAs("李四", kNoAdmin);
    QVERIFY(!CustomerReports::openMailLabels("CustList"));
    QVERIFY(!CustomerReports::openCustomerList("CustList"));
    // Opened by name, the reports check the right themselves.
    registerCustomerReportWindows();
    // The opener by name is a second way in, past the menu commands, and must refuse as well.
    QVERIFY(!WindowOpeners::open("DataReport1"));
    QVERIFY(!WindowOpeners::open("DataReport2"));
    QVERIFY(WindowRegistry::instance().windows().isEmpty());

    home.loginAs("system", TestHome::allRights());
    QVERIFY(CustomerReports::openMailLabels("CustList"));
    QVERIFY(CustomerReports::openCustomerList("CustList"));
    // DataReport2 is open already, so opening it by name gives that window again: the registry
    // still counts two.
    QCOMPARE(WindowOpeners::open("DataReport2")->objectName(), QString("DataReport2"));
    QCOMPARE(WindowRegistry::instance().windows().size(), 2);
    QVERIFY(home.prompts->asked.isEmpty());
}

// Asking for a report that is open brings back the same window and does not read the customers
// again.
void TestCustomerReports::openReportComesToTheFrontWithItsRows()
{
    TestHome home;
    home.addCustomer("张三");
    DataReport2 *first = CustomerReports::openCustomerList("CustList");
    QVERIFY(settled(first));
    // Added after the first window has settled. Customers are listed newest first, so a reread
    // would put 李四 on top and make the count three.
    home.addCustomer("李四");
    DataReport2 *again = CustomerReports::openCustomerList("CustList");
    QCOMPARE(again, first);
    QCOMPARE(again->rows()->count(), 2); // 张三 and the dine-in customer, as when it opened
    QCOMPARE(named(shownOn(*again, 0), "Text1").first().text, QString("张三"));
}

// One row for each item of the label. Positions are in twips from the label's own corner;
// labelLayout moves them down for the second and third label.
void TestCustomerReports::labelLayout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect"); // within the label
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("text"); // of the newest customer
    QTest::addColumn<int>("lineStyle"); // -1: not a line

    QTest::newRow("postcode") << "Text1" << QRect(15, 0, 1695, 285) << 14.25 << true << "222000" << -1;
    QTest::newRow("address") << "Text2" << QRect(60, 390, 5025, 285) << 12.0 << false << "江苏省连云港市海州区人民路8号"
                             << -1;
    QTest::newRow("name") << "Text4" << QRect(360, 735, 4605, 345) << 12.0 << false << "连云港市第一中学" << -1;
    QTest::newRow("contact") << "Text3" << QRect(1845, 1200, 1695, 555) << 14.25 << true << "王老师" << -1;
    // The cut lines are rectangles without height or without width. Their points, bold and text
    // columns are fillers: the test compares the text, which is empty for a line, but not the
    // font.
    QTest::newRow("cut line under") << "Line1" << QRect(15, 1935, 4875, 0) << 0.0 << false << ""
                                    << int(ReportLineStyle::Dot);
    QTest::newRow("cut line beside") << "Line2" << QRect(5102, 0, 0, 1770) << 0.0 << false << ""
                                     << int(ReportLineStyle::Dot);
}

void TestCustomerReports::labelLayout()
{
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFETCH(QString, text);
    QFETCH(int, lineStyle);
    TestHome home;
    // This customer has another postcode and no address, so a label filled from the wrong row
    // would show in the first label's text.
    home.addCustomer("较早的客户", { { "company_postcode", "100000" } });
    home.addCustomer("连云港市第一中学",
        { { "company_postcode", "222000" }, { "company_address", "江苏省连云港市海州区人民路8号" },
            { "company_connect", "王老师" }, { "company_tel", "0518-85800000" } });

    DataReport1 *w = CustomerReports::openMailLabels("CustList");
    QVERIFY(settled(w));
    QCOMPARE(w->objectName(), QString("DataReport1"));
    QCOMPARE(w->windowTitle(), QString("标签打印"));
    // The designed size is in twips, and 15 twips make one pixel at 96 dpi: 10215 / 15 = 681 by
    // 5085 / 15 = 339.
    QCOMPARE(w->size(), QSize(10215 / 15, 5085 / 15));
    const BandReport &r = w->paginator().report();
    QCOMPARE(r.reportWidth, 5145);
    // In the order left, top, right, bottom. The bottom margin helps decide how many labels fit:
    // on a sheet 16840 twips high, (16840 - 1000) / 2025 leaves room for seven whole ones.
    QCOMPARE(QList<int>({ r.margins.left, r.margins.top, r.margins.right, r.margins.bottom }),
        QList<int>({ 0, 0, 0, 1000 }));
    QCOMPARE(r.font.family, QString("Arial"));
    QCOMPARE(r.font.points, 8.25);

    // One 2025-twip label per customer from the sheet's top-left corner, newest first.
    const QList<Shown> items = named(shownOn(*w, 0), name);
    // Two customers added here and the one a new home already has.
    QCOMPARE(items.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(items.at(i).row, i);
        // The third label's address, for example, must be at 390 + 2 * 2025 = 4440 twips from the
        // top.
        QCOMPARE(items.at(i).rect, rect.translated(0, i * 2025));
    }
    QCOMPARE(items.at(0).text, text);
    const ReportItem &item = *items.at(0).item;
    if (lineStyle >= 0) {
        QCOMPARE(item.kind, ReportItemKind::Line);
        QCOMPARE(int(item.lineStyle), lineStyle);
    } else {
        QCOMPARE(item.kind, ReportItemKind::TextBox);
        QCOMPARE(r.fontOf(item).family, QString("Arial"));
        QCOMPARE(r.fontOf(item).points, points);
        QCOMPARE(r.fontOf(item).bold, bold);
        // Masked, because the alignment value can hold a vertical part too and only the horizontal
        // one is checked.
        QCOMPARE(item.alignment & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    }
    // The oldest label is the dine-in customer of every new home.
    if (name == QLatin1String("Text4"))
        QCOMPARE(items.at(2).text, QString("堂吃"));
}

void TestCustomerReports::listLayout()
{
    TestHome home;
    // Fifty customers with a number in nearly every field, so that a cell showing a neighbour's
    // value can be told apart. They are added in rising order and therefore printed from 客户50
    // down.
    for (int i = 1; i <= 50; ++i)
        home.addCustomer(QStringLiteral("客户%1").arg(i),
            { { "company_address", QStringLiteral("人民路%1号").arg(i) }, { "company_connect", "刘经理" },
                { "company_tel", QStringLiteral("8580%1").arg(i, 4, 10, QChar('0')) },
                { "company_fax", QStringLiteral("解放路%1号").arg(i) } });

    DataReport2 *w = CustomerReports::openCustomerList("CustList");
    QVERIFY(settled(w));
    QCOMPARE(w->windowTitle(), QString("列表打印"));
    // The designed size, or less where the screen (less a usual frame) has not the room.
    const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size() - QSize(16, 48);
    // On a screen with enough room this is 1016 by 741 pixels.
    QCOMPARE(w->size(), QSize(15240 / 15, 11115 / 15).boundedTo(room));
    const BandReport &r = w->paginator().report();
    QCOMPARE(r.reportWidth, 11040);
    QCOMPARE(QList<int>({ r.margins.left, r.margins.top, r.margins.right, r.margins.bottom }),
        QList<int>({ 440, 0, 200, 440 }));
    // On A4: (16840 - 0 - 440 - 375) / 360 = 44 rows a page; 51 rows on two pages.
    QCOMPARE(w->paginator().rowsPerPage(), 44);
    QCOMPARE(w->pageCount(), 2);

    // Pairs of an item's name and its caption. The first item is itself named 客户名称; the others
    // have plain Label names.
    const QList<QPair<QString, QString>> heading { { "客户名称", "客户名称" }, { "Label1", "客户地址" },
        { "Label2", "联系人" }, { "Label3", "电话" }, { "Label4", "地址2" } };
    // Distances from the left margin, so the margin's 440 twips are taken off each rule before the
    // comparison.
    const QList<int> rules { 30, 2955, 6360, 7305, 9105, 11010 };
    for (int page = 0; page < 2; ++page) {
        const QList<Shown> items = shownOn(*w, page);
        // The heading at the top of every page.
        for (const auto &[name, caption] : heading) {
            const QList<Shown> h = named(items, name);
            QCOMPARE(h.size(), 1);
            QCOMPARE(h.first().text, caption);
            // The heading band is 375 twips high and the top margin is zero, so a caption that
            // starts lower would lie among the rows.
            QVERIFY(h.first().rect.top() < 375);
            QVERIFY(r.fontOf(*h.first().item).bold);
        }
        QCOMPARE(named(items, "客户名称").first().rect, QRect(440 + 990, 30, 1065, 330));
        QCOMPARE(r.fontOf(*named(items, "客户名称").first().item).points, 11.25);
        QCOMPARE(named(items, "Label4").first().rect, QRect(440 + 9600, 15, 810, 300));
        QCOMPARE(r.fontOf(*named(items, "Label4").first().item).points, 9.75);

        // Vertical rules at the same places in the heading and in every row.
        QMap<int, QList<int>> rulesByBand; // band top -> rule x
        // Vertical rules are the lines without width. They are grouped by row number, with the
        // heading's under -1, so each band can be compared on its own.
        for (const Shown &s : items)
            if (s.item->kind == ReportItemKind::Line && s.rect.width() == 0)
                rulesByBand[s.section == QLatin1String("Section2") ? -1 : s.row].append(s.rect.left() - 440);
        const int rows = page == 0 ? 44 : 7;
        // One group for the heading and one for each row; a band that drew no vertical rule at all
        // would make the map too small.
        QCOMPARE(rulesByBand.size(), 1 + rows);
        // Taken by value so that it can be sorted: the items come in the section's order, which
        // need not run from left to right.
        for (QList<int> xs : rulesByBand) {
            std::sort(xs.begin(), xs.end());
            QCOMPARE(xs, rules);
        }

        // One 360-twip row per customer under the heading, newest first.
        const QList<Shown> names = named(items, "Text1");
        QCOMPARE(names.size(), rows);
        for (int i = 0; i < rows; ++i) {
            // Row i starts under the heading at 375 + i * 360, and the name sits 15 twips lower:
            // the second row's name is at 375 + 360 + 15 = 750.
            QCOMPARE(names.at(i).rect, QRect(440 + 60, 375 + i * 360 + 15, 2880, 285));
            // The number in the whole report. On the second page i = 0 gives row 44, which is 客户6,
            // and i = 6 gives row 50, the dine-in customer.
            const int row = page * 44 + i;
            QCOMPARE(names.at(i).text, row == 50 ? QString("堂吃") : QStringLiteral("客户%1").arg(50 - row));
        }
        QCOMPARE(named(items, "Line1").size(), rows);
        QCOMPARE(named(items, "Line1").first().rect, QRect(440 + 60, 375 + 330, 10980, 0));
    }

    // Back to the first page, where the newest customer, number 50, has the first row.
    const QList<Shown> first = shownOn(*w, 0);
    QCOMPARE(named(first, "Text2").first().text, QString("人民路50号"));
    QCOMPARE(named(first, "Text3").first().text, QString("刘经理"));
    QCOMPARE(named(first, "Text4").first().text, QString("85800050"));
    QCOMPARE(named(first, "Text5").first().text, QString("解放路50号"));
    QCOMPARE(named(first, "Text2").first().item->alignment & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    for (const char *centred : { "Text3", "Text4", "Text5" })
        QCOMPARE(named(first, centred).first().item->alignment & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(r.fontOf(*named(first, "Text1").first().item).points, 8.25);
}

// The reports take the whole customer table: neither the operator's limited view nor the search
// left in the customer list narrows them.
void TestCustomerReports::everyCustomerWhateverTheListShows()
{
    TestHome home;
    home.addCustomer("本人的客户", { { "KH_CZZ", "赵六" } });
    home.addCustomer("别人的客户", { { "KH_CZZ", "system" }, { "KH_GK", "0" } });
    // An administrator who sees only his own customers, after a search for one name.
    home.loginAs("赵六", QString(TestHome::allRights()).replace("Uright=1;", "Uright=3;"));
    // Stands for the query behind the customer list at that moment. It matches only one of the
    // three customers, so a report built on it would come out two rows short.
    ListQuery search;
    search.select = "select id, company_name from company";
    search.where("company_name like ?", { "%本人%" }).orderBy("id desc");
    app().CustomerListQuery = search;

    DataReport2 *list = CustomerReports::openCustomerList("CustList");
    DataReport1 *labels = CustomerReports::openMailLabels("CustList");
    QVERIFY(settled(list) && settled(labels));
    const QStringList expected { "别人的客户", "本人的客户", "堂吃" };
    QStringList listed, labelled;
    for (const Shown &s : named(shownOn(*list, 0), "Text1"))
        listed.append(s.text);
    for (const Shown &s : named(shownOn(*labels, 0), "Text4"))
        labelled.append(s.text);
    QCOMPARE(listed, expected);
    QCOMPARE(labelled, expected);
}

// The smallest report with data: one row must give one page, not an extra empty one.
void TestCustomerReports::oneCustomer()
{
    TestHome home;
    // Removes the dine-in customer too, so that the customer added next is the table's only row.
    home.exec("delete from company");
    home.addCustomer("唯一客户", { { "company_address", "人民路1号" } });

    DataReport1 *labels = CustomerReports::openMailLabels("CustList");
    QVERIFY(settled(labels));
    QCOMPARE(labels->pageCount(), 1);
    QCOMPARE(labels->paginator().page(0).bands.size(), 1);
    QCOMPARE(named(shownOn(*labels, 0), "Text4").first().text, QString("唯一客户"));

    DataReport2 *list = CustomerReports::openCustomerList("CustList");
    QVERIFY(settled(list));
    QCOMPARE(list->pageCount(), 1);
    QStringList sections;
    for (const PlacedBand &b : list->paginator().page(0).bands)
        sections.append(list->paginator().report().sections.at(b.section).name);
    // Heading, the one row, the 30-twip report footer; the empty header and footer take no space.
    QCOMPARE(sections, QStringList({ "Section2", "Section1", "Section5" }));
    // The report footer follows straight after the last row, at 735 twips, and not at the foot of
    // the sheet.
    QCOMPARE(list->paginator().page(0).bands.at(2).top, 375 + 360);
    QCOMPARE(named(shownOn(*list, 0), "Text2").first().text, QString("人民路1号"));
}

// Null and empty values must both print as blank, while the rules around them stay. This is
// checked on the drawn page, because the items' texts could not show a lost line or stray ink.
void TestCustomerReports::emptyValuesLeaveEmptyCellsAndTheRules()
{
    TestHome home;
    home.exec("delete from company");
    home.addCustomer("只有名称"); // nulls
    home.addCustomer("空白",
        { { "company_postcode", "" }, { "company_connect", "" }, { "company_tel", "" }, { "company_fax", "" },
            { "company_address", "" } });
    constexpr double ppt = 0.1; // 144 dpi

    DataReport2 *list = CustomerReports::openCustomerList("CustList");
    const QImage page = render(*list, 0, ppt);
    // Row 0 is the customer with empty strings and row 1 the one with nulls. The blank cells are
    // probed a little inside their edges: the address cell is read from 3445 to 6765 twips, clear
    // of the rules at 3395 and 6800, which would otherwise count as ink.
    for (int row = 0; row < 2; ++row) {
        const int top = 375 + row * 360;
        // Strips 20 twips wide around each rule, from 60 to 260 twips down the row. They end above
        // the horizontal rule at 330, so its ink cannot stand in for an absent vertical one.
        for (int x : { 30, 2955, 6360, 7305, 9105, 11010 })
            QVERIFY2(inkIn(page, QRect(440 + x - 10, top + 60, 20, 200), ppt) > 10,
                qPrintable(QStringLiteral("row %1 rule %2").arg(row).arg(x)));
        QVERIFY(inkIn(page, QRect(440 + 200, top + 320, 10000, 20), ppt) > 500); // the rule under the row
        // Address, contact, telephone and address 2 cells hold nothing but their rules.
        for (const QRect &cell : { QRect(2985, 30, 3360, 285), QRect(6390, 30, 900, 285), QRect(7335, 15, 1760, 300),
                 QRect(9135, 30, 1860, 300) })
            QCOMPARE(inkIn(page, cell.translated(440 + 20, top).adjusted(0, 0, -40, 0), ppt), 0);
        QVERIFY(inkIn(page, QRect(440 + 60, top + 15, 1500, 285), ppt) > 20); // the name is there
    }

    DataReport1 *labels = CustomerReports::openMailLabels("CustList");
    const QImage sheet = render(*labels, 0, ppt);
    for (int label = 0; label < 2; ++label) {
        // Labels follow each other every 2025 twips, so the second label's fields are read 2025
        // lower.
        const int top = label * 2025;
        QCOMPARE(inkIn(sheet, QRect(15, top, 1695, 285), ppt), 0); // postcode
        QCOMPARE(inkIn(sheet, QRect(1845, top + 1200, 1695, 555), ppt), 0); // contact
        QVERIFY(inkIn(sheet, QRect(360, top + 735, 2000, 345), ppt) > 20); // name
        // A dotted line leaves gaps: out of about 470 pixels along it, more than 50 dark ones are
        // enough.
        QVERIFY(inkIn(sheet, QRect(100, top + 1925, 4700, 20), ppt) > 50); // dotted line under
        QVERIFY(inkIn(sheet, QRect(5092, top + 100, 20, 1600), ppt) > 20); // dotted line beside
    }
}

// Columns are matched to the report's items without regard to letter case, and a column the table
// does not have leaves its item unbound instead of making the report fail.
void TestCustomerReports::fieldsBoundWhateverTheirSpelling()
{
    TestHome home;
    home.exec("delete from company");
    home.addCustomer("老客户", { { "company_address", "人民路2号" }, { "company_connect", "陈" } });
    // An older file: the address column spelled otherwise, and no postcode column at all.
    home.exec("alter table company rename column company_address to company_Address");
    // Dropped after the customer was added, so the address and contact of that row stay and only
    // the postcode has no source.
    home.exec("alter table company drop column company_postcode");

    DataReport1 *labels = CustomerReports::openMailLabels("CustList");
    QVERIFY(settled(labels));
    const ReportSection *detail = labels->paginator().report().section(QStringLiteral("Section1"));
    // The bound field carries the spelling found in the table, not the one the report was written
    // with.
    QCOMPARE(detail->item("Text2")->dataField, QString("company_Address"));
    // An empty field name marks an unbound item, which then prints nothing; the contact beside it
    // is still read.
    QCOMPARE(detail->item("Text1")->dataField, QString());
    const QList<Shown> items = shownOn(*labels, 0);
    QCOMPARE(named(items, "Text2").first().text, QString("人民路2号"));
    QCOMPARE(named(items, "Text1").first().text, QString());
    QCOMPARE(named(items, "Text3").first().text, QString("陈"));

    DataReport2 *list = CustomerReports::openCustomerList("CustList");
    QCOMPARE(named(shownOn(*list, 0), "Text2").first().text, QString("人民路2号"));
}

void TestCustomerReports::failingQuerySaysWhy()
{
    TestHome home;
    home.addCustomer("张三");
    // With the table under another name, the reports' query fails while the database itself stays
    // open and usable.
    home.exec("alter table company rename to company_old");

    // Each report says why it has no rows, on its page and in a message: an empty report
    // would read as a shop without customers.
    DataReport2 *list = CustomerReports::openCustomerList("CustList");
    QVERIFY(settled(list));
    QCOMPARE(list->rows()->count(), 0);
    // There is one page even without rows, since the reason has to be shown somewhere.
    QCOMPARE(list->pageCount(), 1);
    QVERIFY(list->pageFailure().contains("no such table: company"));
    // Polled, as the message may come through the event loop after the window counts as settled.
    QTRY_COMPARE(home.prompts->asked.size(), 1);
    QCOMPARE(home.prompts->asked.first().icon, PromptIcon::Critical);
    QCOMPARE(home.prompts->lastText(), "报表的数据没有读出。\n" + list->pageFailure());

    DataReport1 *labels = CustomerReports::openMailLabels("CustList");
    QVERIFY(settled(labels));
    QVERIFY(labels->paginator().page(0).bands.isEmpty());
    QTRY_COMPARE(home.prompts->asked.size(), 2);
    QVERIFY(home.prompts->lastText().contains("no such table: company"));

    // Neither prints nor exports a report of nothing.
    home.fileDialogs->answers.enqueue(home.file("labels.pdf"));
    // The failed report must be refused whether or not a file name is chosen, so an answer is
    // ready in the dialog. No wait follows: the refusal is there as soon as the click returns.
    QTest::mouseClick(child<QToolButton>(labels, "exportButton"), Qt::LeftButton);
    QVERIFY(!QFile::exists(home.file("labels.pdf")));
    QVERIFY(home.prompts->lastText().startsWith("报表没有导出，没有写入文件。\n报表的数据没有读出。"));
    QTest::mouseClick(child<QToolButton>(list, "printButton"), Qt::LeftButton);
    QVERIFY(home.printers->jobs.isEmpty());
    QVERIFY(home.prompts->lastText().startsWith("报表没有打印。\n报表的数据没有读出。"));
    QVERIFY(home.prompts->lastText().contains("no such table: company"));
}

// Damage to part of the table shows only on the pages that need those rows. The preview then says
// so on the page, the export writes no file, and the print ends at that page.
void TestCustomerReports::pageThatCannotBeReadSaysSo()
{
    TestHome home;
    // Enough customers that the first and the last page's rows lie in different places in the
    // file, so one can be damaged and the other still be read.
    addManyCustomers(home, 3000);
    DataReport2 *list = CustomerReports::openCustomerList("CustList");
    QVERIFY(QTest::qWaitForWindowExposed(list));
    QVERIFY(settled(list));
    QVERIFY(list->pageFailure().isEmpty());
    const int pages = list->pageCount();

    // The newest customers' rows (the report's first page) go bad on the disk while the
    // report is open.
    Db::checkpointAndCloseAll();
    // The table's last rows are the newest customers, and the report prints the newest first, so
    // the damage falls on page one.
    QVERIFY(FileDamage::damageRows(home.file("tavio/tavio.tvd"), "company", FileDamage::Page::Last));
    QVERIFY(home.db().isOpen());
    // Goes to the undamaged end first. This proves that the report still works after the damage,
    // and it moves off page one, so that the click on "first" has to read that page again.
    QTest::mouseClick(child<QToolButton>(list, "lastButton"), Qt::LeftButton);
    QVERIFY(settled(list));
    QCOMPARE(list->currentPage(), pages - 1);
    QVERIFY(list->pageFailure().isEmpty());
    QCOMPARE(named(shownOn(*list, pages - 1), "Text1").last().text, QString("堂吃"));
    QTest::mouseClick(child<QToolButton>(list, "firstButton"), Qt::LeftButton);
    QVERIFY(settled(list));
    QVERIFY2(list->pageFailure().contains(DbErrorText::sentence(DbErrorText::Kind::Damaged)),
        qPrintable(list->pageFailure()));
    QTRY_COMPARE(home.prompts->asked.size(), 1);
    QCOMPARE(home.prompts->asked.first().icon, PromptIcon::Critical);
    QCOMPARE(home.prompts->lastText(), "报表的数据没有读出。\n" + list->pageFailure());

    // A PDF with that page empty would pass for the whole report: none is written.
    QSignalSpy exported(list, &ReportPreview::exported);
    // True means only that the export has started; how it ended comes with the exported signal,
    // which carries false here.
    QVERIFY(list->exportPdf(home.file("list.pdf")));
    QVERIFY(settled(list));
    QCOMPARE(exported.size(), 1);
    QCOMPARE(exported.first().first().toBool(), false);
    QVERIFY(home.prompts->lastText().startsWith("报表没有导出，没有写入文件。\n报表的数据没有读出。"));
    QVERIFY(home.prompts->lastText().contains(DbErrorText::sentence(DbErrorText::Kind::Damaged)));
    QVERIFY(!QFile::exists(home.file("list.pdf")));

    // The print stops at the page that cannot be read, which prints why.
    QTest::mouseClick(child<QToolButton>(list, "printButton"), Qt::LeftButton);
    QVERIFY(settled(list));
    QCOMPARE(home.printers->jobs.size(), 1);
    // A single sheet: the first page is the one that cannot be read, and the job ends with it.
    QCOMPARE(printedSheets().jobs, QList<int> { 1 });
    QVERIFY2(home.prompts->lastText().startsWith("报表没有完整打印：第 1 页的数据没有读出"),
        qPrintable(home.prompts->lastText()));
}

// Two promises are checked together: the set of customers is settled when the report opens, and an
// open report does not stop another station from saving.
void TestCustomerReports::rowsFixedAtSetUpAndNoReadLockHeld()
{
    // Set before the home opens its database. With a rollback journal an open read blocks another
    // connection's commit; with WAL it would not, and the test would pass without proving
    // anything.
    Db::setJournal(Db::Journal::Rollback); // as on a shared file
    // Made before the home, so it runs after the home is gone, and it runs as well when a check
    // fails and leaves early. Otherwise the later tests would get the wrong journal.
    const auto journal = qScopeGuard([] { Db::setJournal(Db::Journal::Wal); });
    TestHome home;
    addManyCustomers(home, 100);
    QCOMPARE(home.value("pragma journal_mode").toString(), QString("delete"));

    // A connection of its own, under its own name, so that SQLite sees it as a separate user of
    // the file.
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other station");
    other.setDatabaseName(home.file("tavio/tavio.tvd"));
    QVERIFY(other.open());
    // With no waiting time a locked database refuses at once, so a false result means that
    // somebody held a lock at that moment.
    QSqlQuery(other).exec("pragma busy_timeout=0");
    auto saveFromOtherStation = [&](const QString &key) {
        // The query is local, so its statement ends with the call and leaves no lock of its own
        // behind.
        QSqlQuery q(other);
        q.prepare("insert into company(company_key, company_name) values(?, ?)");
        q.addBindValue(key);
        q.addBindValue(QStringLiteral("别处新增") + key);
        return q.exec();
    };
    {
        // The check itself: an unfinished read does keep the other station out.
        QSqlQuery open(home.db());
        open.setForwardOnly(true);
        // The select stops at the first of 101 rows and keeps its read lock until the query goes
        // out of scope at the end of this block. The next block then starts without it.
        QVERIFY(open.exec("select * from company"));
        QVERIFY(open.next());
        QVERIFY(!saveFromOtherStation("X0"));
    }

    {
        DataReport2 *list = CustomerReports::openCustomerList("CustList");
        DataReport1 *labels = CustomerReports::openMailLabels("CustList");
        QVERIFY(QTest::qWaitForWindowExposed(list));
        QVERIFY(settled(list) && settled(labels));
        // Both reports read another page first, so the save that follows comes after page reads as
        // well as after the set-up.
        QTest::mouseClick(child<QToolButton>(list, "nextButton"), Qt::LeftButton);
        QTest::mouseClick(child<QToolButton>(labels, "lastButton"), Qt::LeftButton);
        QVERIFY(settled(list) && settled(labels));
        QVERIFY(saveFromOtherStation("X1"));

        // The rows were fixed when the report opened; a page shows its rows as they are now.
        home.exec("update company set company_name = '改过的名称' where company_key = 'M99'");
        // Still the 100 added customers and the dine-in one; X1, saved by the other station in the
        // meantime, is not counted.
        QCOMPARE(list->rows()->count(), 101);
        // The list stands on its second page after the click on "next", so showing page one reads
        // its rows afresh and finds the new name.
        QCOMPARE(named(shownOn(*list, 0), "Text1").first().text, QString("改过的名称"));
        QVERIFY(saveFromOtherStation("X2"));
    }
    other.close();
    // The handle has to be let go before removeDatabase, or Qt warns that the connection is still
    // in use.
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("other station");
}

// Guards the cost of opening and paging: a page reads its own rows and not those before it,
// however far down the report it is.
void TestCustomerReports::hundredThousandCustomersReadOnlyThePageShown()
{
    TestHome home;
    addManyCustomers(home, 100000);
    DataReport2 *list = CustomerReports::openCustomerList("CustList");
    DataReport1 *labels = CustomerReports::openMailLabels("CustList");
    QVERIFY(QTest::qWaitForWindowExposed(list));
    QVERIFY(QTest::qWaitForWindowExposed(labels));
    QVERIFY(settled(list) && settled(labels));

    // 100,001 rows with the dine-in customer: 44 a page, 33 on the last; 7 labels a page.
    QCOMPARE(list->pageCount(), 2273);
    // 100,001 / 7 gives 14,285 full sheets and one more for the remaining six labels.
    QCOMPARE(labels->pageCount(), 14286);
    QCOMPARE(child<QLabel>(list, "pageCountLabel")->text(), QString("/ 2273"));
    QCOMPARE(rowsRead(*list), 44);
    QCOMPARE(rowsRead(*labels), 7);

    QTest::mouseClick(child<QToolButton>(list, "lastButton"), Qt::LeftButton);
    QVERIFY(settled(list));
    QCOMPARE(list->currentPage(), 2272);
    // The jump from the first page to the last added just the last page's rows; the 2,271 pages
    // between them were not read.
    QCOMPARE(rowsRead(*list), 44 + 33);
    const QList<Shown> last = named(shownOn(*list, 2272), "Text1");
    QCOMPARE(last.size(), 33);
    QCOMPARE(last.last().text, QString("堂吃"));
    // The last page starts at row 2272 * 44 = 99,968, and row 0 is 客户99999, so this row is 客户31.
    QCOMPARE(last.first().text, QString("客户31")); // added as 客户0 .. 客户99999
}

void TestCustomerReports::paging()
{
    TestHome home;
    addManyCustomers(home, 120); // 121 rows: 44 + 44 + 33
    DataReport2 *w = CustomerReports::openCustomerList("CustList");
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QVERIFY(settled(w));
    auto *first = child<QToolButton>(w, "firstButton");
    auto *previous = child<QToolButton>(w, "previousButton");
    auto *next = child<QToolButton>(w, "nextButton");
    auto *last = child<QToolButton>(w, "lastButton");
    auto *pageBox = child<QSpinBox>(w, "pageBox");
    // The window counts pages from 0 and the box from 1, so the first two values differ by one.
    // The other four are the buttons, which must be off where there is no page to go to.
    auto state = [&] {
        return QList<QVariant> { w->currentPage(), pageBox->value(), first->isEnabled(), previous->isEnabled(),
            next->isEnabled(), last->isEnabled() };
    };
    QCOMPARE(state(), (QList<QVariant> { 0, 1, false, false, true, true }));
    QTest::mouseClick(next, Qt::LeftButton);
    QVERIFY(settled(w));
    QCOMPARE(state(), (QList<QVariant> { 1, 2, true, true, true, true }));
    QTest::mouseClick(last, Qt::LeftButton);
    QVERIFY(settled(w));
    QCOMPARE(state(), (QList<QVariant> { 2, 3, true, true, false, false }));
    QTest::mouseClick(previous, Qt::LeftButton);
    QVERIFY(settled(w));
    QCOMPARE(w->currentPage(), 1);
    // Changing the number in the box is a request for that page, like a click on a button.
    pageBox->setValue(1);
    QVERIFY(settled(w));
    QCOMPARE(state(), (QList<QVariant> { 0, 1, false, false, true, true }));
    // Pages asked for while one is read: the last asked for is the one shown.
    QTest::keyClick(w, Qt::Key_PageDown);
    QTest::keyClick(w, Qt::Key_PageDown);
    QTest::keyClick(w, Qt::Key_PageDown);
    QVERIFY(settled(w));
    QCOMPARE(w->currentPage(), 2);
    QCOMPARE(w->pageRows().size(), 33);
    QCOMPARE(pageBox->maximum(), 3);

    // Zoom changes the sheet on screen, not the pages.
    auto *zoom = child<QComboBox>(w, "zoomBox");
    QWidget *view = child<QWidget>(w, "pageView");
    QCOMPARE(zoom->currentText(), QString("100%"));
    const int full = view->width();
    zoom->setCurrentIndex(zoom->findText("50%"));
    // Two pixels are allowed for rounding, as the full width may be odd.
    QVERIFY(qAbs(view->width() - full / 2) <= 2);
    QCOMPARE(w->currentPage(), 2);
}

void TestCustomerReports::previewWholeOnTheScreenAndClosedByEsc()
{
    TestHome home;
    addManyCustomers(home, 60);
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    for (const bool labels : { true, false }) {
        // Esc destroys the window, so it is held by a guarded pointer that turns null by itself.
        QPointer<QWidget> w = labels ? static_cast<QWidget *>(CustomerReports::openMailLabels("CustList"))
                                     : static_cast<QWidget *>(CustomerReports::openCustomerList("CustList"));
        QVERIFY(settled(qobject_cast<ReportPreview *>(w.data())));
        // The focus widget is looked up below, and Qt reports none while no window of the program
        // is active.
        QVERIFY(QTest::qWaitForWindowActive(w));
        // Inside the screen with room above it for a window manager's caption, so its
        // close button shows; a list larger than the screen is made smaller.
        QVERIFY2(room.contains(w->frameGeometry()), qPrintable(w->objectName()));
        QVERIFY2(w->geometry().top() >= room.top() + 30, qPrintable(w->objectName()));
        // Esc closes it, wherever the focus is.
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus && focus->window() == w);
        QTest::keyClick(focus, Qt::Key_Escape);
        // Polled, since the window need not be gone when the key press returns.
        QTRY_VERIFY(w.isNull());
    }
}

// Covers the default printer, a chosen one and one that fails, with the same window used for all
// three prints.
void TestCustomerReports::printSendsThePages()
{
    TestHome home;
    addManyCustomers(home, 50);
    DataReport2 *w = CustomerReports::openCustomerList("CustList");
    QVERIFY(settled(w));
    QSignalSpy printed(w, &ReportPreview::printed);
    QTest::mouseClick(child<QToolButton>(w, "printButton"), Qt::LeftButton);
    QVERIFY(settled(w));
    QCOMPARE(home.printers->jobs.size(), 1);
    // A copy, so the checks below do not depend on the recorded list as later prints are added to
    // it.
    PrintedJob job = home.printers->jobs.first();
    QCOMPARE(job.printerName, QString()); // the default printer
    QCOMPARE(job.documentName, QString("列表打印"));
    // One job with two sheets: 51 rows are 44 on the first and 7 on the second.
    QCOMPARE(printedSheets().jobs, QList<int> { 2 });
    QCOMPARE(printed.takeFirst().first().toBool(), true);

    auto *printer = child<QComboBox>(w, "printerBox");
    printer->setCurrentIndex(printer->findText("前台打印机"));
    QTest::mouseClick(child<QToolButton>(w, "printButton"), Qt::LeftButton);
    QVERIFY(settled(w));
    QCOMPARE(home.printers->jobs.last().printerName, QString("前台打印机"));
    QVERIFY(home.prompts->asked.isEmpty());

    // From here the printer refuses. The operator gets a message, the signal carries false, and
    // the report stays open for another try.
    home.printers->fail = true;
    QTest::mouseClick(child<QToolButton>(w, "printButton"), Qt::LeftButton);
    QVERIFY(settled(w));
    QCOMPARE(home.prompts->lastText(), QString("报表没有打印：打印机不可用。"));
    QCOMPARE(printed.last().first().toBool(), false);
    QVERIFY(w->isVisible());
}

// A printer as the running program drives one (high resolution, the printer's own
// margins), writing to a file instead of paper.
class FilePrinters : public Printers, public DocumentPrinter
{
public:
    // Where the print is written; set it before printing starts, as each print takes it at that
    // moment.
    QString path;
    QStringList printerNames() override { return { "文件" }; }
    // Plain text jobs are refused; the reports print through printSheets.
    bool printText(const PrintJob &) override { return false; }
    bool printDocument(const QString &, QTextDocument &document) override
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        document.print(&printer);
        return printer.printerState() != QPrinter::Error;
    }
    // Runs the program's own sheet printing on a real QPrinter, where the home's usual printers
    // merely record the job. The printer's name is ignored, because the output goes to path.
    Status printSheets(
        const QString &, const QString &title, const QSizeF &paperPoints, int pages, const SheetPainter &paint) override
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return DocumentPrint::printSheets(printer, title, paperPoints, pages, paint);
    }
};

void TestCustomerReports::printedOnAPrinterPageByPage()
{
    TestHome home;
    addManyCustomers(home, 100); // 101 rows: three pages
    auto printer = std::make_shared<FilePrinters>();
    const QString dir = qEnvironmentVariable("TAVDESK_SHOTS");
    // The PDF goes into the home unless TAVDESK_SHOTS names a folder, in which case it is kept
    // there for looking at.
    printer->path = dir.isEmpty() ? home.file("printed.pdf") : QDir(dir).filePath("datareport2-printed.pdf");
    // The same object serves as the list of printers and as the document printer, so both have to
    // be replaced, and before the report is opened.
    services().printers = printer;
    installDocumentPrinter(printer);
    DataReport2 *w = CustomerReports::openCustomerList("CustList");
    QVERIFY(settled(w));
    QTest::mouseClick(child<QToolButton>(w, "printButton"), Qt::LeftButton);
    QVERIFY(settled(w));
    QVERIFY(home.prompts->asked.isEmpty());
    // 44 + 44 + 13 rows.
    QCOMPARE(pdfPages(printer->path), 3);
    // Each page read its own rows while printing, once, and its text reached the paper.
    QCOMPARE(rowsRead(*w), 44 + 101);
    QFile printed(printer->path);
    QVERIFY(printed.open(QIODevice::ReadOnly));
    // A font in the PDF shows that the text was printed as text; a sheet sent as one picture would
    // bring none.
    QVERIFY(printed.readAll().contains("/FontDescriptor"));
}

// 取消 in the print's progress box with pages already drawn: the printer gets none of them,
// and the operator is told; the next print, left to run, sends every page.
void TestCustomerReports::cancelledPrintSendsNothingAndSaysSo()
{
    TestHome home;
    addManyCustomers(home, 300); // 301 rows: seven pages
    DataReport2 *w = CustomerReports::openCustomerList("CustList");
    QVERIFY(settled(w));
    QSignalSpy printed(w, &ReportPreview::printed);
    // The job waits after its third sheet until the operator has cancelled.
    QSemaphore atThird, goOn;
    // Called by the print job with the number of sheets drawn so far. It blocks, which is possible
    // only because the job does not run on the window's thread; that thread must stay free for the
    // click.
    printedSheets().onSheet = [&](int drawn) {
        if (drawn == 3) {
            atThird.release();
            goOn.acquire();
        }
    };
    // If a check fails before the release below, the job would wait for ever and the home could
    // not be taken down. In a run without failures this second release is simply left over.
    const auto goesOn = qScopeGuard([&] { goOn.release(); });
    QTest::mouseClick(child<QToolButton>(w, "printButton"), Qt::LeftButton);
    // tryAcquire is polled and does not block, so the event loop keeps running and can show the
    // progress box.
    QVERIFY(QTest::qWaitFor([&] { return atThird.tryAcquire(); }));
    QProgressDialog *box = nullptr;
    // The box may appear a little later than the job starts, and the window may own hidden boxes
    // of the same name, so it looks for a visible one until there is one.
    QTRY_VERIFY([&] {
        for (QProgressDialog *b : w->findChildren<QProgressDialog *>(QStringLiteral("progressBox")))
            if (b->isVisible())
                box = b;
        return box != nullptr;
    }());
    QCOMPARE(box->labelText(), QString("正在打印……"));
    auto *cancel = box->findChild<QPushButton *>();
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), QString("取消"));
    QTest::mouseClick(cancel, Qt::LeftButton);
    // Only after the click, so the job finds the cancel already made when it wakes.
    goOn.release();
    QVERIFY(settled(w));
    QVERIFY(home.printers->jobs.isEmpty());
    QVERIFY(printedSheets().jobs.isEmpty());
    QCOMPARE(home.prompts->texts(), QStringList { ReportPreview::cancelledPrintMessage() });
    QCOMPARE(home.prompts->asked.first().icon, PromptIcon::Information);
    QCOMPARE(printed.size(), 1);
    QCOMPARE(printed.first().first().toBool(), false);

    // The hook has to go before the next print: its third sheet would wait for a release that
    // nobody gives. It also refers to this test's local variables.
    printedSheets().onSheet = {};
    QTest::mouseClick(child<QToolButton>(w, "printButton"), Qt::LeftButton);
    QVERIFY(settled(w));
    QCOMPARE(home.printers->jobs.size(), 1);
    QCOMPARE(printedSheets().jobs, QList<int> { 7 });
    // Still the one message from the cancelled print; a print that succeeds adds none.
    QCOMPARE(home.prompts->asked.size(), 1);
    QCOMPARE(printed.last().first().toBool(), true);
}

void TestCustomerReports::exportWritesAPdf()
{
    TestHome home;
    addManyCustomers(home, 20); // 21 labels: three pages
    DataReport1 *w = CustomerReports::openMailLabels("CustList");
    QVERIFY(settled(w));
    auto *button = child<QToolButton>(w, "exportButton");

    // The export adds ".pdf" itself, as the check on labels.pdf shows.
    home.fileDialogs->answers.enqueue(home.file("labels")); // no suffix given
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(settled(w));
    QCOMPARE(pdfPages(home.file("labels.pdf")), 3);
    QCOMPARE(home.fileDialogs->captions, QStringList("导出"));

    // No answer is waiting in the dialog now, which counts as the operator closing it. That is not
    // an error, so no message may follow.
    QTest::mouseClick(button, Qt::LeftButton); // cancelled
    QVERIFY(home.prompts->asked.isEmpty());

    // The folder does not exist, so the file cannot be written; this comes to light in the job,
    // hence the wait before the message is checked.
    home.fileDialogs->answers.enqueue(home.file("no such folder/labels.pdf"));
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(settled(w));
    QVERIFY(home.prompts->lastText().startsWith("报表没有导出"));
}

// The PDF's end is told as the other exports tell theirs: the file goes to the desktop's
// program for it once on the disk, or the operator learns where it was written.
void TestCustomerReports::exportEndIsTold()
{
    TestHome home;
    addManyCustomers(home, 100);
    DataReport2 *w = CustomerReports::openCustomerList("CustList");
    QVERIFY(settled(w));
    QSignalSpy exported(w, &ReportPreview::exported);
    auto *button = child<QToolButton>(w, "exportButton");
    const QString path = home.file("客户列表.pdf");
    QString pagesWhenTold;
    // With the launcher failing, the operator has to be told where the file is, and that message
    // gives the test a moment to look at the disk.
    home.launcher->result = false; // no program for PDF files on this desktop
    // Counts the pages at the instant the message is asked. An announcement made before the file
    // was finished would record fewer than three, or -1 with no file yet.
    home.prompts->onAsk = [&](const PromptRequest &) { pagesWhenTold = QString::number(pdfPages(path)); };
    home.fileDialogs->answers.enqueue(path);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(settled(w));
    QCOMPARE(home.launcher->opened, QStringList { path });
    QCOMPARE(home.prompts->texts(), QStringList { WrittenFile::notOpenedText(path) });
    QCOMPARE(pagesWhenTold, QString("3")); // told once the whole file was there
    QCOMPARE(exported.size(), 1);
    QCOMPARE(exported.first().first().toBool(), true);

    // A desktop that opens it: the file shows, with no message over it.
    home.prompts->clear();
    home.launcher->result = true;
    home.fileDialogs->answers.enqueue(home.file("again.pdf"));
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(settled(w));
    QCOMPARE(home.launcher->opened.last(), home.file("again.pdf"));
    QVERIFY(home.prompts->asked.isEmpty());

    // A file that could not be written goes to no program.
    home.fileDialogs->answers.enqueue(home.file("no such folder/list.pdf"));
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(settled(w));
    // The two openings from before; the export that failed added none.
    QCOMPARE(home.launcher->opened.size(), 2);
    QVERIFY(home.prompts->lastText().startsWith("报表没有导出"));
}

void TestCustomerReports::exportDialogTakesNoWildcardName_data()
{
    QTest::addColumn<QStringList>("typed"); // each followed by Enter; the last is taken
    QTest::addColumn<QString>("written");
    QTest::newRow("star") << QStringList { "*", "labels" } << "labels.pdf";
    QTest::newRow("question mark") << QStringList { "labels?", "labels" } << "labels.pdf";
    QTest::newRow("brackets are the name's own") << QStringList { "清单[1].pdf" } << "清单[1].pdf";
    // A star is refused inside brackets too, while brackets in reverse order are an ordinary name.
    QTest::newRow("star between brackets") << QStringList { "清单[*].pdf", "清单]1[" } << "清单]1[.pdf";
}

// The export's own dialog, driven as the operator drives it: "*" or "?" in the name and
// Enter write nothing and end nothing; the dialog says why and stays for another name. Any
// other name is written as typed, brackets and all.
void TestCustomerReports::exportDialogTakesNoWildcardName()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, written);
    TestHome home;
    addManyCustomers(home, 20);
    // Replaces the home's prepared answers with the program's real dialog, so this test has to
    // type the name itself.
    services().fileDialogs = realFileDialogs();
    const QString folder = home.file("exports");
    QVERIFY(QDir().mkpath(folder));
    DataReport1 *w = CustomerReports::openMailLabels("CustList");
    QVERIFY(settled(w));
    QSignalSpy exported(w, &ReportPreview::exported);

    QStringList shownAfter; // each name typed, and whether the dialog still showed after Enter
    // Queued before the click, because the click opens a modal dialog and does not return until it
    // closes. The timer fires inside the dialog's own event loop and does the typing from there.
    QTimer::singleShot(0, [&] {
        QFileDialog *dialog = nullptr;
        // If no dialog comes up, nothing is recorded and the comparison with the expected names
        // fails.
        if (!QTest::qWaitFor(
                [&] { return (dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) != nullptr; }))
            return;
        dialog->setDirectory(folder);
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        // The operator's keys go to the dialog's name box.
        if (!QTest::qWaitFor([&] {
                // Asked again on each round until the box really has the focus, as a window
                // manager may take its time to activate the dialog.
                dialog->activateWindow();
                name->setFocus();
                return name->hasFocus();
            }))
            return;
        for (const QString &text : typed) {
            name->clear();
            // Signs from the keyboard, Chinese from the input method.
            for (const QChar c : text) {
                if (c.unicode() < 0x80)
                    QTest::keyClick(name, char(c.unicode()));
                else {
                    QInputMethodEvent composed;
                    composed.setCommitString(QString(c));
                    QApplication::sendEvent(name, &composed);
                }
            }
            QTest::keyClick(name, Qt::Key_Return);
            // Records for each name whether Enter closed the dialog; the order of the entries is
            // the order of typing.
            shownAfter.append(text + (dialog->isVisible() ? " shown" : " taken"));
            // Once a name is taken, the dialog is finished and no further keys may be sent to it.
            if (!dialog->isVisible())
                return;
        }
        // Reached only if no name was taken. It closes the dialog so that the click below can
        // return and the test can fail on its comparisons instead of hanging.
        dialog->reject();
    });
    child<QToolButton>(w, "exportButton")->click();
    QVERIFY(settled(w));
    QStringList expected;
    QStringList refused;
    // The last name is the one to be taken; each one before it must be refused with its own
    // message and leave the dialog open.
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const bool last = i == typed.size() - 1;
        expected.append(typed.at(i) + (last ? " taken" : " shown"));
        if (!last)
            refused.append(OwnFileDialog::wildcardNameMessage(typed.at(i)));
    }
    QCOMPARE(shownAfter, expected);
    QCOMPARE(home.prompts->texts(), refused);
    if (!refused.isEmpty())
        QCOMPARE(home.prompts->asked.first().title, QString("导出"));
    // Only the name the dialog took was written, whole, under that name.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList { written });
    QCOMPARE(pdfPages(QDir(folder).filePath(written)), 3);
    // The refused names started no export: the one signal belongs to the name that was taken.
    QCOMPARE(exported.size(), 1);
}

void TestCustomerReports::exportNeverReplacesTheProgramsFiles_data()
{
    QTest::addColumn<QString>("chosen"); // under the home; "linked" is a link to its folder "tavio"
    QTest::addColumn<QString>("named"); // the program's file the refusal names
    // Each of the three databases with the -wal, -shm and -journal names SQLite uses beside it.
    // Some of these files may not exist at the time, and the name is refused all the same.
    for (const char *file : { "tavio/tavio.tvd", "tavio/tavio.tvd-wal", "tavio/tavio.tvd-shm",
             "tavio/tavio.tvd-journal", "tavio/SMS.mdb", "tavio/SMS.mdb-wal", "tavio/SMS.mdb-shm",
             "tavio/SMS.mdb-journal", "MobilDB.mdb", "MobilDB.mdb-wal", "MobilDB.mdb-shm", "MobilDB.mdb-journal" })
        QTest::newRow(file) << QString::fromLatin1(file) << QString::fromLatin1(file);
    // The path is resolved before it is compared, so neither dots in it nor a link to the folder
    // hides which file is meant.
    QTest::newRow("a way round in the path") << "tavio/../tavio/./tavio.tvd"
                                             << "tavio/tavio.tvd";
    QTest::newRow("a linked folder") << "linked/tavio.tvd-wal"
                                     << "tavio/tavio.tvd-wal";
}

// A PDF given the name of one of the program's own files (a database, or a file SQLite
// keeps beside it) is refused with a message naming it, and nothing there changes; an
// ordinary name in the same folder is still written.
void TestCustomerReports::exportNeverReplacesTheProgramsFiles()
{
    QFETCH(QString, chosen);
    QFETCH(QString, named);
    TestHome home;
    addManyCustomers(home, 20); // 21 labels: three pages
    QVERIFY(QFile::link(home.file("tavio"), home.file("linked")));
    const QString target = home.file(named);
    // The file's identity on the disk, or 0 if there is none. Writing a new file and renaming it
    // over the old one changes the number even when name and content look alike, so comparing it
    // before and after reveals a replacement.
    const auto inode = [](const QString &path) {
        struct stat st {
        };
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : quint64(0);
    };
    DataReport1 *w = CustomerReports::openMailLabels("CustList");
    QVERIFY(settled(w));
    auto *button = child<QToolButton>(w, "exportButton");
    const quint64 before = inode(target);
    const QString folder = QFileInfo(target).absolutePath();
    // A file that did not exist before must not have been created either, nor anything temporary
    // beside it.
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    home.fileDialogs->answers.enqueue(home.file(chosen));
    QTest::mouseClick(button, Qt::LeftButton);
    // Checked without waiting: the refusal is made at once, before a job starts.
    QCOMPARE(home.prompts->asked.size(), 1);
    // The message names the real file, not the path as it was chosen. For "linked/tavio.tvd-wal"
    // it gives the path under "tavio".
    QCOMPARE(home.prompts->lastText(),
        QStringLiteral(
            "报表没有导出，没有写入文件。\n不能导出到 %1：这是本程序自己的文件，导出不能替换它。请另选文件名。")
            .arg(QDir::toNativeSeparators(target)));
    QCOMPARE(inode(target), before);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), entries);
    QCOMPARE(home.count("company"), 21);

    // The folder itself is not forbidden: an ordinary name next to the program's files is written
    // as usual, with no further message.
    home.fileDialogs->answers.enqueue(QDir(folder).filePath("labels.pdf"));
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(settled(w));
    QCOMPARE(home.prompts->asked.size(), 1);
    QCOMPARE(pdfPages(QDir(folder).filePath("labels.pdf")), 3);
    QCOMPARE(inode(target), before);
}

// Saves pictures and PDFs of both reports for a person to look at. It compares nothing with a
// stored picture and is skipped unless TAVDESK_SHOTS names a folder.
void TestCustomerReports::screenshot()
{
    const QString dir = qEnvironmentVariable("TAVDESK_SHOTS");
    if (dir.isEmpty())
        QSKIP("TAVDESK_SHOTS not set");
    TestHome home;
    const QStringList names { "连云港市第一中学", "海州区人民医院", "新浦步行街华联超市", "江苏宏达物流有限公司",
        "王记快餐店", "东方明珠大酒店", "苍梧小区物业管理处", "市政府机关食堂" };
    const QStringList streets { "海州区人民路", "新浦区解放东路", "连云区中山西路", "赣榆区青口镇黄海路" };
    // Sixty customers from eight names; from the ninth on the index is added, so no name repeats.
    // Every fifth has no contact, and only every third has a second address, which brings blank
    // cells into the picture.
    for (int i = 0; i < 60; ++i)
        home.addCustomer(names.at(i % names.size()) + (i >= names.size() ? QString::number(i) : QString()),
            { { "company_postcode", QStringLiteral("2220%1").arg(i % 100, 2, 10, QChar('0')) },
                { "company_address", QStringLiteral("江苏省连云港市%1%2号").arg(streets.at(i % 4)).arg(i + 1) },
                { "company_connect", i % 5 == 0 ? QString() : QStringLiteral("张经理") },
                { "company_tel", QStringLiteral("0518-8580%1").arg(i, 4, 10, QChar('0')) },
                { "company_fax",
                    i % 3 ? QString() : QStringLiteral("%1%2号").arg(streets.at((i + 1) % 4)).arg(i + 7) } });

    DataReport2 *list = CustomerReports::openCustomerList("CustList");
    DataReport1 *labels = CustomerReports::openMailLabels("CustList");
    QVERIFY(QTest::qWaitForWindowExposed(list));
    QVERIFY(QTest::qWaitForWindowExposed(labels));
    QVERIFY(settled(list) && settled(labels));
    list->grab().save(QDir(dir).filePath("DataReport2.png"));
    labels->grab().save(QDir(dir).filePath("DataReport1.png"));
    // These calls only start the exports, so the wait below is needed before the windows and the
    // home go away.
    QVERIFY(list->exportPdf(QDir(dir).filePath("datareport2.pdf")));
    QVERIFY(labels->exportPdf(QDir(dir).filePath("datareport1.pdf")));
    QVERIFY(settled(list) && settled(labels));
}

// Supplies main() with a QApplication, which the windows need. The moc file is included because
// the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestCustomerReports)
#include "tst_customerreports.moc"
