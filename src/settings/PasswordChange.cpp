#include "PasswordChange.h"

#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "core/PasswordHash.h"
#include "settings/OperatorRename.h"

#include <QList>
#include <QPair>
#include <QSqlQuery>

namespace
{
PasswordChange::Outcome refusal(const QString &text)
{
    return { false, text, true, false, {}, false, {} };
}
}

const QList<QPair<QString, QString>> &PasswordChange::ownerColumns()
{
    static const QList<QPair<QString, QString>> owners {
        { QStringLiteral("company"), QStringLiteral("KH_CZZ") },
        { QStringLiteral("LXR"), QStringLiteral("LXR_CZZ") },
        { QStringLiteral("KH_ACT"), QStringLiteral("Action_CZZ") },
        { QStringLiteral("chance"), QStringLiteral("chance_CZZ") },
        { QStringLiteral("sales"), QStringLiteral("sal_CZZ") },
        { QStringLiteral("service"), QStringLiteral("service_CZZ") },
    };
    return owners;
}

PasswordChange::Outcome PasswordChange::change(const QSqlDatabase &db, const QString &loggedIn, const Request &request)
{
    Outcome done = begin(db, loggedIn, request);
    if (done.renamed)
        done = carryRecords(db, done);
    return done;
}

PasswordChange::Outcome PasswordChange::carryRecords(
    const QSqlDatabase &db, const Outcome &begun, OperatorRenameSteps steps, JobControl job)
{
    Outcome done = begun;
    const Status carried = OperatorRename::finishPending(db, steps, job);
    if (!carried) {
        qWarning("records not all carried to the new name: %s", qPrintable(carried.error()));
        done.text = unfinishedMessage();
        done.critical = true;
    }
    // Every list that shows an owner column, or is narrowed to an operator, follows. Run
    // beside the window, the notice reaches the lists on their own thread.
    if (done.renamed)
        ChangeNotices::tell(
            [from = done.oldName, to = done.newName](ChangeNotices &n) { emit n.operatorRenamed(from, to); });
    return done;
}

PasswordChange::Outcome PasswordChange::begin(const QSqlDatabase &db, const QString &loggedIn, const Request &request)
{
    const QString name = request.name.trimmed();
    const QString newName = request.newName.trimmed();
    if (name.isEmpty())
        return refusal(emptyNameMessage());
    if (request.repeatedPassword.trimmed() != request.newPassword.trimmed())
        return refusal(mismatchMessage());

    try {
        QSqlQuery q = Db::run(db,
            QStringLiteral(
                "select User_id, user_name, user_pwd from sys_user where user_name = ? order by User_id limit 1"),
            { name });
        if (!q.next())
            return refusal(unknownNameMessage());
        const qint64 id = q.value(0).toLongLong();
        const QString storedName = q.value(1).toString();
        const QString stored = q.value(2).toString(); // a missing password counts as an empty one
        q.finish();

        if (!PasswordHash::matches(stored, request.oldPassword.trimmed()))
            return { false, wrongPasswordMessage(), false, false, {}, false, {} };

        // Names are unique without regard to letter case: two operators under one name
        // would share each other's records.
        if (!newName.isEmpty()
            && Db::scalar(db, QStringLiteral("select count(*) from sys_user where user_name = ? and User_id <> ?"),
                   { newName, id }, 0)
                    .toInt()
                > 0)
            return refusal(nameTakenMessage());

        const QString hashed = PasswordHash::hash(request.newPassword.trimmed());
        if (hashed.isEmpty())
            return refusal(failedMessage());

        // Letter case counts here: "bob" to "Bob" restamps the records too.
        const bool rename = !newName.isEmpty() && newName != name;
        {
            // The operator's row and the rename's record together: from here on the
            // rename is decided, and its records follow in batches (finished at the next
            // start if anything stops them).
            Db::Transaction tx(db);
            if (newName.isEmpty())
                Db::exec(db, QStringLiteral("update sys_user set user_pwd = ? where User_id = ?"), { hashed, id });
            else
                Db::exec(db, QStringLiteral("update sys_user set user_pwd = ?, user_name = ? where User_id = ?"),
                    { hashed, newName, id });
            if (rename)
                OperatorRename::record(db, name, newName);
            tx.commit();
        }

        // Only the operator who is logged in takes the new name; renaming someone else
        // must not hand that operator's records to this login.
        const bool self = rename && loggedIn.compare(storedName, Qt::CaseInsensitive) == 0;
        Outcome done { true, doneMessage(), false, rename, rename ? newName : QString(), self, {} };
        done.oldName = name;
        return done;
    } catch (const DbError &e) {
        return refusal(failedMessage() + QLatin1Char('\n') + e.message());
    }
}
