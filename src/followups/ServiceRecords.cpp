/*
 * Moves service feedback between the form structure and the service table, and reads the dish
 * choices. New and edited records pass the same checks, which also turn the typed dates into
 * values to bind. The write then runs in a transaction, and the change notice follows the commit.
 * Reading a record rebuilds a form for the edit window. Database errors are caught here and come
 * back as messages in the returned value.
 */
#include "ServiceRecords.h"

#include "FollowUpDates.h"
#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "core/RecordLists.h"
#include "core/Rights.h"

namespace ServiceRecords
{

namespace
{
    QString flag(bool on)
    {
        return on ? QStringLiteral("1") : QStringLiteral("0");
    }

    // Filled by check and bound by both writes. A null means something different in each: addNew
    // stores it as an empty date, while saveEdit leaves the stored date alone.
    struct Dates {
        QVariant begin; // null: the box was blank
        QVariant end;
    };

    // The checks both windows share; "" when they pass.
    QString check(const ServiceForm &f, bool requireKey, Dates &dates)
    {
        if (f.title.trimmed().isEmpty())
            return QStringLiteral("服务主题不能为空");
        if (f.customerName.trimmed().isEmpty())
            return QStringLiteral("客户名不能为空");
        if (f.contact.trimmed().isEmpty())
            return QStringLiteral("联系人不能为空");
        if (f.kind.trimmed().isEmpty())
            return QStringLiteral("服务类型不能为空");
        // Only a new record must have a customer key; saveEdit passes false and can write a record
        // without one.
        if (requireKey && f.customerKey.isEmpty())
            return QStringLiteral("公司名不存在");
        // A box with only blanks counts as empty and leaves the value null. Anything else must
        // parse, so unlike an interaction's begin and end times, free text is refused.
        if (!f.beginTime.trimmed().isEmpty()) {
            const auto m = FollowUpDates::parse(f.beginTime);
            if (!m)
                return QStringLiteral("反馈时间非法");
            dates.begin = FollowUpDates::stored(*m);
        }
        if (!f.endTime.trimmed().isEmpty()) {
            const auto m = FollowUpDates::parse(f.endTime);
            if (!m)
                return QStringLiteral("服务结束时间非法");
            dates.end = FollowUpDates::stored(*m);
        }
        return {};
    }

