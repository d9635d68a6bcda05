// The banded report engine: paging, drawing, PDF and the printed sheets.
#include "TestHome.h"

#include "reports/BandPaginator.h"
#include "reports/KeysetRows.h"
#include "ui/core/DocumentPrint.h"
#include "ui/reports/BandPainter.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// A report of the given section heights, one text box and one line in each section.
BandReport shaped(int reportHeader, int pageHeader, int detail, int pageFooter, int reportFooter, ReportMargins margins)
{
    BandReport r;
    r.name = QStringLiteral("Shaped");
    r.reportWidth = 9000;
    r.margins = margins;
    auto add = [&](const char *name, SectionKind kind, int height) {
        ReportSection s { QString::fromLatin1(name), kind, height, {} };
        if (height > 0)
            s.items = { ReportItem::textBox(QStringLiteral("Text1"), 100, 0, 3000, qMin(height, 285)),
                ReportItem::line(QStringLiteral("Line1"), 0, height - 1, 9000, 0) };
        r.sections.append(s);
    };
    add("ReportHeader", SectionKind::ReportHeader, reportHeader);
    add("PageHeader", SectionKind::PageHeader, pageHeader);
    add("Detail", SectionKind::Detail, detail);
    add("PageFooter", SectionKind::PageFooter, pageFooter);
    add("ReportFooter", SectionKind::ReportFooter, reportFooter);
    return r;
}

QString sectionAt(const BandPaginator &p, const PlacedBand &b)
{
    return p.report().sections.at(b.section).name;
}

// Rows that are made up on the spot and count what was read.
class CountingRows : public ReportRows
{
public:
    explicit CountingRows(int n)
        : m_n(n)
    {
    }
    int count() const override { return m_n; }
    QStringList fieldNames() const override { return { QStringLiteral("name") }; }
    QList<ReportRow> read(const QSqlDatabase &, int first, int n) override
    {
        QList<ReportRow> out;
        for (int i = first; i < qMin(m_n, first + n); ++i)
            out.append({ { QStringLiteral("name"), QStringLiteral("行%1").arg(i) } });
        reads += out.size();
        return out;
    }
    int reads = 0;

private:
    int m_n;
};

