#pragma once
// The sales trend analysis: the sales of a date range grouped by year, month or order
// moment, over all orders or over the order lines of one dish, in date order.

#include "AnalysisRange.h"
#include "AnalysisResult.h"

#include <QSqlDatabase>
#include <optional>

namespace SalesTrend
{
enum class Grouping { Year, Month, Day };

// `dish` empty: over all orders; otherwise over the lines of that dish (an empty name
// matches nothing). A database that cannot be read, or a read that stops part way, gives
// the reason as the operator reads it, never a part taken for the whole.
Result<AnalysisResult> analyse(const QSqlDatabase &db, Grouping grouping, const AnalysisRange &range,
    const std::optional<QString> &dish = std::nullopt);

// The key a stored order moment is grouped under: "2012", "2012-9", or the short date
// followed by the time of day unless it is midnight.
QString groupKey(Grouping grouping, const QVariant &salesdate);
}
