/*
 * Reads, adds and changes the rows of sys_user, and decides who may do so and which row may not be
 * deleted. One list of column names drives the select, the insert and the update, so the three
 * cover the same flags. Adding and changing first check the right to manage, then the input, then
 * whether the name is free, and write with a single statement at the end. Database errors do not
 * leave these methods as exceptions: reading turns them into a failed result, writing into a
 * message for the operator.
 */
#include "OperatorAdmin.h"

#include "core/Database.h"
#include "core/PasswordHash.h"
#include "core/Rights.h"

#include <QSqlQuery>

namespace
{
// Critical and not ok, used for a missing right, a name already taken and failed work; plain input
// mistakes go through notice() instead.
OperatorAdmin::Outcome refusal(const QString &text)
{
    return { false, text, true };
}
OperatorAdmin::Outcome notice(const QString &text, bool ok = false)
{
    return { ok, text, false };
}

// A key absent from the map is written as "0", so a caller of change() has to pass each flag that
// is to stay set.
QString flagText(const OperatorAdmin::Rights &rights, const QString &key)
{
    return rights.flags.value(key, false) ? QStringLiteral("1") : QStringLiteral("0");
}

// Only "2" and "3" pass through; "", "4" or " 2" are all stored as "1".
QString scopeText(const QString &uright)
{
    return (uright == QLatin1String("2") || uright == QLatin1String("3")) ? uright : QStringLiteral("1");
}

// Another operator (letter case ignored, as names are unique that way) already has the name.
bool nameTaken(const QSqlDatabase &db, const QString &name, qint64 exceptId)
{
    return Db::scalar(db, QStringLiteral("select count(*) from sys_user where user_name = ? and User_id <> ?"),
               { name, exceptId }, 0)
               .toInt()
        > 0;
}
}

// These keys are the column names themselves and go into the SQL text unbound, as placeholders
// cannot stand for names. They must stay fixed literals, never input.
const QStringList &OperatorAdmin::flagKeys()
{
    static const QStringList keys { QStringLiteral("e_cust"), QStringLiteral("e_acti"), QStringLiteral("e_chan"),
        QStringLiteral("e_sals"), QStringLiteral("e_serv"), QStringLiteral("d_cust"), QStringLiteral("d_acti"),
        QStringLiteral("d_chan"), QStringLiteral("d_sals"), QStringLiteral("d_serv"), QStringLiteral("b_rept"),
        QStringLiteral("b_work") };
    return keys;
}

bool OperatorAdmin::mayManage(const Operator &op)
{
    return op.may(QStringLiteral("per"));
}

QString OperatorAdmin::listSql()
{
    return QStringLiteral("select User_id,User_name from sys_user order by User_id");
}

// The field names have to match the columns that listSql() selects.
const QList<GridColumn> &OperatorAdmin::listColumns()
{
    static const QList<GridColumn> columns { { QStringLiteral("id"), QStringLiteral("User_id"), 0 },
        { QStringLiteral("用户名称"), QStringLiteral("User_name"), 1500 } };
    return columns;
}

Result<std::optional<OperatorAdmin::Shown>> OperatorAdmin::fetch(const QSqlDatabase &db, qint64 userId)
{
    using Read = Result<std::optional<Shown>>;
    try {
        QSqlQuery q = Db::run(db,
            QStringLiteral("select user_name, Uright, %1 from sys_user where User_id = ?")
                .arg(flagKeys().join(QStringLiteral(", "))),
            { userId });
        if (!q.next()) {
            Db::checkRead(q); // a step that failed is no missing row
            return Read(std::nullopt);
        }
        Shown s;
        s.name = q.value(0).toString();
        s.uright = q.value(1).toString();
        // Name and Uright take positions 0 and 1, so flag i is at 2 + i: e_cust at 2, b_work at
        // 13.
        for (int i = 0; i < flagKeys().size(); ++i) {
            bool isNumber = false;
            const int n = q.value(2 + i).toString().trimmed().toInt(&isNumber);
            std::optional<bool> flag;
            // " 1 " reads as ticked and "0" as not ticked; NULL, "" or "2" leaves the flag without
            // a value.
            if (isNumber && (n == 0 || n == 1))
                flag = n == 1;
            s.flags.insert(flagKeys().at(i), flag);
        }
        return Read(s);
    } catch (const DbError &e) {
        return Read::failure(e.message());
    }
}

