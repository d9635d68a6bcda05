#pragma once
// A finished print file handed to the system's print queue (CUPS), as Qt's own printer
// hands over what its painter drew when the painter ends. A report is spooled first and
// handed over here once whole, so that a print cancelled half way sends nothing: Qt's
// printers on this platform cannot take a page back (QPrinter::abort() does nothing for
// CUPS or PDF output, and ending the painter, which its destructor does too, sends every
// page painted).

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

namespace PrintQueue
{
using Options = QList<std::pair<QByteArray, QByteArray>>; // name, value

// Queues `file` (a PDF) on the printer `printer` (a CUPS queue name, possibly with
// "/instance") under `title`. False when CUPS refused the job (its reason goes to the
// program's warnings: the callers tell the operator that the printer is not available).
bool submit(const QString &printer, const QString &file, const QString &title, const Options &options);
}
