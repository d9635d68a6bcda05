#pragma once
// Raw bytes of a database file (its header, a page of its free list), read through
// SQLite's own file layer rather than a descriptor of our own. The process's locks on a
// file are the process's, not a descriptor's: closing any descriptor of the file drops
// every lock that the process's connections hold on it, and another process (a second
// copy, a backup, another PC) then takes the file for unused and deletes the running
// program's log or writes over its transaction. SQLite's layer keeps a descriptor whose
// file still holds locks open until those locks go, so this reader is safe whatever
// connections the process has open.

#include <QByteArray>
#include <QString>

struct sqlite3_file;
struct sqlite3_vfs;

class DatabaseFileReader
{
public:
    // Opens `path` read-only; isOpen() tells whether that worked.
    explicit DatabaseFileReader(const QString &path);
    ~DatabaseFileReader();
    DatabaseFileReader(const DatabaseFileReader &) = delete;
    DatabaseFileReader &operator=(const DatabaseFileReader &) = delete;

    bool isOpen() const { return m_open; }
    // Why the file could not be opened or read, in SQLite's words.
    QString error() const { return m_error; }
    // The file's length in bytes; -1 when it cannot be read.
    qint64 size();
    // Up to `bytes` bytes from `offset`: fewer at the end of the file, none on a failure
    // (then error() says why).
    QByteArray read(qint64 offset, int bytes);

private:
    sqlite3_vfs *m_vfs = nullptr;
    sqlite3_file *m_file = nullptr;
    const char *m_name = nullptr; // SQLite's form of the name; lives as long as the file
    bool m_open = false;
    QString m_error;
};
