// The window tests' part of every test home: the desktop look, an earlier test's windows
// closed, the program's windows registered, and printed documents recorded with their text.
#include "PrintedSheets.h"
#include "TestDoubles.h"
#include "TestHome.h"

#include "AppWiring.h"
#include "ui/core/DesktopSetup.h"
#include "ui/core/DocumentPrinter.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTextDocument>

namespace
{
void closeWindows()
{
    WindowRegistry::instance().deleteAllNewestFirst();
    QApplication::processEvents();
}

// A printed document is a job of the home's recording printers, with its title and text.
class RecordedDocuments : public DocumentPrinter
{
public:
    bool printDocument(const QString &printerName, QTextDocument &document) override
    {
        auto *recording = dynamic_cast<RecordingPrinters *>(&printers());
        if (!recording)
            qFatal("a document was printed while the home's recording printers were replaced");
        if (recording->fail)
            return false;
        recording->jobs.append(
            { printerName, document.metaInformation(QTextDocument::DocumentTitle), document.toPlainText(), {}, 0 });
        if (recording->onDocument)
            recording->onDocument(document);
        return true;
    }
    // Each sheet drawn as a printer draws it, at 72 dpi.
    Status printSheets(const QString &printerName, const QString &title, const QSizeF &paperPoints, int pages,
        const SheetPainter &paint) override
    {
        auto *recording = dynamic_cast<RecordingPrinters *>(&printers());
        if (!recording)
            qFatal("a report was printed while the home's recording printers were replaced");
        if (recording->fail)
            return Status::failure(QStringLiteral("打印机不可用。"));
        QImage sheet(paperPoints.toSize(), QImage::Format_RGB32);
        int drawn = 0;
        SheetStep step = SheetStep::Next;
        while (step == SheetStep::Next && drawn < pages) {
            sheet.fill(Qt::white);
            QPainter painter(&sheet);
            step = paint(painter, QRectF(sheet.rect()), drawn);
            painter.end();
            if (printedSheets().keep)
                printedSheets().kept.append(sheet.copy());
            ++drawn;
            if (printedSheets().onSheet)
                printedSheets().onSheet(drawn);
        }
        // A cancelled job reaches no printer.
        if (step == SheetStep::Cancel)
            return Status::failure({});
        recording->jobs.append({ printerName, title, {}, {}, 0 });
        printedSheets().jobs.append(drawn);
        return {};
    }
};

void registerWindows()
{
    printedSheets() = {};
    // A test registers its stand-ins, or installs printers of its own, after this.
    WindowOpeners::clear();
    AppWiring::registerWindows();
    installDocumentPrinter(std::make_shared<RecordedDocuments>());
}

}

PrintedSheets &printedSheets()
{
    static PrintedSheets sheets;
    return sheets;
}

namespace
{
const bool installed = [] {
    TestHome::windowHooks() = { &DesktopSetup::install, &closeWindows, &registerWindows };
    return true;
}();
}
