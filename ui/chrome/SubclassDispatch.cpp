#include "SubclassDispatch.h"

#include <QEvent>

namespace
{

// Dispatch values live per dispatch: a nested dispatch (a client sending an event to another
// subclassed window) puts the outer values back when it returns.
struct DispatchValues {
    int message = 0;
    PreviousHandler *previous = nullptr;
};
thread_local DispatchValues t_current;

class RestoreValues
{
public:
    RestoreValues()
        : m_saved(t_current)
    {
    }
    ~RestoreValues() { t_current = m_saved; }
    RestoreValues(const RestoreValues &) = delete;
    RestoreValues &operator=(const RestoreValues &) = delete;

private:
    DispatchValues m_saved;
};

} // namespace

qint32 SubclassDispatch::dispatch(const ClientList &clients, PreviousHandler &previous, QObject *hwnd, QEvent *event)
{
    const int n = clients.clientCount();
    if (n <= 0)
        return previous.callPrevious(hwnd, event);

    const int message = event ? int(event->type()) : 0;
    RestoreValues restore;
    qint32 result = 0;
    bool previousCalled = false;
    for (int i = 1; i <= n; ++i) {
        ISubclass *client = clients.clientAt(i);
        if (!client) {
            // The list was shortened during this dispatch: the window's own handling takes
            // the place of the client that moved down.
            result = previous.callPrevious(hwnd, event);
            continue;
        }
        t_current.message = message;
        t_current.previous = &previous;
        if (i == 1 && !previousCalled && client->MsgResponse() == MsgCallBefore) {
            previous.callPrevious(hwnd, event);
            previousCalled = true;
        }
        result = client->WindowProc(hwnd, event);
        // The client may have caused another dispatch; this one's values hold again.
        t_current.message = message;
        t_current.previous = &previous;
        if (i == n && !previousCalled && client->MsgResponse() == MsgCallAfter) {
            result = previous.callPrevious(hwnd, event);
            previousCalled = true;
        }
    }
    return result;
}

int SubclassDispatch::CurrentMessage()
{
    return t_current.message;
}

qint32 SubclassDispatch::CallOldWindowProc(QObject *hwnd, QEvent *event)
{
    if (!t_current.previous)
        return 0;
    return t_current.previous->callPrevious(hwnd, event);
}
