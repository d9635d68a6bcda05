#pragma once
// An export is written into a file of its own beside its target and moved onto the
// target's name in one step once complete, so no reader ever finds half a file under
// that name. The unfinished file has a hidden name that says it is one and which
// process writes it; what a killed export leaves is removed at the next start.

#include <QString>

namespace PartFile
{
// Why no export may take the name `target`: it is one of the program's own files (see
// OwnFiles), which an export would replace; "" when it may.
QString refusal(const QString &target);

// A new empty file beside `target` (in its folder, which must be there), readable by its
// owner alone; "" (and `error`) when it cannot be made or `target` is refused.
QString create(const QString &target, QString *error = nullptr);

enum class Existing {
    Replace, // the finished file takes the place of one already there
    Keep, // a file already there stays: the finished one gets "-2", "-3", … before its suffix
};
// Moves the finished `part` onto `target`: the name it got, or "" (and `error`, with the
// part removed) when it could not be moved or `target` is refused.
QString commit(const QString &part, const QString &target, Existing existing, QString *error = nullptr);

// True for a name that create() gives.
bool isPartName(const QString &fileName);
// Removes the unfinished files in `folder` whose process no longer runs; how many went.
int removeLeftovers(const QString &folder);

// Before create() makes a file in a folder, the home notes that folder for the process
// that writes there, so that the next start finds what a killed export left wherever the
// operator chose to put it (the start's own sweep knows only the home, where the exports
// go). This sweeps the noted folders of processes that no longer run and drops their
// notes; how many unfinished files went.
int removeNotedLeftovers();
// Where the notes lie: a private folder in the home.
QString notesFolder();
}
