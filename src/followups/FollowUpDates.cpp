/*
 * Converts follow-up moments between the text shown to the operator and the text stored.
 */
#include "FollowUpDates.h"

#include "core/Seams.h"
#include "core/SharedHelpers.h"

namespace FollowUpDates
{

QString shown(const QDateTime &moment)
{
    return FormatShortDate(moment.date()) + QLatin1Char(' ') + moment.time().toString(QStringLiteral("HH:mm:ss"));
}

QString nowShown()
{
    return shown(appClock().now());
}

std::optional<QDateTime> parse(const QString &text)
{
    return readUserDateTime(text);
}

QString stored(const QDateTime &moment)
{
    return isoMoment(moment);
}

QString fromStored(const QString &s)
{
    // The full pattern fails on "2008-05-06", which the date-only pattern then takes and shows
    // with 00:00:00.
    const QDateTime iso = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (iso.isValid())
        return shown(iso);
    const QDate d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
    if (d.isValid())
        return shown(QDateTime(d, QTime(0, 0)));
    return s;
}

QString storedFreeText(const QString &typed)
{
    if (const auto m = parse(typed))
        return stored(*m);
    // Text that is no date is kept as typed; fromStored() likewise returns what it cannot read
    // unchanged.
    return typed;
}
}
