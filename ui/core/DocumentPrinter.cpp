/*
 * Keeps one process-wide printer; documentPrinter() dereferences it unchecked, so
 * installDocumentPrinter() must have stored a non-null one first.
 */
#include "DocumentPrinter.h"

namespace
{
std::shared_ptr<DocumentPrinter> &installed()
{
    static std::shared_ptr<DocumentPrinter> printer;
    return printer;
}
}

DocumentPrinter &documentPrinter()
{
    return *installed();
}

void installDocumentPrinter(std::shared_ptr<DocumentPrinter> printer)
{
    installed() = std::move(printer);
}
