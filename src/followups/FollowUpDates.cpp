#include "FollowUpDates.h"

#include "core/Seams.h"
#include "core/SharedHelpers.h"

#include <QLocale>
#include <QStringList>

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

namespace
{
    QStringList datePatterns()
    {
        QStringList p;
        QString shortPattern = ShortDatePattern();
        // The shown form always has a four-digit year; accept it and the user's own form.
        QString four = shortPattern;
        if (!four.contains(QLatin1String("yyyy")))
            ReplaceText(four, QStringLiteral("yy"), QStringLiteral("yyyy"));
        p << four << shortPattern << QStringLiteral("yyyy-M-d") << QStringLiteral("yyyy/M/d")
          << QStringLiteral("yyyy.M.d") << QStringLiteral("yyyyMMdd");
        p.removeDuplicates();
        return p;
    }

    const QStringList &timePatterns()
    {
        static const QStringList t { QStringLiteral("H:m:s"), QStringLiteral("H:m") };
        return t;
    }
}

std::optional<QDateTime> parse(const QString &text)
{
    const QString t = text.simplified();
    if (t.isEmpty())
        return std::nullopt;
    const QLocale c = QLocale::c();
    const QLocale user = QLocale();
    // A date form may hold blanks itself ("14 Dec 2026"), so try each split into date and time.
    const QStringList words = t.split(QLatin1Char(' '));
    for (int n = words.size(); n >= 1; --n) {
        const QString datePart = words.mid(0, n).join(QLatin1Char(' '));
        const QString timePart = words.mid(n).join(QLatin1Char(' '));
        for (const QString &dp : datePatterns()) {
            QDate d = c.toDate(datePart, dp);
            if (!d.isValid())
                d = user.toDate(datePart, dp);
            if (!d.isValid())
                continue;
            if (!dp.contains(QLatin1String("yyyy")) && d.year() < 2000) // a two-digit year means this century
                d = d.addYears(100);
            if (timePart.isEmpty())
                return QDateTime(d, QTime(0, 0));
            for (const QString &tp : timePatterns()) {
                const QTime tm = c.toTime(timePart, tp);
                if (tm.isValid())
                    return QDateTime(d, tm);
            }
        }
    }
    return std::nullopt;
}

QString stored(const QDateTime &moment)
{
    return isoMoment(moment);
}

QString fromStored(const QString &s)
{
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
    return typed;
}
}
