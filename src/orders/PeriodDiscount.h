#pragma once
// The discount percent of the present time from the periods in programstate
// (fromtime, totime as "hh:mm", ZK the percent as text). A period matches when
// fromtime <= now <= totime to the minute; the last matching row (by id) wins; no
// match or an empty percent gives "100". A period that would cross midnight never matches.

#include "core/Result.h"

#include <QSqlDatabase>
#include <QString>
#include <QTime>

namespace PeriodDiscount
{
// A stored time of day ("11:00", "9:5", "11:00:00", "2026-12-14 11:00:00"); invalid when unreadable.
QTime readTime(const QString &text);
// The database's message when the periods cannot be read (all of them: a period read
// before the failure may not be the last that matches).
Result<QString> CurrentPeriodDiscount(const QSqlDatabase &db, const QTime &now);
// The percent an order window shows when the periods could not be read: no discount,
// which the operator may change by hand.
inline QString noDiscount()
{
    return QStringLiteral("100");
}
}
