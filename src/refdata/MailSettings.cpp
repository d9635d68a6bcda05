/*
 * Reads and writes the mail account in the row of smtp with the lowest id. load tells three
 * outcomes apart: an account, no row, and a failed read. save takes the OpenedRow of that earlier
 * read and goes ahead only if the row was read. Both turn a DbError into a failed result.
 */
#include "MailSettings.h"

#include "core/Database.h"

namespace MailSettings
{

Result<std::optional<MailAccount>> load(const QSqlDatabase &db)
{
    using Read = Result<std::optional<MailAccount>>;
    try {
        QSqlQuery q
            = Db::run(db, QStringLiteral("select frommail, username, password, smtp from smtp order by id limit 1"));
        if (!q.next()) {
            Db::checkRead(q); // a step that failed is no missing row
            return Read(std::nullopt);
        }
        MailAccount a;
        a.frommail = q.value(0).toString();
        a.username = q.value(1).toString();
        a.password = q.value(2).toString();
        a.smtp = q.value(3).toString();
        return Read(a);
    } catch (const DbError &e) {
        return Read::failure(e.message());
    }
}

Status save(const QSqlDatabase &db, const OpenedRow &row, const MailAccount &a)
{
    if (!row.wasRead())
        return Status::failure(row.refusal());
    try {
        Db::Transaction tx(db);
        // Picks the row in the same order as load, so the row updated is the one load reads. A
        // null id means the table is empty, and a row is inserted instead.
        const QVariant id = Db::scalar(db, QStringLiteral("select id from smtp order by id limit 1"));
        if (id.isNull())
            Db::exec(db, QStringLiteral("insert into smtp(frommail, username, password, smtp) values(?, ?, ?, ?)"),
                { a.frommail, a.username, a.password, a.smtp });
        else
            Db::exec(db,
                QStringLiteral("update smtp set frommail = ?, username = ?, password = ?, smtp = ? where id = ?"),
                { a.frommail, a.username, a.password, a.smtp, id });
        tx.commit();
    } catch (const DbError &e) {
        return Status::failure(failedMessage() + QLatin1Char('\n') + e.message());
    }
    return {};
}
}
