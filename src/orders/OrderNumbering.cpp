#include "OrderNumbering.h"

#include "Money.h"
#include "OrderTransaction.h"

#include "core/Database.h"
#include "core/Seams.h"
#include "core/SharedHelpers.h"

namespace
{

const QString kNoCounter = QStringLiteral("订单计数器(JSQ)不存在，无法生成流水号");

qint64 wholeOrZero(const QVariant &v)
{
    const auto m = Money::fromVariant(v);
    return m ? m->toWholeHalfEven() : 0;
}

bool numberTaken(const QSqlDatabase &db, const QString &number)
{
    return Db::run(db, QStringLiteral("select 1 from sales where orderno = ? limit 1"), { number }).next();
}

}

OrderNumbering::OrderNumbering(const QSqlDatabase &db, const Clock &clock)
    : m_db(db)
    , m_clock(clock)
{
}

QString OrderNumbering::serialText(qint64 serial)
{
    return QString::number(serial).rightJustified(5, QLatin1Char('0'));
}

QString OrderNumbering::numberFor(const QString &prefix, const QDate &day, qint64 serial)
{
    return prefix + day.toString(QStringLiteral("yyMMdd")) + QLatin1Char('-') + serialText(serial);
}

QString OrderNumbering::resynchronised(const QString &shownNumber, qint64 serial)
{
    const QString fresh = serialText(serial);
    const QString shown = shownNumber.trimmed();
    if (fresh.size() > 5) {
        const int dash = shown.lastIndexOf(QLatin1Char('-'));
        if (dash >= 0)
            return shown.left(dash + 1) + fresh;
    }
    if (shown.size() < 5)
        return shown;
    if (shown.right(5) == fresh)
        return shown;
    return shown.chopped(5) + fresh;
}

Result<QString> OrderNumbering::prepare()
{
    try {
        const QDate today = m_clock.today();
        // The counter of this day is only read, as a window's open reads: under another PC's
        // lock the window tells so at once rather than wait to write. A new day is written.
        {
            QSqlQuery q = Db::run(m_db, QStringLiteral("select NoTitle, Today, LSH from JSQ order by id limit 1"));
            if (!q.next())
                return Result<QString>::failure(kNoCounter);
            if (q.value(1).toString() == isoDate(today))
                return numberFor(q.value(0).toString(), today, wholeOrZero(q.value(2)) + 1);
        }
        JoinOrBeginTransaction tx(m_db);
        QSqlQuery q = Db::run(m_db, QStringLiteral("select id, NoTitle, Today, LSH from JSQ order by id limit 1"));
        if (!q.next())
            return Result<QString>::failure(kNoCounter);
        const qint64 id = q.value(0).toLongLong();
        const QString prefix = q.value(1).toString();
        qint64 lsh = wholeOrZero(q.value(3));
        if (q.value(2).toString() != isoDate(today)) {
            Db::exec(m_db, QStringLiteral("update JSQ set Today = ?, LSH = 0 where id = ?"), { isoDate(today), id });
            lsh = 0;
        }
        q.finish();
        tx.commit();
        return numberFor(prefix, today, lsh + 1);
    } catch (const DbError &e) {
        return Result<QString>::failure(e.message());
    }
}

Result<TakenOrderNumber> OrderNumbering::take(const QString &shownNumber)
{
    try {
        JoinOrBeginTransaction tx(m_db);
        QSqlQuery q = Db::run(
            m_db, QStringLiteral("select id, LSH, isJiFen, JFDW, NoTitle, Today from JSQ order by id limit 1"));
        if (!q.next())
            return Result<TakenOrderNumber>::failure(kNoCounter);
        const qint64 id = q.value(0).toLongLong();
        TakenOrderNumber taken;
        qint64 lsh = wholeOrZero(q.value(1));
        taken.pointsOn = q.value(2).toString() == QLatin1String("1");
        taken.moneyPerPoint = wholeOrZero(q.value(3));
        const QString prefix = q.value(4).toString();
        const QString counterDay = q.value(5).toString();
        q.finish();

        // A window that could not read the counter when it opened (another PC held the
        // file) shows no number: the order is numbered here, as that window would have
        // shown it, so no order is stored without a number and no serial goes unused.
        QString shown = shownNumber;
        QString newDay; // the counter's day when this save starts a new one
        if (shown.trimmed().isEmpty()) {
            const QDate today = m_clock.today();
            if (counterDay != isoDate(today)) {
                newDay = isoDate(today);
                lsh = 0;
            }
            shown = numberFor(prefix, today, lsh + 1);
        }
        taken.serial = lsh + 1;
        taken.orderNumber = resynchronised(shown, taken.serial);
        // A number another PC or an earlier run already stored is passed over.
        while (numberTaken(m_db, taken.orderNumber)) {
            const QString next = resynchronised(shown, taken.serial + 1);
            if (next == taken.orderNumber)
                return Result<TakenOrderNumber>::failure(
                    QStringLiteral("流水号 %1 已被其他订单使用，请修改流水号后再保存").arg(taken.orderNumber));
            ++taken.serial;
            taken.orderNumber = next;
        }
        if (!newDay.isEmpty())
            Db::exec(
                m_db, QStringLiteral("update JSQ set LSH = ?, Today = ? where id = ?"), { taken.serial, newDay, id });
        else
            Db::exec(m_db, QStringLiteral("update JSQ set LSH = ? where id = ?"), { taken.serial, id });
        tx.commit();
        return taken;
    } catch (const DbError &e) {
        return Result<TakenOrderNumber>::failure(e.message());
    }
}
