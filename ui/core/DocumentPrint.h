#pragma once
// Paints a text document on a printer page after page, laid out at the device's own
// resolution so that what is measured is what is printed. The printers seam prints
// through it; a test paints on an image the same way to see where the text lands.

#include <QRectF>
#include <functional>

class QPaintDevice;
class QTextDocument;

namespace DocumentPrint
{
// Paints `document` within `page` (device pixels) of `device`; `nextPage` starts the
// next page (false ends the run). A narrow margin stays free around the text, as receipt
// paper is narrow. Gives the pages painted.
int paint(
    const QTextDocument &document, QPaintDevice &device, const QRectF &page, const std::function<bool()> &nextPage);
// The margin kept around the text, in millimetres.
inline constexpr double kMarginMm = 1.5;
}
