#pragma once
// The date range of a sales analysis: from midnight at the start of the first day up to
// and including midnight at the end of the last day. Either end may be left open.
// An order without a date (none stored, an empty or an unreadable text) lies in no
// range with an end, as its comparison with a date fails; with both ends open every
// order counts.

#include "core/Result.h"

#include <QDate>
#include <QSqlDatabase>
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
    // day, so a moment stored without its time still counts from its midnight. It calls a
    // function of ours: prepare() the connection first.
    QString condition(const QString &column, QVariantList &values) const;
    // Makes the functions condition() calls known to the connection.
    static void prepare(const QSqlDatabase &db);
    // True when the range has an end (and so holds dated orders alone).
    bool bounded() const { return from || to; }

    // The range as the operator reads it: "2026/12/1 至 2026/12/14", "2026/12/1 起",
    // "2026/12/14 及以前", or "" when both ends are open.
    QString shown() const;
    // Said over a chart when the range holds no sales.
    QString noSalesText() const;
    // The range over the sales kept per day (`day`: the stored moment's date, or the
    // stored text where it is no moment, "" for none): every date from the first to the
    // last, and no text that is not a date. Together with endCondition() it selects what
    // condition() selects. "" when both ends are open.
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
