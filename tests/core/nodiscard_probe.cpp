// Built by the tests build.dropped*FailsTheBuild, never into a program: each DROP_ define
// drops one kind of result unread, which must stop the build. Everything else here reads
// what it is given, so a failure comes from the dropped value alone.
#include "core/Database.h"
#include "core/JobRunner.h"
#include "core/Result.h"

Result<int> answer();
Status done();

bool probe(const QSqlDatabase &db)
{
#if defined(DROP_Result)
    answer();
#elif defined(DROP_Status)
    done();
#elif defined(DROP_Query)
    Db::run(db, QStringLiteral("select 1"));
#elif defined(DROP_Scalar)
    Db::scalar(db, QStringLiteral("select 1"));
#elif defined(DROP_Run)
    JobRunner runner;
    runner.run<int>(
        QString(), [](const QSqlDatabase &, JobControl &) { return Result<int>(1); }, [](JobEnd<int>) {});
#endif
    Db::exec(db, QStringLiteral("select 1")); // the helper for a statement whose rows are not read
    return answer().ok() && done().ok();
}
