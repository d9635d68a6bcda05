/*
 * Builds the label report. design() lays out one detail section in twips, and setUp() takes that
 * layout, replaces three of its margins and binds its text boxes to fields of the customer rows.
 * The constructor hands both to ReportPreview, which uses the design for the window at once and
 * runs setUp() in a job.
 */
#include "DataReport1.h"

#include "CustomerReports.h"

namespace
{
ReportFont arial(double points, bool bold = false)
{
    return { QStringLiteral("Arial"), points, bold };
}
}

DataReport1::DataReport1(QWidget *parent)
    : ReportPreview(design(), &DataReport1::setUp, parent)
{
}

BandReport DataReport1::design()
{
    BandReport r;
    r.name = QStringLiteral("DataReport1");
    r.caption = QStringLiteral("标签打印");
    r.clientSize = QSize(10215, 5085);
    r.reportWidth = 5145;
    r.margins = { 1000, 1000, 1000, 1000 };
    r.font = arial(8.25);

    ReportSection detail;
    // setUp() binds by this section name and the text box names below, so a rename has to be made
    // in both places.
    detail.name = QStringLiteral("Section1");
    detail.kind = SectionKind::Detail;
    // The lowest item, the dotted line at 1935, leaves 90 twips before the next label.
    detail.height = 2025;
    detail.items = {
        ReportItem::textBox(QStringLiteral("Text1"), 15, 0, 1695, 285, arial(14.25, true)),
        ReportItem::textBox(QStringLiteral("Text3"), 1845, 1200, 1695, 555, arial(14.25, true)),
        ReportItem::line(QStringLiteral("Line1"), 15, 1935, 4875, 0, ReportLineStyle::Dot),
        ReportItem::line(QStringLiteral("Line2"), 5102, 0, 0, 1770, ReportLineStyle::Dot),
        ReportItem::textBox(QStringLiteral("Text2"), 60, 390, 5025, 285, arial(12)),
        ReportItem::textBox(QStringLiteral("Text4"), 360, 735, 4605, 345, arial(12)),
    };
    r.sections = { detail };
    return r;
}

PreparedReport DataReport1::setUp(const QSqlDatabase &db)
{
    PreparedReport p { design(), CustomerReports::customerRows(db) };
    // Labels run from the sheet's top-left corner; the bottom margin stays as designed.
    p.report.margins.left = 0;
    p.report.margins.top = 0;
    p.report.margins.right = 0;
    p.report.bindTextBoxes(QStringLiteral("Section1"),
        { { QStringLiteral("Text1"), QStringLiteral("company_postcode") },
            { QStringLiteral("Text2"), QStringLiteral("company_address") },
            { QStringLiteral("Text3"), QStringLiteral("company_connect") },
            { QStringLiteral("Text4"), QStringLiteral("company_name") } },
        p.rows->fieldNames());
    return p;
}
