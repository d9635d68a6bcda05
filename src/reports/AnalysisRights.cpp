#include "AnalysisRights.h"

#include "core/Database.h"
#include "core/Seams.h"

namespace AnalysisRights
{

bool mayOpen(const Operator &op)
{
    if (op.may(QStringLiteral("b_rept")))
        return true;
    prompts().critical(refusedMessage(), refusedTitle());
    return false;
}

QSqlDatabase database()
{
    const QSqlDatabase db = Db::main();
    return db.isOpen() ? db : QSqlDatabase();
}

}
