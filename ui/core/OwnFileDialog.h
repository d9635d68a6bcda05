#pragma once
// The program's file dialogs (open a file, save a file, choose a folder). They are Qt's own
// widget dialog, never a platform one, with an icon provider that tells files apart by
// their names alone: Qt's default provider and a desktop's dialog read the first bytes of
// a file whose name tells them nothing (the database is one), and a POSIX lock belongs to
// the process: that open() and close() would end every lock SQLite holds on the file while
// the operator merely browses its folder.

#include <QString>
#include <memory>

class QAbstractFileIconProvider;
class QFileDialog;
class QWidget;

namespace OwnFileDialog
{
enum class Kind { OpenFile, SaveFile, Folder };

// The dialog as the program shows it, not yet shown. `start` is a folder, or a file whose
// name is offered in its folder.
std::unique_ptr<QFileDialog> make(
    Kind kind, QWidget *parent, const QString &caption, const QString &start, const QString &filter = {});
// Shows it and waits: the path chosen, "" when cancelled.
QString run(Kind kind, QWidget *parent, const QString &caption, const QString &start, const QString &filter = {});

// Icons by kind (folder, file, drive) and types by file name only; lives to the program's end.
QAbstractFileIconProvider *iconProvider();

// A file name with a wildcard in it ("*" or "?"): the save dialog does not take it, and
// tells the operator so (wildcardNameMessage) instead of handing it back as a name.
bool hasWildcard(const QString &name);
QString wildcardNameMessage(const QString &name);
}
