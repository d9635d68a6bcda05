/*
 * Deletes one record of a list together with the rows that depend on it. remove() looks up the
 * kind, checks the rights, reads the row, spares the reserved customer and then deletes inside one
 * transaction. The row is read first because its company_key or indexflag is what leads to the
 * dependent rows. A database error at either stage becomes a Failed outcome, and the change notice
 * goes out only after the commit, so its listeners find the record already gone.
 */
#include "RecordDelete.h"

#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "core/ListQuery.h"
#include "core/RecordKey.h"
#include "core/RecordLists.h"
#include "orders/StockRule.h"

#include <QSqlRecord>

namespace RecordDelete
{

namespace
{
    // The right a kind's delete needs, and the message shown when the operator lacks it.
    struct KindRule {
        QString right;
        QString refusal;
    };

    // The pointer leads into a static hash that is never changed after it is built, so it stays
    // valid. An unknown kind gives nullptr.
    const KindRule *ruleFor(const QString &kind)
    {
        static const QHash<QString, KindRule> rules {
            { ListKind::Cust, { QStringLiteral("d_cust"), QStringLiteral("您无权删除客户资料") } },
            { ListKind::Action, { QStringLiteral("d_acti"), QStringLiteral("您无权删除交往资料") } },
            { ListKind::Chance, { QStringLiteral("d_chan"), QStringLiteral("您无权删除报价资料") } },
            { ListKind::Sales, { QStringLiteral("d_sals"), QStringLiteral("您无权删除订购资料") } },
            { ListKind::Service, { QStringLiteral("d_serv"), QStringLiteral("您无权删除服务资料") } },
        };
        const auto it = rules.constFind(kind);
        return it == rules.constEnd() ? nullptr : &*it;
    }

    Outcome outcome(Outcome::Action action, const QString &message = {})
    {
        Outcome o;
        o.action = action;
        o.message = message;
        return o;
    }

    // A customer's records: every table that stores its key. The order lines give no
    // stock back here.
    void removeCustomer(const QSqlDatabase &db, qint64 id, const QString &key)
    {
        // An empty key would match every row stored without one: the customer goes alone.
        if (!key.trimmed().isEmpty())
            for (const char *table : { "LXR", "KH_ACT", "chance", "chanceMX", "sales", "SalesMX", "service" })
                Db::exec(db, QStringLiteral("delete from %1 where company_key = ?").arg(QLatin1String(table)), { key });
        // Goes by id, not by key, so exactly one customer row is removed even when its key is
        // empty.
        Db::exec(db, QStringLiteral("delete from company where id = ?"), { id });
    }

    // An order's lines give their quantities back to every dish of their exact name.
    void removeOrder(const QSqlDatabase &db, qint64 id, const QString &indexflag)
    {
        // An empty indexflag would match the lines of every order stored without one, so then only
        // the order row itself goes.
        if (!indexflag.trimmed().isEmpty()) {
            QSqlQuery lines = Db::run(db,
                QStringLiteral("select productname, num from SalesMX where indexflag = ? order by id"), { indexflag });
            // The lines are copied out and the query is finished before any stock changes, so no
            // read is open on this connection while it writes.
            QList<QPair<QString, QVariant>> taken;
            while (lines.next())
                taken.append({ lines.value(0).toString(), lines.value(1) });
            // next() returns false at the end and on an error alike. Without this check a broken
            // read would give back part of the stock and still delete all lines.
            Db::checkRead(lines);
            lines.finish();
            for (const auto &line : taken)
                StockRule::ReturnStockForLine(db, line.first, line.second);
            // Must follow the stock step, because the names and quantities come from these lines.
            Db::exec(db, QStringLiteral("delete from SalesMX where indexflag = ?"), { indexflag });
        }
        Db::exec(db, QStringLiteral("delete from sales where id = ?"), { id });
    }

    // The lines share the order's guard against an empty indexflag, but no stock is given back for
    // them.
    void removeRedemption(const QSqlDatabase &db, qint64 id, const QString &indexflag)
    {
        if (!indexflag.trimmed().isEmpty())
            Db::exec(db, QStringLiteral("delete from chanceMX where indexflag = ?"), { indexflag });
        Db::exec(db, QStringLiteral("delete from chance where id = ?"), { id });
    }
}

Outcome remove(const QSqlDatabase &db, const Operator &op, const QString &kind, const QVariant &id)
{
    const KindRule *rule = ruleFor(kind);
    const RecordLists::Kind *list = RecordLists::kind(kind);
    if (!rule || !list)
        return outcome(Outcome::Ignored);
    // Every delete starts from the customer-delete command, so it needs that right too.
    if (!op.may(QStringLiteral("d_cust")))
        return outcome(Outcome::Refused, ruleFor(ListKind::Cust)->refusal);
    // An operator with d_sals but without d_cust has already been refused above, with the customer
    // message.
    if (!op.may(rule->right))
        return outcome(Outcome::Refused, rule->refusal);

    const QString notFound = QStringLiteral("记录不存在,可能已经被删除");
    bool ok = false;
    // An empty or non-numeric id ends as NotFound before the database is asked.
    const qint64 rowId = id.toString().trimmed().toLongLong(&ok);
    if (!ok)
        return outcome(Outcome::NotFound, notFound);
    // The text promises that nothing changed. That holds for both callers: the first has only
    // read, and the second leaves its transaction uncommitted.
    const auto failed = [](const DbError &e) {
        return outcome(Outcome::Failed, QStringLiteral("删除失败，资料没有任何改动。\n%1").arg(e.message()));
    };
    QSqlRecord row;
    try {
        QSqlQuery q = Db::run(db, QStringLiteral("select * from %1 where id = ?").arg(list->table), { rowId });
        if (!q.next()) {
            // A read that ended on an error is no missing row.
            Db::checkRead(q);
            return outcome(Outcome::NotFound, notFound);
        }
        // The record is a copy, so the key and the indexflag remain readable after the query and
        // the row are gone.
        row = q.record();
    } catch (const DbError &e) {
        return failed(e);
    }

    const QString key = row.value(QStringLiteral("company_key")).toString();
    // Dine-in orders hang on this customer; without it they would vanish from every list.
    if (kind == ListKind::Cust && key == kDineInCustomer)
        return outcome(Outcome::Refused, QStringLiteral("堂吃是系统保留客户，不能删除"));

    try {
        // Declared inside the try block, so an exception destroys the uncommitted transaction
        // before the handler builds its answer.
        Db::Transaction tx(db);
        if (kind == ListKind::Cust)
            removeCustomer(db, rowId, key);
        else if (kind == ListKind::Sales)
            removeOrder(db, rowId, row.value(QStringLiteral("indexflag")).toString());
        else if (kind == ListKind::Chance)
            removeRedemption(db, rowId, row.value(QStringLiteral("indexflag")).toString());
        else
            Db::exec(db, QStringLiteral("delete from %1 where id = ?").arg(list->table), { rowId });
        tx.commit();
    } catch (const DbError &e) {
        return failed(e);
    }
    Outcome done = outcome(Outcome::Deleted);
    ChangeNotices &n = notices();
    if (kind == ListKind::Cust) {
        // Customers are announced by key, the other kinds by row id.
        emit n.customerDeleted(key);
    } else if (kind == ListKind::Sales) {
        emit n.orderDeleted(rowId);
    } else if (kind == ListKind::Action) {
        emit n.interactionDeleted(rowId);
    } else if (kind == ListKind::Chance) {
        emit n.redemptionDeleted(rowId);
    } else if (kind == ListKind::Service) {
        emit n.serviceDeleted(rowId);
    }
    return done;
}

}
