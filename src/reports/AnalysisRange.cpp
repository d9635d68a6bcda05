#include "AnalysisRange.h"

#include "core/SharedHelpers.h"
#include "orders/OrderPurge.h"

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

QString AnalysisRange::shown() const
{
    if (from && to)
        return FormatShortDate(*from) + QStringLiteral(" 至 ") + FormatShortDate(*to);
    if (from)
        return FormatShortDate(*from) + QStringLiteral(" 起");
    if (to)
        return FormatShortDate(*to) + QStringLiteral(" 及以前");
    return {};
}

QString AnalysisRange::noSalesText() const
{
    const QString range = shown();
    if (range.isEmpty())
        return QStringLiteral("没有销售记录");
    return QStringLiteral("所选时间范围（%1）内没有销售记录").arg(range);
}

QString AnalysisRange::dayCondition(QVariantList &values) const
{
    QStringList terms;
    if (from) {
        terms << QStringLiteral("day >= ?");
        values << isoDate(*from);
    }
    if (to) {
        // A stored text that is no moment is kept under itself; it sorts below the next
        // day's date exactly when it sorts below that day's first moment.
        terms << QStringLiteral("day < ?");
        values << isoDate(to->addDays(1));
    }
    return terms.join(QStringLiteral(" and "));
}

QString AnalysisRange::endCondition(const QString &column, QVariantList &values) const
{
    if (!to)
        return {};
    const QString within = condition(column, values);
    values << isoDate(to->addDays(1));
    return within + QStringLiteral(" and ") + column + QStringLiteral(" >= ?");
}

namespace
{
// Reads `count` digits at `at`; -1 when any is not a digit. A hand-written reader: the
// trend analysis reads every order's moment, and format-driven parsing costs far more.
int digits(QStringView text, qsizetype at, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[at + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}
}

QDateTime storedMoment(const QVariant &value)
{
    const QString text = value.toString().trimmed();
    const QStringView t(text);
    // yyyy-MM-dd, optionally followed by " HH:mm" or " HH:mm:ss" (or "T" in between).
    if (t.size() != 10 && t.size() != 16 && t.size() != 19)
        return {};
    if (t[4] != u'-' || t[7] != u'-')
        return {};
    const QDate day(digits(t, 0, 4), digits(t, 5, 2), digits(t, 8, 2));
    if (!day.isValid())
        return {};
    QTime time(0, 0);
    if (t.size() > 10) {
        if ((t[10] != u' ' && t[10] != u'T') || t[13] != u':' || (t.size() == 19 && t[16] != u':'))
            return {};
        time = QTime(digits(t, 11, 2), digits(t, 14, 2), t.size() == 19 ? digits(t, 17, 2) : 0);
        if (!time.isValid())
            return {};
    }
    // A plain clock reading (UTC), so no local daylight-saving gap can lose a moment.
    return QDateTime(day, time, Qt::UTC);
}
