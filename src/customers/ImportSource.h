#pragma once
// A database file that customers and orders are imported from, read only and row by
// row. Our own SQLite files and Access files are read; which reader serves a file is
// decided by its content, not by its name.

#include "core/Result.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

// One forward pass over a table. Values come as whole numbers (qint64), floating
// numbers (double), exact decimals and text (QString), moments (QDateTime in UTC) or
// null; a value the reader cannot decode (binary data, a day number outside the
// calendar) is marked unreadable.
class ImportCursor
{
public:
    virtual ~ImportCursor() = default;
    virtual QStringList columns() const = 0;
    // The number of rows, for progress; -1 when the reader cannot tell cheaply.
    virtual qint64 rowCount() const = 0;
    // Moves to the next row; false at the end or when the read failed (see error()).
    virtual bool next() = 0;
    virtual QVariant value(int column) const = 0;
    virtual bool readable(int column) const = 0;
    // Why the last next() failed; empty at a plain end.
    virtual QString error() const = 0;
};

class ImportSource
{
public:
    virtual ~ImportSource() = default;

    // The file at `path` with the reader its content asks for; a message when it is no
    // database file that can be read.
    static Result<std::shared_ptr<ImportSource>> open(const QString &path);

    // The user tables, in stored order: no views, system, hidden or internal tables.
    virtual QStringList tables() const = 0;
    // The columns of a table in their order; nothing when it cannot be read.
    virtual std::optional<QStringList> columns(const QString &table) = 0;
    // The rows of a table; null when it cannot be read (lastError() says why).
    virtual std::unique_ptr<ImportCursor> rows(const QString &table) = 0;
    virtual QString lastError() const = 0;

    // The stored spelling of the table named `name` without regard to letter case, or "".
    QString findTable(const QString &name) const;
    // The position of `name` in `columns` without regard to letter case, or -1.
    static int findColumn(const QStringList &columns, const QString &name);

    static QString unreadableFileMessage(const QString &path);
    static QString unreadableTableMessage(const QString &table);
};
