#include "SqliteImportSource.h"

#include "core/Database.h"
#include "core/DatabaseFileReader.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

namespace
{

// Bytes 18 and 19 of the header are 2 in a file that uses a write-ahead log.
// Read through SQLite's file layer: the file may be one this program has open.
bool walHeader(const QString &path)
{
    DatabaseFileReader f(path);
    const QByteArray head = f.read(0, 20);
    return head.size() == 20 && head.at(18) == 2 && head.at(19) == 2;
}

QString quoted(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

class SqliteCursor : public ImportCursor
{
public:
    SqliteCursor(QSqlQuery query, QStringList columns, qint64 rowCount)
        : m_query(std::move(query))
        , m_columns(std::move(columns))
        , m_rowCount(rowCount)
    {
    }
    QStringList columns() const override { return m_columns; }
    qint64 rowCount() const override { return m_rowCount; }
    bool next() override
    {
        if (m_query.next())
            return true;
        if (m_query.lastError().isValid())
            m_error = m_query.lastError().text();
        m_query.finish();
        return false;
    }
    QVariant value(int column) const override
    {
        const QVariant v = m_query.value(column);
        if (v.isNull())
            return {};
        switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
            return v.toLongLong();
        case QMetaType::Double:
            return v.toDouble();
        case QMetaType::QByteArray:
            return {};
        default:
            return v.toString();
        }
    }
    bool readable(int column) const override
    {
        const QVariant v = m_query.value(column);
        return v.isNull() || v.typeId() != QMetaType::QByteArray;
    }
    QString error() const override { return m_error; }

private:
    QSqlQuery m_query;
    QStringList m_columns;
    qint64 m_rowCount;
    QString m_error;
};

}

namespace
{
// The driver's own words, as the import tells a source it cannot read.
QString driverText(const DbError &e)
{
    return e.detail().isEmpty() ? e.message() : e.detail();
}
}

SqliteImportSource::SqliteImportSource(const QString &path)
{
    m_connection = Db::privateConnectionName(QStringLiteral("import-source"));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    const QString file = QFileInfo(path).absoluteFilePath();
    // A file written with a write-ahead log (a standalone home's) but copied without its
    // log is complete in itself and nobody writes it: read as immutable, no log or index
    // file is made beside it. Any other file is read with the ordinary locks, so that a
    // file another program is writing is read consistently.
    if (walHeader(file) && !QFileInfo::exists(file + QStringLiteral("-wal"))) {
        db.setDatabaseName(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + QStringLiteral("?immutable=1"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    } else {
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
    }
    if (!db.open()) {
        m_error = db.lastError().text();
        return;
    }
    // Ordinary tables only: table_list tells them from views, virtual tables and the
    // shadow tables behind a full-text index; sqlite_ names are the engine's own, and
    // the phone-ending index and its position table are this program's, rebuilt from the
    // customers.
    try {
        QSqlQuery q = Db::run(db,
            QStringLiteral("select m.name from sqlite_master m join pragma_table_list t "
                           "on t.schema = 'main' and t.name = m.name "
                           "where m.type = 'table' and t.type = 'table' "
                           "and m.name not like 'sqlite\\_%' escape '\\' "
                           "and m.name not in ('company_phone_suffix', 'text_positions') order by m.rowid"));
        while (q.next())
            m_tables.append(q.value(0).toString());
        Db::checkRead(q);
    } catch (const DbError &e) {
        m_tables.clear();
        m_error = driverText(e);
        return;
    }
    m_open = true;
}

SqliteImportSource::~SqliteImportSource()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

std::optional<QStringList> SqliteImportSource::columns(const QString &table)
{
    if (!m_tables.contains(table))
        return std::nullopt;
    QStringList out;
    try {
        QSqlQuery q = Db::run(QSqlDatabase::database(m_connection, false),
            QStringLiteral("select name from pragma_table_info(?)"), { table });
        while (q.next())
            out.append(q.value(0).toString());
        Db::checkRead(q);
    } catch (const DbError &e) {
        m_error = driverText(e);
        return std::nullopt;
    }
    if (out.isEmpty()) {
        m_error = unreadableTableMessage(table);
        return std::nullopt;
    }
    return out;
}

std::unique_ptr<ImportCursor> SqliteImportSource::rows(const QString &table)
{
    const auto names = columns(table);
    if (!names)
        return nullptr;
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    qint64 count = -1;
    try {
        count = Db::scalar(db, QStringLiteral("select count(*) from ") + quoted(table), {}, -1).toLongLong();
    } catch (const DbError &) {
        count = -1; // the progress then shows no share; the rows themselves tell the failure
    }
    QStringList selected;
    for (const QString &n : *names)
        selected.append(quoted(n));
    try {
        QSqlQuery q
            = Db::run(db, QStringLiteral("select %1 from %2").arg(selected.join(QLatin1Char(',')), quoted(table)));
        return std::make_unique<SqliteCursor>(std::move(q), *names, count);
    } catch (const DbError &e) {
        m_error = driverText(e);
        return nullptr;
    }
}
