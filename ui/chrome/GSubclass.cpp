/*
 * Forwards each call to MSubclass and holds no state of its own, so a client attached through one
 * object can be detached through another.
 */
#include "GSubclass.h"

#include "MSubclass.h"

void GSubclass::AttachMessage(ISubclass *client, QObject *hwnd, int iMsg)
{
    MSubclass::AttachMessage(client, hwnd, iMsg);
}

void GSubclass::DetachMessage(ISubclass *client, QObject *hwnd, int iMsg)
{
    MSubclass::DetachMessage(client, hwnd, iMsg);
}

int GSubclass::CurrentMessage() const
{
    return MSubclass::CurrentMessage();
}

qint32 GSubclass::CallOldWindowProc(QObject *hwnd, QEvent *event)
{
    return MSubclass::CallOldWindowProc(hwnd, event);
}
