#pragma once
// The subclassing engine: any number of clients intercept chosen events (messages) of any
// window of this thread. A window is any object that receives events, normally a widget; the
// "previous procedure" is what handled its events before: the event filters installed on it
// before the engine's, then its own event(). (Filters installed after the engine's see an
// event that a client hands on to the previous procedure once more.) All state about a
// subclassed window is kept
// on the window itself as dynamic properties named after a stable window id:
//   "<id>"              the engine's hook on the window (its previous handling)
//   "C<id>"             attachments in force, counting every (message, client) pair
//   "<id>#<msg>C"       clients attached to that message
//   "<id>#<msg>#<pos>"  the client at a position 1 … count, in attachment order
// One event filter per subclassed window hands its events to the dispatch.

#include "ISubclass.h"

#include <QByteArray>

namespace MSubclass
{

// Start subclassing for a particular message. Raises ChromeError 13083 for no window or one
// being destroyed, 13084 for a window of another thread, 13082 when this client already has
// this message of this window; a refused attach changes nothing.
void AttachMessage(ISubclass *client, QObject *hwnd, int iMsg);
// Stop subclassing for a particular message. A client that is not attached changes nothing.
void DetachMessage(ISubclass *client, QObject *hwnd, int iMsg);
// Returns the message currently being worked on.  Only valid in the MsgResponse and
// WindowProc items of your implemented interface.
int CurrentMessage();
// Calls the window procedure for this handle which was installed before you added the subclass.
qint32 CallOldWindowProc(QObject *hwnd, QEvent *event);

// The window's stable id (given on first use); 0 for no window.
qint32 WindowId(QObject *hwnd);
// Reads one of the window's state values; a value that does not exist reads as 0.
qint64 StateValue(QObject *hwnd, const QByteArray &name);
// The names of the state values for a window id.
QByteArray ProcName(qint32 id);
QByteArray AttachCountName(qint32 id);
QByteArray ClientCountName(qint32 id, int iMsg);
QByteArray ClientName(qint32 id, int iMsg, int position);
// True while the engine's event filter is installed on the window.
bool IsSubclassed(QObject *hwnd);

} // namespace MSubclass
