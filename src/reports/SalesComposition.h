#pragma once
// The sales composition analysis: the sales of a date range summed by dish over the
// order lines, or by customer over the orders. One group per distinct key, in key order.

#include "AnalysisRange.h"
#include "AnalysisResult.h"

#include <QSqlDatabase>

namespace SalesComposition
{
enum class Mode { ByDish, ByCustomer };

// A database that cannot be read, or a read that stops part way, gives the reason as the
// operator reads it, never a part taken for the whole.
Result<AnalysisResult> analyse(const QSqlDatabase &db, Mode mode, const AnalysisRange &range);
}
