#include "SchemaUpgrade.h"

#include "Database.h"
#include "SchemaScript.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace SchemaUpgrade
{

bool hasSalesTotals(const QSqlDatabase &db)
{
    try {
        return Db::scalar(db,
                   QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = 'SalesDayDish'"))
                   .toInt()
            > 0;
    } catch (const DbError &) {
        return false;
    }
}

bool hasImportRuns(const QSqlDatabase &db)
{
    try {
        return Db::scalar(db,
                   QStringLiteral(
                       "select count(*) from sqlite_master where type = 'table' and name = 'import_run_rows'"))
                   .toInt()
            > 0;
    } catch (const DbError &) {
        return false;
    }
}

Status upgrade(const QSqlDatabase &db)
{
    const bool totals = hasSalesTotals(db);
    const bool runs = hasImportRuns(db);
    if (totals && runs)
        return {};
    try {
        Db::Transaction tx(db);
        // Another PC may have upgraded the file meanwhile.
        if (!hasSalesTotals(db))
            for (const QString &s : SchemaScript::statements(QStringLiteral(":/schema/salestotals.sql")))
                Db::exec(db, s);
        // Made "if not exists": a file may hold part of it.
        for (const QString &s : SchemaScript::statements(QStringLiteral(":/schema/importruns.sql")))
            Db::exec(db, s);
        tx.commit();
    } catch (const DbError &e) {
        return Status::failure(e.message());
    }
    return {};
}

namespace
{
    // Index texts compared without letter case and spacing: SQLite keeps the text as written.
    QString normalised(const QString &sql)
    {
        QString out;
        for (const QChar c : sql)
            if (!c.isSpace())
                out += c.toLower();
        return out;
    }
}

QStringList indexStatements(const QSqlDatabase &db, const QString &schemaResource)
{
    static const QRegularExpression index(QStringLiteral("^create\\s+(unique\\s+)?index\\s+(\\w+)\\s+on\\s+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (const QString &statement : SchemaScript::statements(schemaResource)) {
        const QRegularExpressionMatch m = index.match(statement);
        if (!m.hasMatch())
            continue;
        const QString name = m.captured(2);
        QSqlQuery q
            = Db::run(db, QStringLiteral("select sql from sqlite_master where type = 'index' and name = ?"), { name });
        const bool present = q.next();
        const QString stored = present ? q.value(0).toString() : QString();
        q.finish();
        // A table the file lacks is not made here: its indexes wait with it.
        if (!present
            && !Db::scalar(db, QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = ?"),
                { m.captured(3) }, 0)
                    .toBool())
            continue;
        if (present && normalised(stored) == normalised(statement))
            continue;
        if (present)
            out.append(QStringLiteral("drop index %1").arg(name));
        out.append(statement);
    }
    return out;
}

Status bringIndexesUpToDate(const QSqlDatabase &db, const QString &schemaResource)
{
    try {
        const QStringList statements = indexStatements(db, schemaResource);
        if (statements.isEmpty())
            return {};
        Db::exec(db, QStringLiteral("begin immediate"));
        try {
            for (const QString &s : statements)
                Db::exec(db, s);
            Db::exec(db, QStringLiteral("commit"));
        } catch (const DbError &) {
            QSqlQuery rollback(db);
            (void)rollback.exec(QStringLiteral("rollback")); // the first failure is the one told
            throw;
        }
    } catch (const DbError &e) {
        return Status::failure(e.message());
    }
    return {};
}

}