int pdfPages(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return int(QString::fromLatin1(f.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

QImage blankPage(const QSize &paperTwips, double pixelsPerTwip)
{
    QImage img(
        qRound(paperTwips.width() * pixelsPerTwip), qRound(paperTwips.height() * pixelsPerTwip), QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

bool darkAt(const QImage &img, int x, int y)
{
    return qGray(img.pixel(x, y)) < 128;
}

}

class TestBandReport : public QObject
{
    Q_OBJECT
private slots:
    void pageCapacity_data();
    void pageCapacity();
    void bandsOnEachPage();
    void footerThatDoesNotFitTakesAPageOfItsOwn();
    void textBoxesBindByNameWithoutRegardToCase();
    void drawsLinesAndCutsTextAtTheBox();
    void drawsTheSameUnderAScaledPainter();
    void arialFallsBackToAChineseFont();
    void keysetRowsReadByKeyInTheirOrder();
    void keysetRowsOfAFailingQueryAreNone();
    void pdfHoldsEveryPage();
    void printedSheetsAreDrawnEdgeToEdgeUntilStopped();
    void cancelledPrintLeavesNoFile();
};

void TestBandReport::pageCapacity_data()
{
    QTest::addColumn<QList<int>>("heights"); // report header, page header, detail, page footer, report footer
    QTest::addColumn<QList<int>>("margins"); // left, top, right, bottom
    QTest::addColumn<int>("paperHeight");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("firstPage");
    QTest::addColumn<int>("laterPages");
    QTest::addColumn<int>("pages");

    const QList<int> labels { 0, 0, 2025, 0, 0 };
    const QList<int> labelMargins { 0, 0, 0, 1000 };
    // (16840 - 1000) / 2025 = 7.8: seven whole labels.
    QTest::newRow("labels, none") << labels << labelMargins << 16840 << 0 << 7 << 7 << 1;
    QTest::newRow("labels, one") << labels << labelMargins << 16840 << 1 << 7 << 7 << 1;
    QTest::newRow("labels, a full page") << labels << labelMargins << 16840 << 7 << 7 << 7 << 1;
    QTest::newRow("labels, one over") << labels << labelMargins << 16840 << 8 << 7 << 7 << 2;
    QTest::newRow("labels, 100000") << labels << labelMargins << 16840 << 100000 << 7 << 7 << 14286;

    const QList<int> list { 0, 375, 360, 0, 30 };
    const QList<int> listMargins { 440, 0, 200, 440 };
    // (16840 - 440 - 375) / 360 = 44.5
    QTest::newRow("list, one") << list << listMargins << 16840 << 1 << 44 << 44 << 1;
    QTest::newRow("list, 44 and the footer") << list << listMargins << 16840 << 44 << 44 << 44 << 1;
    QTest::newRow("list, 45") << list << listMargins << 16840 << 45 << 44 << 44 << 2;
    QTest::newRow("list, 100000") << list << listMargins << 16840 << 100000 << 44 << 44 << 2273;

    // Report header only on the first page; page header and footer on every page:
    // first (16840 - 100 - 500 - 375 - 440 - 200) / 360 = 42.3, later (16840 - 100 - 375 - 440 - 200) / 360 = 43.7.
    QTest::newRow("all sections") << QList<int> { 500, 375, 360, 200, 0 } << QList<int> { 0, 100, 0, 440 } << 16840
                                  << 100 << 42 << 43 << 3;
    QTest::newRow("band taller than the page")
        << QList<int> { 0, 0, 20000, 0, 0 } << labelMargins << 16840 << 3 << 1 << 1 << 3;
    // (8000 - 440 - 375) / 360 = 19.96: 19 rows, 100 rows on six pages.
    QTest::newRow("smaller paper") << list << listMargins << 8000 << 100 << 19 << 19 << 6;
}

void TestBandReport::pageCapacity()
{
    QFETCH(QList<int>, heights);
    QFETCH(QList<int>, margins);
    QFETCH(int, paperHeight);
    QFETCH(int, rows);
    QFETCH(int, firstPage);
    QFETCH(int, laterPages);
    QFETCH(int, pages);
    const BandPaginator p(shaped(heights[0], heights[1], heights[2], heights[3], heights[4],
                              { margins[0], margins[1], margins[2], margins[3] }),
        QSize(11900, paperHeight), rows);
    QCOMPARE(p.rowsOnFirstPage(), firstPage);
    QCOMPARE(p.rowsPerPage(), laterPages);
    QCOMPARE(p.pageCount(), pages);

    // Every row is on exactly one page, in order, each band whole above the bottom margin.
    const int bottom = paperHeight - margins[3] - heights[3];
    int next = 0;
    for (int i = 0; i < p.pageCount(); ++i) {
        if (i > 2 && i < p.pageCount() - 2)
            continue; // the middle of a long report is like its neighbours; the formula is the same
        const BandPage page = p.page(i);
        if (i > 2)
            next = page.firstRow;
        QCOMPARE(page.firstRow, next);
        for (const PlacedBand &b : page.bands) {
            const ReportSection &s = p.report().sections.at(b.section);
            if (s.kind == SectionKind::Detail) {
                QCOMPARE(b.row, next++);
                QCOMPARE(p.pageOfRow(b.row), i);
                if (heights[2] <= paperHeight)
                    QVERIFY2(
                        b.top + s.height <= bottom, qPrintable(QStringLiteral("page %1 row %2").arg(i).arg(b.row)));
            }
        }
    }
    QCOMPARE(next, rows);
}

void TestBandReport::bandsOnEachPage()
{
    const BandPaginator p(shaped(500, 375, 360, 200, 30, { 0, 100, 0, 440 }), QSize(11900, 16840), 100);
    QCOMPARE(p.pageCount(), 3);

    const BandPage first = p.page(0);
    QCOMPARE(sectionAt(p, first.bands.at(0)), QString("ReportHeader"));
    QCOMPARE(first.bands.at(0).top, 100);
    QCOMPARE(sectionAt(p, first.bands.at(1)), QString("PageHeader"));
    QCOMPARE(first.bands.at(1).top, 600);
    QCOMPARE(first.bands.at(2).top, 975);
    QCOMPARE(first.bands.at(3).top, 975 + 360);
    QCOMPARE(sectionAt(p, first.bands.last()), QString("PageFooter"));
    QCOMPARE(first.bands.last().top, 16840 - 440 - 200);

    const BandPage second = p.page(1);
    QCOMPARE(sectionAt(p, second.bands.at(0)), QString("PageHeader"));
    QCOMPARE(second.bands.at(0).top, 100);
    QCOMPARE(second.firstRow, 42);
    QCOMPARE(second.bands.at(1).row, 42);
    QCOMPARE(second.bands.at(1).top, 475);
    for (const PlacedBand &b : second.bands)
        QVERIFY(sectionAt(p, b) != QLatin1String("ReportHeader") && sectionAt(p, b) != QLatin1String("ReportFooter"));

    // The last page: 100 - 42 - 43 = 15 rows, then the report footer, then the page footer.
    const BandPage last = p.page(2);
    QCOMPARE(last.rowCount, 15);
    QCOMPARE(sectionAt(p, last.bands.at(last.bands.size() - 2)), QString("ReportFooter"));
    QCOMPARE(last.bands.at(last.bands.size() - 2).top, 475 + 15 * 360);

    // Items sit at the band's top plus their own top, right of the left margin.
    const BandPaginator inset(shaped(0, 375, 360, 0, 0, { 440, 0, 200, 440 }), QSize(11900, 16840), 2);
    const QList<PlacedItem> items = inset.items(inset.page(0));
    QCOMPARE(items.size(), 6); // the page header and two rows, a text box and a line each
    QCOMPARE(items.at(2).rect, QRect(440 + 100, 375, 3000, 285));
    QCOMPARE(items.at(2).row, 0);
    QCOMPARE(items.at(5).rect, QRect(440, 375 + 360 + 359, 9000, 0));

    // Sections of height 0 are not placed at all.
    const BandPaginator bare(shaped(0, 0, 360, 0, 0, { 0, 0, 0, 0 }), QSize(11900, 16840), 1);
    QCOMPARE(bare.page(0).bands.size(), 1);
    QCOMPARE(bare.page(0).bands.at(0).top, 0);
}

void TestBandReport::footerThatDoesNotFitTakesAPageOfItsOwn()
{
    // 44 rows end at 375 + 44 * 360 = 16215; a 200-twip footer would cross 16840 - 440.
    const BandPaginator p(shaped(0, 375, 360, 0, 200, { 440, 0, 200, 440 }), QSize(11900, 16840), 44);
    QCOMPARE(p.pageCount(), 2);
    QCOMPARE(p.page(0).rowCount, 44);
    const BandPage extra = p.page(1);
    QCOMPARE(extra.rowCount, 0);
    QCOMPARE(extra.bands.size(), 2);
    QCOMPARE(sectionAt(p, extra.bands.at(0)), QString("PageHeader"));
    QCOMPARE(sectionAt(p, extra.bands.at(1)), QString("ReportFooter"));
    QCOMPARE(extra.bands.at(1).top, 375);
    QVERIFY(p.page(2).bands.isEmpty());
}

void TestBandReport::textBoxesBindByNameWithoutRegardToCase()
{
    BandReport r = shaped(0, 375, 360, 0, 0, {});
    r.sections[2].items.append(ReportItem::textBox(QStringLiteral("Text2"), 0, 0, 10, 10));
    r.sections[2].items.append(ReportItem::textBox(QStringLiteral("Text9"), 0, 0, 10, 10));
    r.sections[2].items.append(ReportItem::label(QStringLiteral("Text3"), QStringLiteral("标题"), 0, 0, 10, 10, {}));
    const int bound = r.bindTextBoxes(QStringLiteral("Detail"),
        { { "Text1", "company_address" }, { "Text2", "company_postcode" }, { "Text3", "company_name" } },
        { "id", "company_Address", "company_name" });
    QCOMPARE(bound, 1);
    const ReportSection *d = r.section(QStringLiteral("Detail"));
    QCOMPARE(d->item("Text1")->dataField, QString("company_Address")); // as the result spells it
    QCOMPARE(d->item("Text2")->dataField, QString()); // the result has no such field
    QCOMPARE(d->item("Text9")->dataField, QString()); // not in the table
    QCOMPARE(d->item("Text3")->dataField, QString()); // a label, not a text box
    QCOMPARE(r.section(QStringLiteral("PageHeader"))->item("Text1")->dataField, QString()); // other section

    const ReportRow row { { "company_Address", "人民路1号" } };
    QCOMPARE(BandPainter::text(*d->item("Text1"), row), QString("人民路1号"));
    QCOMPARE(BandPainter::text(*d->item("Text2"), row), QString());
    QCOMPARE(BandPainter::text(*d->item("Text3"), row), QString("标题"));
}

void TestBandReport::drawsLinesAndCutsTextAtTheBox()
{
    BandReport r;
    r.margins = { 0, 0, 0, 0 };
    ReportSection detail { QStringLiteral("Section1"), SectionKind::Detail, 1440, {} };
    detail.items = {
        ReportItem::line(QStringLiteral("solid"), 0, 720, 2880, 0),
        ReportItem::line(QStringLiteral("dotted"), 1440, 0, 0, 1440, ReportLineStyle::Dot),
        ReportItem::textBox(QStringLiteral("cut"), 1500, 100, 600, 400, ReportFont { "Arial", 24, true }),
    };
    detail.items[2].dataField = QStringLiteral("name");
    r.sections = { detail };
    const BandPaginator p(r, QSize(2880, 1440), 1);
    QImage img = blankPage(p.paper(), 0.1); // 144 dpi: 288 x 144
    {
        QPainter painter(&img);
        BandPainter::paintPage(painter, p, 0, { { { "name", "客户名称客户名称客户名称" } } }, img.rect());
    }
    // The solid rule crosses the sheet at 72 px.
    for (int x : { 5, 60, 200, 280 })
        QVERIFY2(darkAt(img, x, 72) || darkAt(img, x, 71), qPrintable(QString::number(x)));
    // The dotted rule down x = 144 has ink and gaps.
    int inked = 0;
    for (int y = 60; y < 140; ++y)
        inked += darkAt(img, 144, y) || darkAt(img, 143, y) ? 1 : 0;
    QVERIFY2(inked > 15 && inked < 65, qPrintable(QString::number(inked)));
    // The long value has ink inside its box (x 150..210) and none to its right.
    int inside = 0, beyond = 0;
    for (int y = 10; y < 50; ++y) {
        for (int x = 152; x < 208; ++x)
            inside += darkAt(img, x, y);
        for (int x = 212; x < 288; ++x)
            beyond += darkAt(img, x, y);
    }
    QVERIFY(inside > 50);
    QCOMPARE(beyond, 0);
}

void TestBandReport::drawsTheSameUnderAScaledPainter()
{
    // The print path hands the painter over scaled; the page must come out as drawn directly.
    BandReport r;
    r.margins = { 200, 100, 0, 0 };
    r.font = { "Arial", 12, false };
    ReportSection detail { QStringLiteral("Section1"), SectionKind::Detail, 700, {} };
    detail.items = { ReportItem::textBox(QStringLiteral("Text1"), 0, 0, 4000, 300, std::nullopt, Qt::AlignHCenter),
        ReportItem::line(QStringLiteral("Line1"), 0, 600, 4000, 0) };
    detail.items[0].dataField = QStringLiteral("name");
    r.sections = { detail };
    const BandPaginator p(r, QSize(4400, 2200), 3);
    const QList<ReportRow> rows { { { "name", "张三 123" } }, { { "name", "李四" } }, { { "name", "王五" } } };

    QImage direct = blankPage(p.paper(), 0.1);
    QImage scaled = direct;
    {
        QPainter painter(&direct);
        BandPainter::paintPage(painter, p, 0, rows, direct.rect());
    }
    {
        QPainter painter(&scaled);
        painter.translate(0, 0);
        painter.scale(4, 4);
        BandPainter::paintPage(painter, p, 0, rows, QRectF(0, 0, scaled.width() / 4.0, scaled.height() / 4.0));
    }
    QVERIFY(direct != blankPage(p.paper(), 0.1));
    int differing = 0;
    for (int y = 0; y < direct.height(); ++y)
        for (int x = 0; x < direct.width(); ++x)
            differing += darkAt(direct, x, y) != darkAt(scaled, x, y);
    QVERIFY2(differing < 20, qPrintable(QString::number(differing)));
}

void TestBandReport::arialFallsBackToAChineseFont()
{
    const QFont f = BandPainter::font({ "Arial", 14.25, true });
    QCOMPARE(f.pointSizeF(), 14.25);
    QVERIFY(f.bold());
    QCOMPARE(f.families().first(), QString("Arial"));
    QVERIFY(QFontMetrics(f).inFontUcs4(0x5BA2)); // 客
    QVERIFY(QFontMetrics(f).horizontalAdvance(QStringLiteral("客户")) > 0);
}

void TestBandReport::keysetRowsReadByKeyInTheirOrder()
{
    TestHome home;
    const qint64 a = home.addCustomer("甲", { { "company_postcode", "100001" } });
    const qint64 b = home.addCustomer("乙");
    const qint64 c = home.addCustomer("丙");
    KeysetRows rows(home.db(), "company", "id", "id desc");
    QVERIFY(rows.isValid());
    QCOMPARE(rows.count(), 4); // with the dine-in customer of every new home
    QVERIFY(rows.fieldNames().contains("company_postcode"));
    QVERIFY(rows.fieldNames().contains("KH_CZZ"));

    QList<ReportRow> page = rows.read(home.db(), 0, 3);
    QCOMPARE(page.size(), 3);
    QCOMPARE(page.at(0).value("id").toLongLong(), c);
    QCOMPARE(page.at(1).value("company_name").toString(), QString("乙"));
    QCOMPARE(page.at(2).value("company_postcode").toString(), QString("100001"));
    QCOMPARE(rows.read(home.db(), 3, 10).at(0).value("company_name").toString(), QString("堂吃"));
    QVERIFY(rows.read(home.db(), 4, 10).isEmpty());
    QCOMPARE(rows.rowsRead(), 4);

    // Rows are fixed when read first; a change shows, a new row does not, a gone row stays empty.
    home.exec("update company set company_name = '乙二' where id = ?", { b });
    home.exec("delete from company where id = ?", { a });
    home.addCustomer("丁");
    QCOMPARE(rows.count(), 4);
    page = rows.read(home.db(), 0, 4);
    QCOMPARE(page.at(0).value("id").toLongLong(), c);
    QCOMPARE(page.at(1).value("company_name").toString(), QString("乙二"));
    QVERIFY(page.at(2).isEmpty());
    QCOMPARE(page.at(3).value("company_name").toString(), QString("堂吃"));
}

void TestBandReport::keysetRowsOfAFailingQueryAreNone()
{
    TestHome home;
    KeysetRows missing(home.db(), "no_such_table", "id", "id desc");
    QVERIFY(!missing.isValid());
    QCOMPARE(missing.count(), 0);
    QVERIFY(missing.fieldNames().isEmpty());
    QVERIFY(missing.read(home.db(), 0, 10).isEmpty());
    // ... and says why, also after a read: the report tells it rather than print nothing.
    QVERIFY2(missing.failure().contains("no such table: no_such_table"), qPrintable(missing.failure()));

    KeysetRows closed(QSqlDatabase(), "company", "id", "id desc");
    QCOMPARE(closed.count(), 0);
    QVERIFY(!closed.failure().isEmpty());

    KeysetRows rows(home.db(), "company", "id", "id desc");
    QVERIFY(rows.failure().isEmpty());
    QCOMPARE(rows.read(home.db(), 0, 1).size(), 1);
    QVERIFY(rows.failure().isEmpty());
}

void TestBandReport::pdfHoldsEveryPage()
{
    QTemporaryDir dir;
    const BandPaginator p(shaped(0, 375, 360, 0, 30, { 440, 0, 200, 440 }), BandPaginator::a4Twips(), 100);
    QCOMPARE(p.pageCount(), 3);
    CountingRows rows(100);
    const QString path = dir.filePath("list.pdf");
    QVERIFY(BandPainter::writePdf(path, p, rows, {}, "列表打印"));
    QCOMPARE(pdfPages(path), 3);
    QCOMPARE(rows.reads, 100); // each row once

    // Stopped half-way: no file is left.
    const QString stopped = dir.filePath("stopped.pdf");
    int calls = 0;
    QVERIFY(!BandPainter::writePdf(stopped, p, rows, {}, "列表打印", [&](int done, int total) {
        ++calls;
        return done < total - 1;
    }));
    QCOMPARE(calls, 2);
    QVERIFY(!QFile::exists(stopped));

    // A folder that does not exist: nothing written, no crash.
    QVERIFY(!BandPainter::writePdf(dir.filePath("missing/list.pdf"), p, rows, {}, "列表打印"));
}

// The sheets as a printer takes them: the paper edge to edge (a label lands where the sheet
// has it), each page drawn once, and a stop ends the job after the sheet that asked for it.
void TestBandReport::printedSheetsAreDrawnEdgeToEdgeUntilStopped()
{
    QTemporaryDir dir;
    BandReport report = shaped(0, 375, 360, 0, 30, { 440, 0, 200, 440 });
    QCOMPARE(report.bindTextBoxes("Detail", { { "Text1", "name" } }, { "name" }), 1);
    const BandPaginator p(report, BandPaginator::a4Twips(), 100);
    QCOMPARE(p.pageCount(), 3);
    const QSizeF paper = QSizeF(p.paper()) / 20.0;
    for (const int stopAfter : { -1, 1 }) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString path = dir.filePath(QStringLiteral("printed%1.pdf").arg(stopAfter));
        printer.setOutputFileName(path);
        CountingRows rows(100);
        QList<int> drawn;
        QList<QRectF> sheets;
        const Status sent = DocumentPrint::printSheets(
            printer, "列表打印", paper, p.pageCount(), [&](QPainter &painter, const QRectF &sheet, int index) {
                drawn.append(index);
                sheets.append(sheet);
                BandPainter::readAndPaint(painter, p, index, rows, {}, sheet);
                return index != stopAfter ? SheetStep::Next : SheetStep::Last;
            });
        QVERIFY2(sent.ok(), qPrintable(sent.error()));
        const int pages = stopAfter < 0 ? 3 : stopAfter + 1;
        QCOMPARE(drawn.size(), pages);
        QCOMPARE(pdfPages(path), pages);
        for (int i = 0; i < pages; ++i) {
            QCOMPARE(drawn.at(i), i);
            // The whole A4 sheet at the printer's resolution, from its corner.
            QCOMPARE(sheets.at(i).topLeft(), QPointF(0, 0));
            QVERIFY(qAbs(sheets.at(i).width() - paper.width() / 72.0 * printer.resolution()) < 2);
            QVERIFY(qAbs(sheets.at(i).height() - paper.height() / 72.0 * printer.resolution()) < 2);
        }
        QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A4);
        // The rows reached the paper: the file carries the font of their text.
        QCOMPARE(rows.reads, qMin(100, pages * p.rowsPerPage()));
        QFile printed(path);
        QVERIFY(printed.open(QIODevice::ReadOnly));
        QVERIFY(printed.readAll().contains("/FontDescriptor"));
    }
}

// A print cancelled with sheets drawn, on a printer that writes a PDF file as the program
// drives one: no file, nothing half written beside it, and a file already there stays as
// it was. (Qt's printer cannot drop what it was given: its abort() does nothing here, and
// its painter's end writes or sends every sheet drawn.)
void TestBandReport::cancelledPrintLeavesNoFile()
{
    QTemporaryDir dir;
    BandReport report = shaped(0, 375, 360, 0, 30, { 440, 0, 200, 440 });
    QCOMPARE(report.bindTextBoxes("Detail", { { "Text1", "name" } }, { "name" }), 1);
    const BandPaginator p(report, BandPaginator::a4Twips(), 100);
    QCOMPARE(p.pageCount(), 3);
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    for (const bool fileThere : { false, true }) {
        if (fileThere) {
            QFile older(path);
            QVERIFY(older.open(QIODevice::WriteOnly) && older.write("an older file") > 0);
        }
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        CountingRows rows(100);
        int drawn = 0;
        const Status sent = DocumentPrint::printSheets(printer, "列表打印", QSizeF(p.paper()) / 20.0, p.pageCount(),
            [&](QPainter &painter, const QRectF &sheet, int index) {
                ++drawn;
                BandPainter::readAndPaint(painter, p, index, rows, {}, sheet);
                return index == 1 ? SheetStep::Cancel : SheetStep::Next;
            });
        QVERIFY(!sent.ok());
        QCOMPARE(sent.error(), QString()); // a cancel is no failure to tell
        QCOMPARE(drawn, 2);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            fileThere ? QStringList { "printed.pdf" } : QStringList {});
        if (fileThere) {
            QFile older(path);
            QVERIFY(older.open(QIODevice::ReadOnly));
            QCOMPARE(older.readAll(), QByteArray("an older file"));
        }
    }
}

QTEST_MAIN(TestBandReport)
#include "tst_bandreport.moc"
