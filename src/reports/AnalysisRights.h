#pragma once
// What both sales analysis windows need before they open or run.

#include "core/Result.h"
#include "core/Rights.h"

#include <QSqlDatabase>

namespace AnalysisRights
{
// Fails, with refusedMessage(), for an operator who may not see the analyses; the
// window shows it under refusedTitle().
Status mayOpen(const Operator &op);
// The database in use; an invalid connection when it cannot be opened, so the analysis
// comes out empty instead of failing.
QSqlDatabase database();

inline QString refusedMessage()
{
    return QStringLiteral("您无权查看报表");
}
inline QString refusedTitle()
{
    return QStringLiteral("资料");
}
}
