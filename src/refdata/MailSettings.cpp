#include "MailSettings.h"

#include "core/Database.h"

namespace MailSettings
{

MailAccount load(const QSqlDatabase &db)
{
    MailAccount a;
    try {
        QSqlQuery q
            = Db::run(db, QStringLiteral("select frommail, username, password, smtp from smtp order by id limit 1"));
        if (q.next()) {
            a.frommail = q.value(0).toString();
            a.username = q.value(1).toString();
            a.password = q.value(2).toString();
            a.smtp = q.value(3).toString();
        }
    } catch (const DbError &e) {
        // Unreadable: the boxes open empty.
        qWarning("mail account not read: %s", qPrintable(e.message()));
        a = MailAccount();
    }
    return a;
}

Status save(const QSqlDatabase &db, const MailAccount &a)
{
    try {
        Db::Transaction tx(db);
        const QVariant id = Db::scalar(db, QStringLiteral("select id from smtp order by id limit 1"));
        if (id.isNull())
            Db::exec(db, QStringLiteral("insert into smtp(frommail, username, password, smtp) values(?, ?, ?, ?)"),
                { a.frommail, a.username, a.password, a.smtp });
        else
            Db::exec(db,
                QStringLiteral("update smtp set frommail = ?, username = ?, password = ?, smtp = ? where id = ?"),
                { a.frommail, a.username, a.password, a.smtp, id });
        tx.commit();
    } catch (const DbError &) {
        return Status::failure(failedMessage());
    }
    return {};
}
}
