#include "AnalysisRange.h"

#include "core/OrderPurge.h"
#include "core/SharedHelpers.h"

#include <QDateTime>

Result<AnalysisRange> AnalysisRange::read(const QString &startText, const QString &endText)
{
    AnalysisRange range;
    if (!startText.trimmed().isEmpty()) {
        range.from = OrderPurge::parseDay(startText);
        if (!range.from)
            return Result<AnalysisRange>::failure(badStartMessage());
    }
    if (!endText.trimmed().isEmpty()) {
        range.to = OrderPurge::parseDay(endText);
        if (!range.to)
            return Result<AnalysisRange>::failure(badEndMessage());
    }
    return range;
}

QString AnalysisRange::condition(const QString &column, QVariantList &values) const
{
    QStringList terms;
    if (from) {
        terms << column + QStringLiteral(" >= ?");
        values << isoDate(*from);
    }
    if (to) {
        // The whole last day, and midnight at its end, count.
        terms << column + QStringLiteral(" <= ?");
        values << isoMoment(QDateTime(to->addDays(1), QTime(0, 0)));
    }
    return terms.join(QStringLiteral(" and "));
}

QDateTime storedMoment(const QVariant &value)
{
    // Read as a plain clock reading (UTC), so no local daylight-saving gap can lose one.
    QString text = value.toString().trimmed();
    text.replace(QLatin1Char('T'), QLatin1Char(' '));
    const QDate day = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return {};
    if (text.size() == 10)
        return QDateTime(day, QTime(0, 0), Qt::UTC);
    if (text.at(10) != QLatin1Char(' '))
        return {};
    const QString clock = text.mid(11);
    QTime time = QTime::fromString(clock, QStringLiteral("HH:mm:ss"));
    if (!time.isValid())
        time = QTime::fromString(clock, QStringLiteral("HH:mm"));
    if (!time.isValid())
        return {};
    return QDateTime(day, time, Qt::UTC);
}
