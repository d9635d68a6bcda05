#pragma once
// The rows a banded report prints, read a page at a time by the work that reads them
// (a job beside the window), on that work's own connection.

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// One row: its values by field name, spelled as the result spells it.
using ReportRow = QHash<QString, QVariant>;

class ReportRows
{
public:
    virtual ~ReportRows() = default;
    // Fixed when the report is set up; paging depends on it.
    virtual int count() const = 0;
    virtual QStringList fieldNames() const = 0;
    // Rows first .. first + n - 1 in report order, read on `db`. A row that is gone comes
    // back empty, so the pages keep their places. One reader at a time.
    virtual QList<ReportRow> read(const QSqlDatabase &db, int first, int n) = 0;
    // Why the rows could not be read, at the set-up or by the last read(); "" when they
    // were. A report whose rows failed says so: empty rows would read as no data.
    virtual QString failure() const { return {}; }
};
