#pragma once
// The date range of a sales analysis: from midnight at the start of the first day up to
// and including midnight at the end of the last day. Either end may be left open.

#include "core/Result.h"

#include <QDate>
#include <QString>
#include <QVariantList>
#include <optional>

struct AnalysisRange {
    std::optional<QDate> from;
    std::optional<QDate> to;

    // Reads the two date boxes: empty text leaves that end open; text that is no date
    // gives the message the window shows (start checked first).
    static Result<AnalysisRange> read(const QString &startText, const QString &endText);

    // Condition on `column` (an ISO moment text) with its bound values; "" when both ends
    // are open. The from bound is the bare date, which sorts before every moment of that
    // day, so a moment stored without its time still counts from its midnight.
    QString condition(const QString &column, QVariantList &values) const;

    // The range as the operator reads it: "2026/12/1 至 2026/12/14", "2026/12/1 起",
    // "2026/12/14 及以前", or "" when both ends are open.
    QString shown() const;
    // Said over a chart when the range holds no sales.
    QString noSalesText() const;
    // The range over the sales kept per day (`day`: the stored moment's date, or the
    // stored text where it is no moment): every day from the first to the last. Together
    // with endCondition() it selects what condition() selects. "" when both ends are open.
    QString dayCondition(QVariantList &values) const;
    // What the kept days leave out: the moments of the day after the last one up to its
    // midnight, which the range includes. "" when the end is open (nothing left out).
    QString endCondition(const QString &column, QVariantList &values) const;

    static QString badStartMessage() { return QStringLiteral("请输入有效的开始时间格式"); }
    static QString badEndMessage() { return QStringLiteral("请输入有效的结束时间格式"); }
};

// The moment a stored `salesdate` names: "yyyy-MM-dd HH:mm:ss" or a bare date (its
// midnight); invalid when it is neither.
QDateTime storedMoment(const QVariant &value);
