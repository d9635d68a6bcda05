#include "ProgramExit.h"

#include "WorkThreads.h"

#include <QCoreApplication>

namespace ProgramExit
{
namespace
{
    std::function<void()> &handler()
    {
        static std::function<void()> h;
        return h;
    }
}

void endNow(int code)
{
    // No window closes, so none stops its work: every job, count and check stops here and
    // ends before the connections close.
    WorkThreads::endAll();
    if (handler()) {
        handler()();
        return;
    }
    // Leaving the event loop ends main(); the windows are destroyed without their close steps.
    QCoreApplication::exit(code);
}

void setHandler(std::function<void()> h)
{
    handler() = std::move(h);
}
}
