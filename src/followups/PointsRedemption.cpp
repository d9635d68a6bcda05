/*
 * Trades points from a customer's balance for a gift. The typed amount is turned into a whole
 * number and checked along with the other fields before the database is touched. The balance is
 * then read, reduced and written, and the redemption row is added, all before a single commit.
 * Listeners are told after that commit.
 */
#include "PointsRedemption.h"

#include "FollowUpDates.h"
#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "core/NumberText.h"
#include "core/SharedHelpers.h"
#include "customers/CustomerRecords.h"

#include <cmath>

namespace PointsRedemption
{

// A typed 2.5 asks for 2 points and 3.5 for 4. No number at all stays distinct from 0, because
// redeem refuses the first and lets the second through these checks.
std::optional<qint64> requestedPoints(const QString &typed)
{
    const std::optional<double> v = ReadNumber(typed);
    if (!v)
        return std::nullopt;
    const double r = std::nearbyint(*v); // halves to even
    // Limited before the cast, because converting a double beyond the range of qint64 is
    // undefined. A value of 1e20 becomes 1e15, which redeem refuses as more than 32767.
    if (r > 1e15 || r < -1e15)
        return qint64(r > 0 ? 1e15 : -1e15);
    return qint64(r);
}

FollowUpOutcome redeem(const QSqlDatabase &db, const Operator &op, const RedemptionForm &f)
{
    const QString short_ = QStringLiteral("客户积分不足，无法兑换");
    if (f.customerName.trimmed().isEmpty())
        return FollowUpOutcome::refused(QStringLiteral("客户不能为空"));
    if (f.gift.trimmed().isEmpty())
        return FollowUpOutcome::refused(QStringLiteral("兑换礼品不能为空"));
    const auto points = requestedPoints(f.points);
    if (!points)
        return FollowUpOutcome::refused(QStringLiteral("使用积分不能为空"));
    if (f.customerKey.isEmpty())
        return FollowUpOutcome::refused(QStringLiteral("客户没选定"));
    // A negative number would add points to the customer instead of using them.
    if (*points < 0)
        return FollowUpOutcome::refused(QStringLiteral("使用积分不能为负数"));
    if (*points > 32767)
        return FollowUpOutcome::refused(short_);
    qint64 id = 0;
    try {
        Db::Transaction tx(db);
        const std::optional<QSqlRecord> c
            = CustomerRecords::byKey(db, f.customerKey, { QStringLiteral("id"), QStringLiteral("company_income") });
        // An unknown customer key gets the same message as too few points.
        if (!c)
            return FollowUpOutcome::refused(short_);
        const qint64 customerId = c->value(0).toLongLong();
        bool numeric = false;
        const double available = c->value(1).toString().trimmed().toDouble(&numeric);
        // An empty or non-numeric balance clears numeric and is refused, even for a request of 0
        // points, instead of counting as 0.
        if (!numeric || available < double(*points))
            return FollowUpOutcome::refused(short_);
        const double left = available - double(*points);
        // A whole remainder is bound as an integer and a fractional one as a double: 100 less 30
        // stores 70, 100.5 less 30 stores 70.5. The update goes by the id just read, not by the
        // customer key, so it changes the row whose balance was tested.
        Db::exec(db, QStringLiteral("update company set company_income = ? where id = ?"),
            { left == std::floor(left) ? QVariant(qint64(left)) : QVariant(left), customerId });
        // A readable date is stored without its time; other text is stored as typed.
        const auto date = FollowUpDates::parse(f.date);
        const QSqlQuery q = Db::run(db,
            QStringLiteral("insert into chance (chance_title, company_key, Chance_No, createtime, description,"
                           " chance_GK, chance_CZZ) values (?,?,?,?,?,?,?)"),
            { f.gift, f.customerKey, f.points, date ? isoDate(date->date()) : f.date, f.remarks,
                f.isPublic ? QStringLiteral("1") : QStringLiteral("0"), op.name });
        id = q.lastInsertId().toLongLong();
        tx.commit();
    } catch (const DbError &e) {
        return FollowUpOutcome::refused(QString::fromUtf8(kFollowUpSaveFailed).arg(e.message()), PromptIcon::Critical);
    }
    emit notices().redemptionAdded(id);
    return FollowUpOutcome::done(QStringLiteral("兑换积分录入操作成功！"), id);
}
}
