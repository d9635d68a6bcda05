#pragma once
// Ending the whole program at once: a second copy at its main window's creation, and
// the top-level quit command. No window's close step runs. Tests replace the handler.

#include <functional>

namespace ProgramExit
{
// Ends the program now: the work beside the windows stopped and ended first
// (WorkThreads::endAll), then by default it leaves the event loop with `code`; no window
// is closed.
void endNow(int code = 0);
// Replaces what endNow() does after the work has ended; an empty handler restores the
// default.
void setHandler(std::function<void()> handler);
}
