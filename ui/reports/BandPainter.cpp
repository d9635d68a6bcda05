/*
 * Paints the pages laid out by a BandPaginator, one at a time, onto any QPainter, and writes a
 * whole report as a PDF file. Positions come in twips, 1440 to the inch, and are scaled to the
 * target rectangle, so one layout serves every size and resolution. readAndPaint and writePdf
 * fetch just the rows of the page at hand and ask for a read failure before painting; the first
 * then paints the message on the sheet, the second gives up the file.
 */
#include "BandPainter.h"

#include "core/PartFile.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace
{
// Lines are a screen pixel wide at 96 dpi, on every device.
constexpr double kLineTwips = 15.0;
}

// The further families are tried in order when the report's own font is not installed or lacks a
// character, such as a Chinese one.
QFont BandPainter::font(const ReportFont &f)
{
    QFont q(f.family);
    q.setFamilies({ f.family, QStringLiteral("Liberation Sans"), QStringLiteral("WenQuanYi Zen Hei"),
        QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Droid Sans Fallback") });
    q.setPointSizeF(f.points);
    q.setBold(f.bold);
    return q;
}

// An empty string means nothing to draw: a kind that is neither label nor text box, a text box
// without a field, or a null value.
QString BandPainter::text(const ReportItem &item, const ReportRow &row)
{
    if (item.kind == ReportItemKind::Label)
        return item.caption;
    if (item.kind != ReportItemKind::TextBox || item.dataField.isEmpty())
        return {};
    const QVariant v = row.value(item.dataField);
    return v.isNull() ? QString() : v.toString();
}

// `rows` holds this page's rows only, the first being page.firstRow of the report. The painter's
// state is restored at the end.
void BandPainter::paintPage(
    QPainter &painter, const BandPaginator &pages, int index, const QList<ReportRow> &rows, const QRectF &target)
{
    const BandPage page = pages.page(index);
    const QSize paper = pages.paper();
    // An empty paper size would make the scales below divide by zero.
    if (paper.isEmpty())
        return;

    painter.save();
    // Work in the device's own units, so text is laid out at the device's resolution
    // whatever scaling the caller has set up (the print path scales a whole document).
    const QRectF sheet = painter.combinedTransform().mapRect(target);
    // The target must be mapped before this reset; afterwards the caller's scaling is gone and
    // `sheet` alone carries it.
    painter.resetTransform();
    const double sx = sheet.width() / paper.width();
    const double sy = sheet.height() / paper.height();
    const double dpiY = painter.device() ? painter.device()->logicalDpiY() : 96.0;
    auto map = [&](const QRect &r) {
        return QRectF(sheet.left() + r.left() * sx, sheet.top() + r.top() * sy, r.width() * sx, r.height() * sy);
    };

    const BandReport &report = pages.report();
    for (const PlacedItem &placed : pages.items(page)) {
        const ReportItem &item = *placed.item;
        const QRectF r = map(placed.rect);
        if (item.kind == ReportItemKind::Line) {
            QPen pen(Qt::black);
            // On an unscaled sheet 15 twips are 1 pixel at 96 dpi and 6.25 at 600 dpi; on a
            // reduced one the width stops at 1 pixel so the line stays visible.
            pen.setWidthF(qMax(1.0, kLineTwips * sy));
            pen.setStyle(item.lineStyle == ReportLineStyle::Dot ? Qt::DotLine : Qt::SolidLine);
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(r.topLeft(), r.bottomRight());
            continue;
        }
        ReportRow none;
        // From report row to list index: row 43 on a page starting at row 40 is entry 3. An item
        // without a row, or with one that wasn't delivered, gets an empty row, so labels still
        // appear and fields stay blank.
        const int at = placed.row - page.firstRow;
        const ReportRow &row = placed.row >= 0 && at >= 0 && at < rows.size() ? rows.at(at) : none;
        const QString shown = text(item, row);
        if (shown.isEmpty())
            continue;
        const ReportFont &rf = report.fontOf(item);
        // A 10 point font is 200 twips. At full size on 600 dpi that is 83.3 pixels, or 10 points
        // again; at half size on 96 dpi it is 6.7 pixels, or 5 points.
        QFont f = font(rf);
        // The size in this device's points that gives the design size on the sheet.
        f.setPointSizeF(rf.points * 20.0 * sy * 72.0 / dpiY);
        painter.setFont(f);
        painter.setPen(Qt::black);
        // A value wider than its box is cut at the box's edge, as on the printed form; a line
        // of the font taller than the box is kept whole.
        const double lineHeight = QFontMetricsF(f, painter.device()).height();
        // The clip only ever narrows, so it's undone after each item; otherwise the next item
        // would be cut to this one's box too.
        painter.save();
        painter.setClipRect(QRectF(r.left(), r.top(), r.width(), qMax(r.height(), lineHeight)), Qt::IntersectClip);
        const Qt::Alignment horizontal = item.alignment & Qt::AlignHorizontal_Mask;
        painter.drawText(QRectF(r.left(), r.top(), r.width(), qMax(r.height(), lineHeight)),
            int(horizontal | Qt::AlignTop | Qt::TextSingleLine), shown);
        painter.restore();
    }
    painter.restore();
}

namespace
{
void paintMessage(QPainter &painter, const QRectF &target, const QString &message, const QColor &colour)
{
    painter.save();
    const QRectF sheet = painter.combinedTransform().mapRect(target);
    painter.resetTransform();
    QFont f = BandPainter::font({ QStringLiteral("Arial"), 12, true });
    // Twelve points on a sheet as wide as A4 paper, whatever the device or the zoom.
    const double dpiY = painter.device() ? painter.device()->logicalDpiY() : 96.0;
    // A4 is 11906 twips wide, about 794 pixels at 96 dpi; a sheet shown 397 pixels wide gets 6
    // points. The floor of 1 keeps the size valid on a tiny sheet.
    f.setPointSizeF(qMax(1.0, 12.0 * sheet.width() / (11906.0 / 1440.0 * dpiY)));
    painter.setFont(f);
    painter.setPen(colour);
    const double margin = sheet.width() / 12.0;
    painter.drawText(sheet.adjusted(margin, margin, -margin, -margin),
        int(Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap), message);
    painter.restore();
}
}

void BandPainter::paintFailure(QPainter &painter, const QRectF &target, const QString &message)
{
    paintMessage(painter, target, message, QColor(160, 0, 0));
}

void BandPainter::paintReading(QPainter &painter, const QRectF &target)
{
    paintMessage(painter, target, QStringLiteral("正在读取……"), QColor(110, 110, 110));
}

// Returns the reason of a failed read, which is then also painted in place of the page, or an
// empty string when the rows were painted.
QString BandPainter::readAndPaint(QPainter &painter, const BandPaginator &pages, int index, ReportRows &rows,
    const QSqlDatabase &db, const QRectF &target)
{
    const BandPage page = pages.page(index);
    const QList<ReportRow> read = rows.read(db, page.firstRow, page.rowCount);
    const QString why = rows.failure();
    if (why.isEmpty())
        paintPage(painter, pages, index, read, target);
    else
        paintFailure(painter, target, readFailedMessage(why));
    return why;
}

// Returns true only when the finished file has taken its name. `failure` is filled for a failed
// read alone, so false with an empty `failure` means that the caller stopped it or the file
// couldn't be written.
bool BandPainter::writePdf(const QString &path, const BandPaginator &pages, ReportRows &rows, const QSqlDatabase &db,
    const QString &title, const std::function<bool(int done, int total)> &progress, QString *failure)
{
    if (failure)
        failure->clear();
    // Written beside the chosen name, which it takes only when complete.
    const QString part = PartFile::create(path);
    if (part.isEmpty())
        return false;
    bool written = false;
    {
        // The block ends the writer's life before the part file is renamed or removed below.
        QPdfWriter pdf(part);
        pdf.setTitle(title);
        pdf.setCreator(QStringLiteral("Tavdesk"));
        const QSize paper = pages.paper();
        // Twips divided by 20 are points. The margins are zero because the report's layout already
        // covers the whole paper.
        pdf.setPageLayout(QPageLayout(QPageSize(QSizeF(paper.width() / 20.0, paper.height() / 20.0), QPageSize::Point),
            QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&pdf)) {
            QFile::remove(part);
            return false;
        }
        const QRectF sheet(0, 0, pdf.width(), pdf.height());
        const int total = pages.pageCount();
        bool stopped = false;
        for (int i = 0; i < total && !stopped; ++i) {
            // The first page is there once the painter has begun; a new page before it would leave
            // a blank sheet in front.
            if (i > 0)
                pdf.newPage();
            const BandPage page = pages.page(i);
            const QList<ReportRow> read = rows.read(db, page.firstRow, page.rowCount);
            // A file with empty pages in it would pass for the whole report.
            if (const QString why = rows.failure(); !why.isEmpty()) {
                if (failure)
                    *failure = why;
                stopped = true;
                break;
            }
            BandPainter::paintPage(painter, pages, i, read, sheet);
            // Called after each page with the count done so far. An answer of false stops the
            // writing and discards the file, even after the last page.
            if (progress && !progress(i + 1, total))
                stopped = true;
        }
        // end() must run in any case, so it stands first in the condition.
        written = painter.end() && !stopped;
    }
    if (!written) {
        QFile::remove(part);
        return false;
    }
    return !PartFile::commit(part, path, PartFile::Existing::Replace).isEmpty();
}
