#pragma once
// A client of the subclassing engine: it receives chosen events of a window and says, per
// event, whether the window's own handling runs before it, after it or not at all.

#include <QtGlobal>

class QEvent;
class QObject;

enum EMsgResponse : qint32 {
    MsgConsume = 0, // the engine does not call the window's own handling
    MsgCallAfter = 1, // read from the last client: own handling after all clients, its result returned
    MsgCallBefore = 2, // read from the first client: own handling before any client, its result dropped
};

class ISubclass
{
public:
    virtual ~ISubclass() = default;

    // Get/set how you will respond to a message.  Raised whenever a message is encountered.
    // Call the CurrentMessage property to determine what message you are currently responding to.
    virtual EMsgResponse MsgResponse() = 0;
    virtual void setMsgResponse(EMsgResponse) { }

    // Raised whenever a message you have subclassed is sent. The message number is the
    // event's type.
    virtual qint32 WindowProc(QObject *hwnd, QEvent *event)
    {
        Q_UNUSED(hwnd);
        Q_UNUSED(event);
        return 0;
    }
};
