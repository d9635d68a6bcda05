#include "DocumentPrint.h"

#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <memory>

namespace DocumentPrint
{

int paint(const QTextDocument &source, QPaintDevice &device, const QRectF &page, const std::function<bool()> &nextPage)
{
    // A copy laid out for the device: point sizes become the device's own pixels.
    std::unique_ptr<QTextDocument> document(source.clone());
    document->documentLayout()->setPaintDevice(&device);
    document->setDocumentMargin(device.logicalDpiX() * kMarginMm / 25.4);
    document->setPageSize(page.size());
    const int pages = document->pageCount();

    QPainter painter(&device);
    if (!painter.isActive())
        return 0;
    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !(nextPage && nextPage()))
            return i;
        painter.save();
        const QRectF shown(0, i * page.height(), page.width(), page.height());
        painter.translate(page.left(), page.top() - shown.top());
        painter.setClipRect(shown);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = shown;
        context.palette.setColor(QPalette::Text, Qt::black);
        document->documentLayout()->draw(&painter, context);
        painter.restore();
    }
    return pages;
}

bool printSheets(
    QPrinter &printer, const QString &title, const QSizeF &paperPoints, int pages, const SheetPainter &paint)
{
    printer.setDocName(title);
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(
        QPageSize(paperPoints, QPageSize::Point), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRectF sheet = printer.paperRect(QPrinter::DevicePixel);
    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !printer.newPage()) {
            painter.end();
            return false;
        }
        painter.save();
        const bool more = paint(painter, sheet, i);
        painter.restore();
        if (!more)
            break;
    }
    return painter.end() && printer.printerState() != QPrinter::Error && printer.printerState() != QPrinter::Aborted;
}

}
