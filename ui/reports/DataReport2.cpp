/*
 * Lays out the customer list as a ruled table: a page header with the captions and a detail
 * section with one row of text boxes, each drawing its own borders and column lines. setUp()
 * starts from that design, replaces the margins and binds the five text boxes to fields of the
 * customer rows. The preview shows the bare design first and gets the prepared report from its
 * job.
 */
#include "DataReport2.h"

#include "CustomerReports.h"

namespace
{
ReportFont arial(double points, bool bold = false)
{
    return { QStringLiteral("Arial"), points, bold };
}

ReportSection section(const char *name, SectionKind kind, int height, QList<ReportItem> items = {})
{
    return { QString::fromLatin1(name), kind, height, std::move(items) };
}
}

DataReport2::DataReport2(QWidget *parent)
    : ReportPreview(design(), &DataReport2::setUp, parent)
{
}

BandReport DataReport2::design()
{
    BandReport r;
    r.name = QStringLiteral("DataReport2");
    r.caption = QStringLiteral("列表打印");
    r.clientSize = QSize(15240, 11115);
    r.reportWidth = 11040;
    r.margins = { 1440, 1440, 1440, 1440 };
    r.font = arial(8.25);

    using L = ReportItem;
    // The vertical lines stand at the same x here and in the detail row: 30, 2955, 6360, 7305,
    // 9105 and 11010. A column moved in one list has to move in the other, or the rules break
    // between heading and rows.
    const QList<ReportItem> heading = {
        L::label(QStringLiteral("客户名称"), QStringLiteral("客户名称"), 990, 30, 1065, 330, arial(11.25, true)),
        L::label(QStringLiteral("Label1"), QStringLiteral("客户地址"), 3750, 45, 1140, 300, arial(9.75, true)),
        L::label(QStringLiteral("Label2"), QStringLiteral("联系人"), 6600, 45, 615, 285, arial(9.75, true)),
        L::label(QStringLiteral("Label3"), QStringLiteral("电话"), 7800, 15, 570, 315, arial(9.75, true)),
        L::label(QStringLiteral("Label4"), QStringLiteral("地址2"), 9600, 15, 810, 300, arial(9.75, true)),
        L::line(QStringLiteral("Line8"), 30, 360, 10995, 0),
        L::line(QStringLiteral("Line9"), 30, 15, 10980, 0),
        L::line(QStringLiteral("Line10"), 30, 15, 0, 300),
        L::line(QStringLiteral("Line11"), 2955, 30, 0, 315),
        L::line(QStringLiteral("Line12"), 6360, 0, 0, 345),
        L::line(QStringLiteral("Line13"), 7305, 30, 0, 345),
        L::line(QStringLiteral("Line14"), 9105, 30, 0, 300),
        L::line(QStringLiteral("Line15"), 11010, 30, 0, 330),
    };
    // The boxes pass std::nullopt where the labels above pass a font, so they set none of their
    // own.
    const QList<ReportItem> detail = {
        L::textBox(QStringLiteral("Text1"), 60, 15, 2880, 285, std::nullopt, Qt::AlignLeft),
        L::textBox(QStringLiteral("Text2"), 2985, 30, 3360, 285, std::nullopt, Qt::AlignLeft),
        L::textBox(QStringLiteral("Text3"), 6360, 30, 960, 285, std::nullopt, Qt::AlignHCenter),
        L::textBox(QStringLiteral("Text4"), 7320, 15, 1800, 300, std::nullopt, Qt::AlignHCenter),
        L::textBox(QStringLiteral("Text5"), 9120, 30, 1875, 300, std::nullopt, Qt::AlignHCenter),
        L::line(QStringLiteral("Line1"), 60, 330, 10980, 0),
        L::line(QStringLiteral("Line2"), 2955, 0, 0, 315),
        L::line(QStringLiteral("Line3"), 6360, 0, 0, 330),
        L::line(QStringLiteral("Line4"), 7305, 0, 0, 330),
        L::line(QStringLiteral("Line5"), 9105, 0, 0, 345),
        L::line(QStringLiteral("Line6"), 30, 0, 0, 330),
        L::line(QStringLiteral("Line7"), 11010, 0, 0, 300),
    };
    r.sections = {
        section("Section4", SectionKind::ReportHeader, 0),
        section("Section2", SectionKind::PageHeader, 375, heading),
        section("Section1", SectionKind::Detail, 360, detail),
        section("Section3", SectionKind::PageFooter, 0),
        section("Section5", SectionKind::ReportFooter, 30),
    };
    return r;
}

PreparedReport DataReport2::setUp(const QSqlDatabase &db)
{
    PreparedReport p { design(), CustomerReports::customerRows(db) };
    // The designed margins would not fit: 1440 + 11040 + 1440 makes 13920 twips, while an A4 sheet
    // is about 11906 wide.
    p.report.margins = { 440, 0, 200, 440 };
    // The names must match the section and boxes in design().
    p.report.bindTextBoxes(QStringLiteral("Section1"),
        { { QStringLiteral("Text1"), QStringLiteral("company_name") },
            { QStringLiteral("Text2"), QStringLiteral("company_address") },
            { QStringLiteral("Text3"), QStringLiteral("company_connect") },
            { QStringLiteral("Text4"), QStringLiteral("company_tel") },
            { QStringLiteral("Text5"), QStringLiteral("company_fax") } },
        p.rows->fieldNames());
    return p;
}
