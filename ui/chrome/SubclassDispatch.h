#pragma once
// The dispatch of one event to the clients of a subclassed window, over an abstract client
// list and an abstract "own handling" of the window, so the rules of order, before/after,
// consume and result can be exercised without windows.

#include "ISubclass.h"

// The window's handling as it was before the engine took the event (its own event()).
class PreviousHandler
{
public:
    virtual ~PreviousHandler() = default;
    virtual qint32 callPrevious(QObject *hwnd, QEvent *event) = 0;
};

// The clients of one message of one window, by position 1 … count. Positions are read
// afresh for every client, so a list shortened during the dispatch shows as nullptr.
class ClientList
{
public:
    virtual ~ClientList() = default;
    virtual int clientCount() const = 0;
    virtual ISubclass *clientAt(int position) const = 0;
};

class SubclassDispatch
{
public:
    // Offers the event to every client attached when the dispatch starts, in attachment order.
    static qint32 dispatch(const ClientList &clients, PreviousHandler &previous, QObject *hwnd, QEvent *event);

    // The message of the dispatch in progress (the innermost one while dispatches nest).
    static int CurrentMessage();
    // The own handling of the window of the dispatch in progress; 0 outside any dispatch.
    static qint32 CallOldWindowProc(QObject *hwnd, QEvent *event);
};
