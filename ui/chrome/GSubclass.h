#pragma once
// The subclassing engine's operations as an object, for callers that prefer one to the
// free functions of MSubclass. Every member forwards unchanged.

#include "ISubclass.h"

class GSubclass
{
public:
    // Start subclassing for a particular message.
    void AttachMessage(ISubclass *client, QObject *hwnd, int iMsg);
    // Stop subclassing for a particular message.
    void DetachMessage(ISubclass *client, QObject *hwnd, int iMsg);
    // Returns the message currently being worked on.  Only valid in the MsgResponse and
    // WindowProc items of your implemented interface.
    int CurrentMessage() const;
    // Calls the window procedure for this handle which was installed before you added the subclass.
    qint32 CallOldWindowProc(QObject *hwnd, QEvent *event);
};
