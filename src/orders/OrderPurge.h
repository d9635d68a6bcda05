#pragma once
// Deleting old orders: every order header and every order line whose own date is not
// later than the chosen day (its midnight). Stock, balances, points and customers stay.

#include "core/Result.h"
#include "core/Rights.h"

#include <QSqlDatabase>

#include <QDate>
#include <QString>
#include <optional>

class OrderPurge
{
public:
    // The day the window offers: one calendar year before today (29 February gives 28 February).
    static QDate defaultDay(const QDate &today);
    // The date box's text: the user's short date with a four-digit year.
    static QString dayText(const QDate &day);
    // Reads the date box: the short date as shown, or an ISO date; nullopt when it is none.
    static std::optional<QDate> parseDay(const QString &text);

    struct Outcome {
        qint64 orders = 0;
        qint64 lines = 0;
    };
    // Headers and lines together in one transaction: all of them go, or none.
    // Refused for an operator who is not an administrator.
    static Result<Outcome> run(const QSqlDatabase &db, const Operator &op, const QDate &day);

    static QString title() { return QStringLiteral("数据维护"); }
    static QString questionMessage() { return QStringLiteral("清除将无法恢复，你真要清除数据吗？"); }
    static QString doneMessage() { return QStringLiteral("数据已成功清理"); }
    static QString badDateMessage() { return QStringLiteral("日期格式不正确，没有清除任何数据"); }
    static QString failedMessage() { return QStringLiteral("数据清理失败，没有清除任何数据"); }
    static QString noRightMessage() { return QStringLiteral("您无权清除历史数据"); }
};
