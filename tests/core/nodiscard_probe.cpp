// Compiled by the test core.droppedResultFailsTheBuild, never built into a program: each
// PROBE value drops one kind of result unread, which must stop the build; PROBE 0 reads
// them all and must compile, so that a failure is known to come from the dropped value.
#include "core/Database.h"
#include "core/Result.h"

Result<int> answer()
{
    return 42;
}

Status done()
{
    return {};
}

int probe(const QSqlDatabase &db)
{
#if PROBE == 1
    answer();
#elif PROBE == 2
    done();
#elif PROBE == 3
    Db::run(db, QStringLiteral("select 1"));
#elif PROBE == 4
    Db::scalar(db, QStringLiteral("select 1"));
#else
    Db::exec(db, QStringLiteral("select 1")); // the helper for a statement whose rows are not read
    return answer().ok() && done().ok() && Db::run(db, QStringLiteral("select 1")).isActive()
        && Db::scalar(db, QStringLiteral("select 1")).isValid();
#endif
    return 0;
}
