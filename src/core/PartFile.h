#pragma once
// An export is written into a file of its own beside its target and moved onto the
// target's name in one step once complete, so no reader ever finds half a file under
// that name. The unfinished file has a hidden name that says it is one and which
// process writes it; what a killed export leaves is removed at the next start.

#include <QString>

namespace PartFile
{
// A new empty file beside `target` (in its folder, which must be there), readable by its
// owner alone; "" (and `error`) when it cannot be made.
QString create(const QString &target, QString *error = nullptr);

enum class Existing {
    Replace, // the finished file takes the place of one already there
    Keep, // a file already there stays: the finished one gets "-2", "-3", … before its suffix
};
// Moves the finished `part` onto `target`: the name it got, or "" (and `error`, with the
// part removed) when it could not be moved.
QString commit(const QString &part, const QString &target, Existing existing, QString *error = nullptr);

// True for a name that create() gives.
bool isPartName(const QString &fileName);
// Removes the unfinished files in `folder` whose process no longer runs; how many went.
int removeLeftovers(const QString &folder);
}
