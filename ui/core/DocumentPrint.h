#pragma once
// Paints a text document on a printer page after page, laid out at the device's own
// resolution so that what is measured is what is printed. The printers seam prints
// through it; a test paints on an image the same way to see where the text lands.

#include "PrintQueue.h"

#include <QRectF>
#include <QSizeF>
#include <functional>

class QPaintDevice;
class QPainter;
class QPrinter;
class QTextDocument;

// What follows a sheet just drawn.
enum class SheetStep {
    Next, // the next sheet, when there is one
    Last, // none: the sheets drawn make the job, which goes to the printer
    Cancel, // none, and the job goes nowhere: the printer gets none of its sheets
};
// Draws sheet `index` of a report of whole sheets filling `sheet` (the painter's
// coordinates), and says what follows it.
using SheetPainter = std::function<SheetStep(QPainter &painter, const QRectF &sheet, int index)>;

namespace DocumentPrint
{
// Paints `document` within `page` (device pixels) of `device`; `nextPage` starts the
// next page (false ends the run). A narrow margin stays free around the text, as receipt
// paper is narrow. Gives the pages painted.
int paint(
    const QTextDocument &document, QPaintDevice &device, const QRectF &page, const std::function<bool()> &nextPage);
// The margin kept around the text, in millimetres.
inline constexpr double kMarginMm = 1.5;

// A report of `pages` whole sheets of `paperPoints` on `printer`, each drawn edge to edge by
// `paint`, so that a label lands where the sheet has it; the sheets drawn until `paint`
// ends them make the job. The sheets are spooled and reach the printer only once the last
// is drawn (a printer writing to a file gets the file then, whole): a job cancelled half
// way leaves nothing at the printer and no file. Fails with why no job was sent (nothing
// to tell when `paint` cancelled it); the printer is spent either way.
Status printSheets(
    QPrinter &printer, const QString &title, const QSizeF &paperPoints, int pages, const SheetPainter &paint);
// What a job printed on `printer` tells the print queue beside its file, as Qt's own CUPS
// printer tells it: the paper, copies, collation, sides and orientation.
PrintQueue::Options queueOptions(const QPrinter &printer);
}
