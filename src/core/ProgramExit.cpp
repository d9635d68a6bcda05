#include "ProgramExit.h"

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

void endNow()
{
    if (handler()) {
        handler()();
        return;
    }
    // Leaving the event loop ends main(); the windows are destroyed without their close steps.
    QCoreApplication::exit(0);
}

void setHandler(std::function<void()> h)
{
    handler() = std::move(h);
}
}