OperatorAdmin::Outcome OperatorAdmin::add(const QSqlDatabase &db, const Operator &op, const QString &typedName,
    const QString &typedPassword, const Rights &rights)
{
    if (!mayManage(op))
        return refusal(noRightMessage());
    const QString name = typedName.trimmed();
    if (name.isEmpty())
        return notice(emptyNameMessage());
    try {
        // There is no row of its own to leave out yet, so 0 is passed as the id.
        if (nameTaken(db, name, 0))
            return refusal(duplicateNameMessage());
        const QString hashed = PasswordHash::hash(typedPassword.trimmed());
        // An empty hash must not be stored as the password, so the insert is not reached.
        if (hashed.isEmpty())
            return refusal(addFailedMessage());
        QStringList columns { QStringLiteral("user_name"), QStringLiteral("user_pwd") };
        QVariantList values { name, hashed };
        for (const QString &key : flagKeys()) {
            columns.append(key);
            values.append(flagText(rights, key));
        }
        columns.append(QStringLiteral("Uright"));
        values.append(scopeText(rights.uright));
        // One mark per column: name, password, twelve flags and Uright make 15, matching the 15
        // bound values in the same order.
        const QString marks = QStringList(columns.size(), QStringLiteral("?")).join(u',');
        Db::exec(db, QStringLiteral("insert into sys_user (%1) values (%2)").arg(columns.join(u','), marks), values);
    } catch (const DbError &e) {
        return refusal(addFailedMessage() + QLatin1Char('\n') + e.message());
    }
    return notice(addedMessage(), true);
}

OperatorAdmin::Outcome OperatorAdmin::change(
    const QSqlDatabase &db, const Operator &op, const OpenedRow &shown, const QString &typedName, const Rights &rights)
{
    if (!mayManage(op))
        return refusal(noRightMessage());
    // Checked before any write because the update replaces all twelve flags and the scope, not
    // just those that differ.
    if (!shown.wasRead())
        return refusal(shown.refusal());
    const QString name = typedName.trimmed();
    if (name.isEmpty())
        return notice(selectFirstMessage());
    try {
        // Found by the name as typed, not by the grid's row.
        const QVariant id = Db::scalar(db,
            QStringLiteral("select User_id from sys_user where user_name = ? order by User_id limit 1"), { typedName });
        if (id.isNull())
            return notice(unknownNameMessage());
        // The operator's own id is left out, otherwise keeping the name would count as a
        // duplicate.
        if (nameTaken(db, name, id.toLongLong()))
            return refusal(duplicateNameMessage());
        QStringList sets { QStringLiteral("user_name = ?") };
        QVariantList values { name };
        for (const QString &key : flagKeys()) {
            sets.append(key + QStringLiteral(" = ?"));
            values.append(flagText(rights, key));
        }
        sets.append(QStringLiteral("Uright = ?"));
        values.append(scopeText(rights.uright));
        // The id comes last, for the mark in the where clause after the 14 assignments.
        values.append(id);
        Db::exec(db, QStringLiteral("update sys_user set %1 where User_id = ?").arg(sets.join(u',')), values);
    } catch (const DbError &e) {
        return refusal(changeFailedMessage() + QLatin1Char('\n') + e.message());
    }
    return notice(changedMessage(), true);
}

// The row must include the permission column, which listSql() does not select: QSqlRecord gives an
// invalid value for an absent field, and that does not equal "1".
QString OperatorAdmin::deleteRefusal(const Operator &op, const QSqlRecord &row)
{
    if (!mayManage(op))
        return noRightMessage();
    if (row.value(QStringLiteral("permission")).toString() == QLatin1String("1"))
        return adminDeleteMessage();
    return {};
}
