#pragma once
// A finished print file handed to the system's print queue (CUPS), as Qt's own printer
// hands over what its painter drew when the painter ends. A report is spooled first and
// handed over here once whole, so that a print cancelled half way sends nothing: Qt's
// printers on this platform cannot take a page back (QPrinter::abort() does nothing for
// CUPS or PDF output, and ending the painter, which its destructor does too, sends every
// page painted).

#include "core/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

namespace PrintQueue
{
using Options = QList<std::pair<QByteArray, QByteArray>>; // name, value

// Whether the queue `printer` (a CUPS queue name, possibly with "/instance"; "" for the
// default, of which there is none then) prints a job handed to it now: the print server
// answers, and the queue is there, takes jobs and is not stopped. Else why not, in the
// operator's words, with CUPS's own text after them where it has one. A stopped queue
// would keep the job until someone starts it again, and the operator would wait for
// paper that does not come.
Status ready(const QString &printer);

// Queues `file` (a PDF) on the printer `printer` under `title`, once ready() finds it
// able to print. A failure says why, as ready() does.
Status submit(const QString &printer, const QString &file, const QString &title, const Options &options);
}