    // Used by the catch blocks of both writes, so their failures read alike.
    FollowUpOutcome failed(const DbError &e)
    {
        return FollowUpOutcome::refused(QString::fromUtf8(kFollowUpSaveFailed).arg(e.message()), PromptIcon::Critical);
    }
}

FollowUpOutcome addNew(const QSqlDatabase &db, const Operator &op, const ServiceForm &f)
{
    Dates dates;
    // Checked before the transaction opens, so a refused form sends no statement.
    if (const QString refused = check(f, true, dates); !refused.isEmpty())
        return FollowUpOutcome::refused(refused);
    qint64 id = 0;
    try {
        Db::Transaction tx(db);
        // Fifteen values are bound by position in the order of the column list; note that the
        // contact stands between the two dates. The operator's name goes in last, as the owner.
        const QSqlQuery q = Db::run(db,
            QStringLiteral("insert into service (service_title, service_product, company_key, service_type,"
                           " service_Begintime, service_connect, service_endtime, description, service_end, field1,"
                           " field2, field3, field4, service_GK, service_CZZ) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            { f.title, f.product, f.customerKey, f.kind, dates.begin, f.contact, dates.end, f.details,
                f.finished ? Finished : Unfinished, f.field1, f.field2, f.field3, f.field4, flag(f.isPublic),
                op.name });
        id = q.lastInsertId().toLongLong();
        tx.commit();
    } catch (const DbError &e) {
        return failed(e);
    }
    // Sent once the commit has succeeded, so a listener that reads the table again finds the row.
    emit notices().serviceAdded(id);
    return FollowUpOutcome::done(QStringLiteral("服务反馈已成功加入"), id);
}

// The row must have been read before its id is used, and the right is tested before the fields, so
// an operator without it is told so whatever the form holds.
FollowUpOutcome saveEdit(const QSqlDatabase &db, const Operator &op, const OpenedRow &row, const ServiceForm &f)
{
    if (!row.wasRead())
        return FollowUpOutcome::refused(row.refusal(), PromptIcon::Critical);
    const qint64 id = row.id();
    if (!op.may(QStringLiteral("e_serv")))
        return FollowUpOutcome::refused(
            QStringLiteral("您无权修改服务资料"), PromptIcon::Critical, QStringLiteral("修改资料"));
    Dates dates;
    if (const QString refused = check(f, false, dates); !refused.isEmpty())
        return FollowUpOutcome::refused(refused);
    try {
        Db::Transaction tx(db);
        // A blank date box keeps the stored date.
        const QSqlQuery q = Db::run(db,
            QStringLiteral("update service set service_title = ?, service_product = ?, company_key = ?,"
                           " service_type = ?, service_Begintime = coalesce(?, service_Begintime),"
                           " service_connect = ?, service_endtime = coalesce(?, service_endtime), description = ?,"
                           " service_end = ?, field1 = ?, field2 = ?, field3 = ?, service_GK = ? where id = ?"),
            { f.title, f.product, f.customerKey, f.kind, dates.begin, f.contact, dates.end, f.details,
                f.finished ? Finished : Unfinished, f.field1, f.field2, f.field3, flag(f.isPublic), id });
        // The record is gone, for example deleted while the window was open. Returning before the
        // commit also skips the notice.
        if (q.numRowsAffected() < 1)
            return FollowUpOutcome::refused(QString::fromUtf8(kFollowUpRowGone));
        tx.commit();
    } catch (const DbError &e) {
        return failed(e);
    }
    emit notices().serviceChanged(id);
    return FollowUpOutcome::done(QStringLiteral("服务反馈已成功修改"), id);
}

// A failed read, a missing row and a loaded form are three separate results, so a caller must test
// the Result first and then the optional inside it.
Result<std::optional<ServiceForm>> load(const QSqlDatabase &db, qint64 id)
{
    using Read = Result<std::optional<ServiceForm>>;
    try {
        // The customer is joined through the lowest company id with that key, so ids 3 and 8
        // sharing a key give one row, not two. A record without a matching customer still loads,
        // with key and name empty; check then refuses a save until a name is entered.
        QSqlQuery q = Db::run(db,
            QStringLiteral("select s.service_title, s.service_connect, s.service_type, s.service_product,"
                           " s.service_Begintime, s.service_endtime, s.service_end, s.description, s.field1,"
                           " s.field2, s.field3, s.service_CZZ, s.service_GK, c.company_key, c.company_name"
                           " from service s left join company c on c.company_key = s.company_key"
                           " and c.id = (select min(id) from company where company_key = s.company_key)"
                           " where s.id = ?"),
            { id });
        if (!q.next()) {
            Db::checkRead(q); // a step that failed is no missing row
            return Read(std::nullopt);
        }
        // The numbers below are positions in the select list and must move with it. Null columns
        // read as empty texts.
        auto s = [&](int i) { return q.value(i).toString(); };
        ServiceForm f;
        f.title = s(0);
        f.contact = s(1);
        f.kind = s(2);
        f.product = s(3);
        f.beginTime = FollowUpDates::fromStored(s(4));
        // Only the exact text of Finished counts; null or other text loads as unfinished, and
        // saveEdit then writes Unfinished.
        f.finished = s(6) == Finished;
        // An unfinished record's stored end time is not shown (and so kept on save).
        f.endTime = f.finished ? FollowUpDates::fromStored(s(5)) : QString();
        f.details = s(7);
        f.field1 = s(8);
        f.field2 = s(9);
        f.field3 = s(10);
        // This is the owner from service_CZZ, not the field4 column, which is why saveEdit leaves
        // field4 out of its update.
        f.field4 = s(11);
        f.isPublic = s(12) == QLatin1String("1");
        f.customerKey = s(13);
        f.customerName = s(14);
        return Read(f);
    } catch (const DbError &e) {
        return Read::failure(e.message());
    }
}

// Passes the operator on, so the list is built for that operator's rights.
ListQuery listQuery(const Operator &op)
{
    return RecordLists::list(ListKind::Service, op);
}

// An empty catalogue gives an empty list as a success; a failure is returned only when the read
// breaks.
Result<QStringList> dishNames(const QSqlDatabase &db)
{
    QStringList names;
    try {
        QSqlQuery q = Db::run(db, QStringLiteral("select product from product order by id"));
        while (q.next())
            names << q.value(0).toString();
        // next() also returns false when a step fails, so the end of the loop alone does not prove
        // that the list is complete.
        Db::checkRead(q);
    } catch (const DbError &e) {
        return Result<QStringList>::failure(e.message()); // a part of the list is no list
    }
    return names;
}
}
