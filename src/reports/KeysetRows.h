#pragma once
// Report rows of one table in a fixed order, held as their keys. The rows are counted when
// the report is set up; the keys are read as far as the pages shown reach, each stretch
// after the last key read, so the first page of a large shop costs what its rows do. Each
// page then reads its own rows by key and finishes its statement, so no read stays open
// while the preview is on screen (an open read of a shared file would block every other
// station's saves). The connection is the reader's own, given with each read: the set-up
// and each page may be read by a job of their own.

#include "ReportRows.h"

#include <QSqlDatabase>

class KeysetRows : public ReportRows
{
public:
    // Every row of `table` ordered by `orderBy` ("select * from table order by ..."), keyed by
    // `keyColumn`, counted on `db`. Table, key and order come from code, never from user
    // text. When the query fails the report has no rows, and failure() says why.
    KeysetRows(const QSqlDatabase &db, const QString &table, const QString &keyColumn, const QString &orderBy);

    bool isValid() const { return m_valid; }
    int count() const override { return m_count; }
    QStringList fieldNames() const override { return m_fields; }
    QList<ReportRow> read(const QSqlDatabase &db, int first, int n) override;
    QString failure() const override { return m_setUpFailure.isEmpty() ? m_readFailure : m_setUpFailure; }
    // How many rows have been read from the database so far.
    qint64 rowsRead() const { return m_rowsRead; }
    // How many keys have been read so far.
    qint64 keysRead() const { return m_keys.size(); }

private:
    // Reads keys until `rows` are at hand (or the rows counted end); false, with the
    // failure kept, when a read of them failed.
    bool readKeys(const QSqlDatabase &db, int rows);

    QString m_table;
    QString m_key;
    QString m_orderBy;
    int m_count = 0;
    QList<QVariant> m_keys;
    QVariantList m_lastTerms; // the order's values of the last key read
    QStringList m_fields;
    bool m_valid = false;
    QString m_setUpFailure;
    QString m_readFailure; // of the last read()
    qint64 m_rowsRead = 0;
};
