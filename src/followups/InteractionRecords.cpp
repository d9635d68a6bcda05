/*
 * Moves interactions between the form structure and KH_ACT. Both writes run the same field checks,
 * then one statement inside a transaction, and send a change notice only after the commit. Reading
 * goes the other way and fills a form that an edit can hand back for saving. A DbError is caught
 * here and turned into a message, so callers learn of it from the returned value.
 */
#include "InteractionRecords.h"

#include "FollowUpDates.h"
#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "core/RecordLists.h"
#include "core/Rights.h"

namespace InteractionRecords
{

namespace
{
    // load compares the stored text with "1", so a change to these two texts has to be made there
    // as well.
    QString flag(bool on)
    {
        return on ? QStringLiteral("1") : QStringLiteral("0");
    }

    // The checks both windows share; "" when they pass. `alert` gets the stored due time.
    QString check(const InteractionForm &f, bool requireKey, QVariant &alert)
    {
        if (f.title.trimmed().isEmpty())
            return QStringLiteral("交往主题不能为空");
        if (f.customerName.trimmed().isEmpty())
            return QStringLiteral("客户名称不能为空");
        // An edit passes false for requireKey, so a record without a customer key can still be
        // saved; a new one cannot.
        if (requireKey && f.customerKey.isEmpty())
            return QStringLiteral("公司名不存在");
        // Cleared first, so that with the reminder off a null is bound: an edit then also drops
        // the due time stored earlier.
        alert = QVariant();
        if (f.remind) {
            const auto due = FollowUpDates::parse(f.alertTime);
            // Unlike the begin and end times, which are kept as typed when they are no date, an
            // unreadable due time stops the save.
            if (!due)
                return QStringLiteral("提醒时间非法");
            alert = FollowUpDates::stored(*due);
        }
        return {};
    }
}

FollowUpOutcome addNew(const QSqlDatabase &db, const Operator &op, const InteractionForm &f)
{
    QVariant alert;
    // The form is checked before the transaction opens, so a refused one sends no statement.
    if (const QString refused = check(f, true, alert); !refused.isEmpty())
        return FollowUpOutcome::refused(refused);
    qint64 id = 0;
    try {
        Db::Transaction tx(db);
        // Values are bound by position, sixteen in the order of the column list. A new column
        // needs its placeholder and its value at the same place.
        const QSqlQuery q = Db::run(db,
            QStringLiteral("insert into KH_ACT (company_key, ActionTitle, Action_Connect, ActionType, BeginTime,"
                           " EndTime, action_Class, alert, alerttime, field1, field2, field3, field4,"
                           " Action_Discription, public, Action_CZZ) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            { f.customerKey, f.title, f.contact, f.kind, FollowUpDates::storedFreeText(f.beginTime),
                FollowUpDates::storedFreeText(f.endTime), f.priority, flag(f.remind), alert, f.field1, f.field2,
                f.field3, f.field4, f.details, flag(f.isPublic), op.name });
        id = q.lastInsertId().toLongLong();
        tx.commit();
    } catch (const DbError &e) {
        return FollowUpOutcome::refused(QString::fromUtf8(kFollowUpSaveFailed).arg(e.message()), PromptIcon::Critical);
    }
    // Sent after the commit, so a listener that reads the table again finds the new row.
    emit notices().interactionAdded(id);
    return FollowUpOutcome::done(QStringLiteral("交往已成功加入"), id);
}

// The first failing test decides the message: a row that was not read, then the missing right,
// then the fields. The id is taken from the row only once it is known to have been read.
FollowUpOutcome saveEdit(const QSqlDatabase &db, const Operator &op, const OpenedRow &row, const InteractionForm &f)
{
    if (!row.wasRead())
        return FollowUpOutcome::refused(row.refusal(), PromptIcon::Critical);
    const qint64 id = row.id();
    if (!op.may(QStringLiteral("e_acti")))
        return FollowUpOutcome::refused(
            QStringLiteral("您无权修改交往资料"), PromptIcon::Critical, QStringLiteral("修改资料"));
    QVariant alert;
    if (const QString refused = check(f, false, alert); !refused.isEmpty())
        return FollowUpOutcome::refused(refused);
    try {
        Db::Transaction tx(db);
        // field4 must stay out of this update: load fills the form's field4 from Action_CZZ, so
        // writing it back would replace the stored field4 with the owner.
        const QSqlQuery q = Db::run(db,
            QStringLiteral("update KH_ACT set company_key = ?, ActionTitle = ?, Action_Connect = ?, ActionType = ?,"
                           " BeginTime = ?, EndTime = ?, action_Class = ?, alert = ?, alerttime = ?, field1 = ?,"
                           " field2 = ?, field3 = ?, Action_Discription = ?, public = ? where id = ?"),
            { f.customerKey, f.title, f.contact, f.kind, FollowUpDates::storedFreeText(f.beginTime),
                FollowUpDates::storedFreeText(f.endTime), f.priority, flag(f.remind), alert, f.field1, f.field2,
                f.field3, f.details, flag(f.isPublic), id });
        // No row has the id any more. Returning here skips both the commit and the notice.
        if (q.numRowsAffected() < 1)
            return FollowUpOutcome::refused(QString::fromUtf8(kFollowUpRowGone));
        tx.commit();
    } catch (const DbError &e) {
        return FollowUpOutcome::refused(QString::fromUtf8(kFollowUpSaveFailed).arg(e.message()), PromptIcon::Critical);
    }
    emit notices().interactionChanged(id);
    return FollowUpOutcome::done(QStringLiteral("交往已成功修改"), id);
}

Result<std::optional<InteractionForm>> load(const QSqlDatabase &db, qint64 id)
{
    using Read = Result<std::optional<InteractionForm>>;
    try {
        // The subquery joins only the company with the lowest id, so when ids 4 and 9 share a key
        // the interaction still gives one row, with the name from 4. The left join keeps an
        // interaction whose customer is missing; its key and name then load empty, and check
        // refuses a save until a name is filled in.
        QSqlQuery q = Db::run(db,
            QStringLiteral("select a.ActionTitle, a.Action_Connect, a.ActionType, a.BeginTime, a.EndTime,"
                           " a.action_Class, a.alert, a.alerttime, a.field1, a.field2, a.field3, a.Action_CZZ,"
                           " a.Action_Discription, a.public, c.company_key, c.company_name"
                           " from KH_ACT a left join company c on c.company_key = a.company_key"
                           " and c.id = (select min(id) from company where company_key = a.company_key)"
                           " where a.id = ?"),
            { id });
        if (!q.next()) {
            Db::checkRead(q); // a step that failed is no missing row
            return Read(std::nullopt);
        }
        // Columns are read by their position in the select list, so the numbers below must follow
        // any change to it. A null column reads as an empty text.
        auto s = [&](int i) { return q.value(i).toString(); };
        InteractionForm f;
        f.title = s(0);
        f.contact = s(1);
        f.kind = s(2);
        f.beginTime = FollowUpDates::fromStored(s(3));
        f.endTime = FollowUpDates::fromStored(s(4));
        f.priority = s(5);
        f.remind = s(6) == QLatin1String("1");
        // A due time left in a row whose reminder is off is not shown.
        f.alertTime = f.remind ? FollowUpDates::fromStored(s(7)) : QString();
        f.field1 = s(8);
        f.field2 = s(9);
        f.field3 = s(10);
        f.field4 = s(11);
        f.details = s(12);
        f.isPublic = s(13) == QLatin1String("1");
        f.customerKey = s(14);
        f.customerName = s(15);
        return Read(f);
    } catch (const DbError &e) {
        return Read::failure(e.message());
    }
}

ListQuery listQuery(const Operator &op)
{
    return RecordLists::list(ListKind::Action, op);
}
}
