#pragma once
// The menu loop of the caption menu bar: opens the popup of a bar item below the item (above
// it where the screen has no room below, so the item stays clear) and,
// while it is open, lets Left and Right and pointer moves over the bar switch to a neighbouring
// item (closing the open popup and opening the next), as a real menu bar does. Key presses in
// the open popups are offered to the window as ChromeMsg::MenuChar for its mnemonics.

#include "ISubclass.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

class QAction;
class QMenu;
class QWidget;
class cMenuBar;

class cToolbarMenu : public QObject, public ISubclass
{
    Q_OBJECT
public:
    enum State { Idle = 0, PopupOpen = 2 };

    cToolbarMenu();
    ~cToolbarMenu() override;

    void Bind(QWidget *window, cMenuBar *menuBar);
    void Unbind();
    // Runs the loop from a bar item; the action chosen in the last popup opened, or nullptr.
    QAction *RunMenuLoop(int item);
    // The watcher of the open popups hands their key and pointer events here first; true when
    // the popup must not see the event.
    bool FilterMenuMessage(QMenu *popup, QEvent *event);

    int CurrentState() const { return m_state; }
    int CurrentItem() const { return m_currentItem; }
    bool InLoop() const { return m_inLoop; }
    bool RightMoves() const { return m_rightMoves; }
    bool LeftMoves() const { return m_leftMoves; }
    QMenu *TrackedPopup() const { return m_tracked; }

    EMsgResponse MsgResponse() override;
    qint32 WindowProc(QObject *hwnd, QEvent *event) override;

    // Where a popup placed at `popup` goes so that it leaves `item` (the bar item it drops
    // from) clear: where it is when it does not cover the item, else below the item, or
    // above it where there is no room below, within `screen`; where it is when it fits on
    // neither side.
    static QPoint KeepClear(const QRect &item, const QRect &popup, const QRect &screen);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void enterState(int state, int item);
    void switchTo(int item);
    int neighbour(bool forward) const;
    QList<QMenu *> watchPopups(QMenu *popup);
    void closeOpenPopups();

    int m_state = Idle;
    bool m_rightMoves = false;
    bool m_leftMoves = false;
    QPointer<QMenu> m_tracked;
    QRect m_keepClear; // the screen rectangle of the bar item whose popup is open
    int m_currentItem = 0;
    int m_nextItem = -1;
    bool m_inLoop = false;
    QPointer<QWidget> m_window;
    QPointer<cMenuBar> m_menuBar;
    QList<QPointer<QMenu>> m_watched;
    QList<QMetaObject::Connection> m_connections;
};
