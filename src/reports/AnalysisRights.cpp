/*
 * Lets only operators holding the b_rept right open the analyses, and hands out no connection but
 * an open one.
 */
#include "AnalysisRights.h"

#include "core/Database.h"

namespace AnalysisRights
{

Status mayOpen(const Operator &op)
{
    if (op.may(QStringLiteral("b_rept")))
        return {};
    return Status::failure(refusedMessage());
}

QSqlDatabase database()
{
    const QSqlDatabase db = Db::main();
    return db.isOpen() ? db : QSqlDatabase();
}

}
