#include "DocumentPrint.h"

#include "PrintQueue.h"
#include "core/PartFile.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryFile>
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

PrintQueue::Options queueOptions(const QPrinter &printer)
{
    PrintQueue::Options options;
    const auto add
        = [&options](const QByteArray &name, const QByteArray &value) { options.append(std::pair(name, value)); };
    const QPageLayout layout = printer.pageLayout();
    add("media", layout.pageSize().key().toLocal8Bit());
    if (printer.copyCount() > 1) {
        add("copies", QByteArray::number(printer.copyCount()));
        if (printer.collateCopies())
            add("Collate", "True");
    }
    const bool portrait = layout.orientation() == QPageLayout::Portrait;
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        add("sides", "one-sided");
        break;
    case QPrinter::DuplexAuto:
        add("sides", portrait ? "two-sided-long-edge" : "two-sided-short-edge");
        break;
    case QPrinter::DuplexLongSide:
        add("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        add("sides", "two-sided-short-edge");
        break;
    }
    // A flag to CUPS: with no value ("" as Qt's own printer gives it) it reads "no landscape".
    if (!portrait)
        add("landscape", "true");
    return options;
}

Status printSheets(
    QPrinter &printer, const QString &title, const QSizeF &paperPoints, int pages, const SheetPainter &paint)
{
    printer.setDocName(title);
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(
        QPageSize(paperPoints, QPageSize::Point), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));

    // The sheets go into a spool of the program's until the last is drawn: beside the
    // file that a printer writes to, else a private temporary file that the print queue
    // gets once it is whole. The printer's own spooling would send every sheet painted
    // when the painter ends, and it cannot be told to drop them.
    const QString target = printer.outputFileName();
    QTemporaryFile queued(QDir(QDir::tempPath()).filePath(QStringLiteral("tavdesk-print-XXXXXX")));
    QString spool;
    QString why;
    if (!target.isEmpty())
        spool = PartFile::create(target, &why);
    else if (printer.outputFormat() != QPrinter::NativeFormat) // Qt's stand-in when it finds no printer
        return Status::failure(printer.printerName().isEmpty()
                ? QStringLiteral("没有可用的打印机。")
                : QStringLiteral("打印机“%1”不可用。").arg(printer.printerName()));
    else if (queued.open()) {
        queued.close();
        spool = queued.fileName();
    } else
        why = queued.errorString();
    if (spool.isEmpty())
        return Status::failure(QStringLiteral("打印文件没有建成：%1").arg(why));
    // A spool of a file's own name (no ".pdf") leaves the printer's output format as it is.
    printer.setOutputFileName(spool);
    const auto dropped = [&](const QString &reason) {
        if (!target.isEmpty())
            QFile::remove(spool);
        return Status::failure(reason);
    };
    const QString unwritten
        = QStringLiteral("打印文件没有写成：%1").arg(QDir::toNativeSeparators(target.isEmpty() ? spool : target));

    QPainter painter;
    if (!painter.begin(&printer))
        return dropped(unwritten);
    const QRectF sheet = printer.paperRect(QPrinter::DevicePixel);
    bool whole = true;
    bool cancelled = false;
    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !printer.newPage()) {
            whole = false;
            break;
        }
        painter.save();
        const SheetStep step = paint(painter, sheet, i);
        painter.restore();
        if (step == SheetStep::Cancel)
            cancelled = true;
        if (step != SheetStep::Next)
            break;
    }
    const bool ended
        = painter.end() && printer.printerState() != QPrinter::Error && printer.printerState() != QPrinter::Aborted;
    if (cancelled)
        return dropped({}); // the operator knows
    if (!whole || !ended)
        return dropped(unwritten);
    if (!target.isEmpty()) {
        if (PartFile::commit(spool, target, PartFile::Existing::Replace, &why).isEmpty())
            return Status::failure(QStringLiteral("打印文件没有写成：%1").arg(why));
        return {};
    }
    return PrintQueue::submit(printer.printerName(), spool, title, queueOptions(printer));
}

}
