#pragma once
// The printers' part that needs Qt Gui: a laid-out document (a report page by page, a
// ticket in its fonts) sent to one printer. The printers seam of core names the printers
// and prints plain text; this prints documents on them. Installed at start-up like the
// other seams; tests install a double.

#include "DocumentPrint.h"

#include <QString>
#include <memory>

class QTextDocument;

class DocumentPrinter
{
public:
    virtual ~DocumentPrinter() = default;
    // False when the job could not be sent ("" for the default printer).
    virtual bool printDocument(const QString &printerName, QTextDocument &document) = 0;
    // A report of `pages` whole sheets of `paperPoints`, each drawn edge to edge by `paint`
    // on the caller's thread (a job's, so that each sheet reads its rows as it prints,
    // beside the window); the sheets drawn until `paint` ends them make the job, and a
    // job that `paint` cancels sends none of them. Fails with why no job was sent (nothing
    // to tell after a cancel).
    virtual Status printSheets(const QString &printerName, const QString &title, const QSizeF &paperPoints, int pages,
        const SheetPainter &paint)
        = 0;
};

DocumentPrinter &documentPrinter();
void installDocumentPrinter(std::shared_ptr<DocumentPrinter> printer);
