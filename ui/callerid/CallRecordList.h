#pragma once
// How a list of calls hands a call to the call-content window: a click remembers the
// row's number in SelectedCallerNumber; a double-click on a row hands that row over by
// its id (kept in the item's column 0 under Qt::UserRole) and opens the window. A row
// without an id falls back to its number, and the window then shows the number's
// newest call. A double-click beside the rows opens the window too, for the number
// clicked last (none: the window says it finds no call).

class CallListView;
class CallRow;
class QWidget;

// Gives `list` (a list of calls whose column 1 holds the number) this behaviour.
void OpenCallRecord(CallListView *list);

namespace CallRecordList
{
void clicked(const CallRow *item);
// `item` nullptr: a double-click beside the rows.
QWidget *doubleClicked(const CallRow *item);
}
