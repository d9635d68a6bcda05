#pragma once
// The counts of long lists beside the window: one thread (a WorkThread), kept for the
// program's run, on a connection to the file that it keeps open from one count to the next. A connection
// opened for each count starts with an empty page cache, and every page it reads must be
// given fresh memory from the system; at a large shop, and the more so on a busy machine,
// that cost many times the count itself (half a second for the index of a million orders,
// against a few tens of milliseconds from the pages a kept connection holds).
//
// The connection is let go when the window's thread closes its own (Db::closeAll) or a
// count comes for another file, and is opened again at the next count. One count at a
// time, in the order they come; a count stopped before or while it runs ends at once.

#include "JobControl.h"
#include "ListPaging.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace ListCountThread
{
struct Job {
    QString path; // the database file
    ListPaging::Statement count;
    JobControl control; // stopped by the list that no longer wants it
    // On the counting thread: the total, or nothing when the count failed. Not called
    // for a count that was stopped.
    std::function<void(std::optional<qint64> total)> done;
    // On the counting thread, before done() of a count that failed: why, in the
    // operator's words.
    std::function<void(const QString &why)> failed = {};
};

void post(Job job);
}
