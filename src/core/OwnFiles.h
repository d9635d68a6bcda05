#pragma once
// The files the program keeps open or locked while it runs: each database in use or in the
// home with the -wal, -shm and -journal beside it, the journal of calls not yet logged and
// the settings file. A file the operator names (an import source, a picture, a recording,
// an export's target) is checked here before anything opens it: a POSIX lock belongs to
// the process, and a library that opens one of these files and closes it again (libmdb,
// an image reader) ends every lock the program's connections hold on it.

#include <QString>
#include <QStringList>

namespace OwnFiles
{
// What the named file is wanted for; each use refuses in its own words.
enum class Use {
    Export, // written over by an export
    ImportSource, // read as the source of an import
    Picture, // read as a picture
    Recording, // a recording to play, or the folder recordings go to
};

// The program's own files, by path (those of the databases whether they are there or not).
QStringList paths();

// Why `path` may not be used for `use`: it is one of the program's own files, however it
// is reached (a symbolic or hard link, another spelling of its folder, the other letter case
// where the file system ignores case); "" when it may. Only the file system's entries are
// asked (stat), never the file's content.
QString refusal(const QString &path, Use use);
}
