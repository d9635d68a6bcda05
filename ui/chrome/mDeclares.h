#pragma once
// The chrome's two application-wide key and menu watchers:
// - the Alt-key watcher: while any host is registered, one application event filter offers
//   Alt plus a key to the first registered host whose window is active;
// - the menu filter: while a popup of a caption menu bar is open, its tracker sees the popup's
//   key and mouse events first.

#include <QList>

class QEvent;
class QKeyEvent;
class QMenu;
class cNCCalcSize;
class cToolbarMenu;

namespace mDeclares
{

void RegisterAltKeyHost(cNCCalcSize *host);
void UnregisterAltKeyHost(cNCCalcSize *host);
bool AltKeyHookInstalled();
QList<cNCCalcSize *> AltKeyHosts();
// True when the key event is one the watcher offers to a host: a key going down with Alt
// held, not Alt itself, without Control, and not F1-F12, Esc or Delete.
bool IsAltKeyCandidate(const QKeyEvent &event);
// Offers the key to the first active host; true when a host used it.
bool AltKeyHook(const QKeyEvent &event);

// The popups of one menu loop, watched for the tracker.
void InstallMenuFilter(cToolbarMenu *tracker, const QList<QMenu *> &popups);
void RemoveMenuFilter();
cToolbarMenu *MenuFilterTracker();

} // namespace mDeclares
