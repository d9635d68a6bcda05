#pragma once
// Order totals of a date range in one of six groupings (year, month, day, delivery
// person, dish, customer): one row per group with its amount and quantity, and the
// grand totals. Amounts are exact; quantities add up in 64 bits.
// The statistic gives the reason of a failed read as its result; the export's rows run
// inside a SpreadsheetExport, which turns a DbError they throw into its failure message.

#include "core/Result.h"
#include "orders/Money.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

enum class SalesStatistic { ByYear = 0, ByMonth, ByDay, ByDeliveryPerson, ByDish, ByCustomer };

struct SalesStatisticRow {
    QString key; // as the list shows it: "2008年", "2008-5月", the short date, a name
    Money amount;
    qint64 quantity = 0;
};

struct [[nodiscard]] SalesStatisticResult {
    QList<SalesStatisticRow> rows; // by year, month and day the newest group first
    Money grandAmount;
    qint64 grandQuantity = 0;
};

class SalesStatistics
{
public:
    explicit SalesStatistics(const QSqlDatabase &db);

    // The key column's header: "年份", "月份", "日期", "送水员", "品种", "客户".
    static QString keyHeader(SalesStatistic kind);
    // The option's caption: "按年统计" ... "按客户统计".
    static QString caption(SalesStatistic kind);
    // "开始日期非法" / "结束日期非法" for a date the picker does not hold, else "".
    static QString dateProblem(const std::optional<QDate> &from, const std::optional<QDate> &to);

    // The orders dated from midnight at the start of `from` up to and including midnight
    // at the end of `to`; or the reason, as the operator reads it, why they could not be
    // read (never a part of them).
    Result<SalesStatisticResult> run(SalesStatistic kind, const QDate &from, const QDate &to) const;
    // The rows of the export, one `sink` call each: by day the date text, amount,
    // quantity, sum of HT and amount received; by delivery person the same after the
    // person; by year and month what the list shows (key text, amount, quantity); by
    // dish and customer name, amount, quantity. Throws DbError.
    void exportRows(SalesStatistic kind, const QDate &from, const QDate &to,
        const std::function<bool(const QVariantList &)> &sink) const;

private:
    QSqlDatabase m_db;
};
