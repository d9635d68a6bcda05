/*
 * Gives a frameless widget a frame of its own and runs it. FrameInput turns mouse events over the
 * frame into a hit test followed by Qt non-client events sent to the window; WindowProc receives
 * these together with the chrome messages and hands them to the attached INCAreaModifier, or to a
 * plain default frame if there is none. Painting has two stages: the frame is drawn into a kept
 * image, and the window's next paint event copies that image over the non-client region. Attach
 * hooks the messages and saves the window's state, and Detach puts it back unless the window is
 * being destroyed. The margins set while handling NcCalcSize decide both what is painted and what
 * is hit.
 */
#include "cNCCalcSize.h"

#include "ChromeColors.h"
#include "ChromeMessage.h"
#include "ChromePainting.h"
#include "ChromeSeams.h"
#include "ClientPlacement.h"
#include "INCAreaModifier.h"
#include "MSubclass.h"
#include "PointerState.h"
#include "WindowStyle.h"
#include "mDeclares.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QVariant>
#include <QWindow>
#include <algorithm>
#include <optional>

using namespace HitTest;

// What the window system does for a framed window, done here for the frameless one: pointer
// events over the frame are hit tested through the window (ChromeMsg::NcHitTest) and, unless
// they fall on client area, delivered as Qt's non-client mouse events; a move or resize that
// the window system cannot run itself follows the pointer here.
class FrameInput : public QObject
{
public:
    // Stays at NoDrag while the window system runs a move or resize; the other two values mean the
    // filter itself follows the pointer.
    enum Drag { NoDrag, MoveDrag, ResizeDrag };
    explicit FrameInput(QWidget *window)
        : m_window(window)
    {
    }

    // Keeps the starting state, so that followDrag works from the start of the drag and rounding
    // or clamping never adds up. Both pos and geometry are kept because move() takes the former
    // and setGeometry() the latter, and they differ for a window with a native frame.
    void beginDrag(Drag mode, int edges, const QPoint &globalPos)
    {
        m_drag = mode;
        m_edges = edges;
        m_dragStart = globalPos;
        m_startGeometry = m_window ? m_window->geometry() : QRect();
        m_startPos = m_window ? m_window->pos() : QPoint();
    }
    // Also called by startMove and startResize once the window system has taken over the drag: the
    // release may then never arrive here, and a press flag left set would keep sending moves to
    // the frame.
    void endPress()
    {
        m_ncPressed = false;
        m_drag = NoDrag;
    }
    // Does nothing unless showCursorFor changed the cursor. A window that had no cursor of its own
    // gets unsetCursor, so it inherits its parent's again.
    void restoreCursor()
    {
        if (m_window && m_cursorSet) {
            if (m_savedCursor)
                m_window->setCursor(*m_savedCursor);
            else
                m_window->unsetCursor();
        }
        m_cursorSet = false;
        m_savedCursor.reset();
    }

protected:
    // Returning true swallows the raw event. A running drag comes first, then a press held by the
    // frame, and only then a fresh hit test decides whether the event belongs to the frame or to
    // the client area.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            break;
        // Losing activation ends a drag followed here; the event itself still goes on to the
        // window.
        case QEvent::WindowDeactivate:
            m_drag = NoDrag;
            return false;
        default:
            return false;
        }
        auto *me = static_cast<QMouseEvent *>(event);
        const QPoint global = me->globalPosition().toPoint();

        if (m_drag != NoDrag) {
            if (event->type() == QEvent::MouseMove && (me->buttons() & Qt::LeftButton))
                followDrag(global);
            else if (event->type() == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton)
                endPress();
            return true;
        }
        if (m_ncPressed) {
            // The press began on the frame: the frame keeps the pointer until the release.
            if (event->type() == QEvent::MouseMove) {
                // The returned code is ignored on purpose: the message is sent for its effect,
                // which is to refresh m_lastHit and let the modifier see the new point while the
                // button is held.
                SendChromeMessage(m_window, ChromeMsg::NcHitTest, 0, packPoint(global));
                deliver(QEvent::NonClientAreaMouseMove, me);
                return true;
            }
            if (event->type() == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton) {
                // Cleared before delivery, so events raised from inside the release handler are
                // hit tested afresh. The release goes to the frame even if the pointer is now over
                // the client area.
                m_ncPressed = false;
                deliver(QEvent::NonClientAreaMouseButtonRelease, me);
                return true;
            }
        }
        const int code = SendChromeMessage(m_window, ChromeMsg::NcHitTest, 0, packPoint(global));
        if (event->type() == QEvent::MouseMove)
            showCursorFor(code);
        // Client area, which includes the menu row of an attached modifier, gets the untouched
        // mouse event.
        if (code == HTCLIENT || code == HTNOWHERE)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // Must be set before the press is delivered: the handler may start a system move and
            // call endPress, and setting the flag afterwards would leave it stuck.
            if (me->button() == Qt::LeftButton)
                m_ncPressed = true;
            deliver(QEvent::NonClientAreaMouseButtonPress, me);
            break;
        case QEvent::MouseButtonRelease:
            deliver(QEvent::NonClientAreaMouseButtonRelease, me);
            break;
        case QEvent::MouseButtonDblClick:
            deliver(QEvent::NonClientAreaMouseButtonDblClick, me);
            break;
        default:
            deliver(QEvent::NonClientAreaMouseMove, me);
            break;
        }
        return true;
    }

private:
    // Sends synchronously, so the handler has finished on return. The non-client event passes
    // through this same filter but falls into the default case of eventFilter, so it does not
    // recurse.
    void deliver(QEvent::Type type, QMouseEvent *raw)
    {
        QMouseEvent nc(type, raw->position(), raw->scenePosition(), raw->globalPosition(), raw->button(),
            raw->buttons(), raw->modifiers());
        QCoreApplication::sendEvent(m_window, &nc);
    }

    void followDrag(const QPoint &global)
    {
        if (!m_window)
            return;
        const QPoint d = global - m_dragStart;
        if (m_drag == MoveDrag) {
            m_window->move(m_startPos + d);
            return;
        }
        QRect g = m_startGeometry;
        // An unset minimum size is 0 by 0; the floor of one pixel keeps the dragged rectangle from
        // becoming empty or inverted.
        const QSize minimum = m_window->minimumSize().expandedTo(QSize(1, 1));
        // The dragged edge stops where the minimum size is reached, while the opposite edge stays
        // put. With left 100, width 300 (right is 399) and minimum width 200, left can go no
        // further than 399 - 200 + 1 = 200, which leaves exactly 200 pixels.
        if (m_edges & Qt::LeftEdge)
            g.setLeft(qMin(g.left() + d.x(), g.right() - minimum.width() + 1));
        if (m_edges & Qt::RightEdge)
            g.setRight(qMax(g.right() + d.x(), g.left() + minimum.width() - 1));
        if (m_edges & Qt::TopEdge)
            g.setTop(qMin(g.top() + d.y(), g.bottom() - minimum.height() + 1));
        if (m_edges & Qt::BottomEdge)
            g.setBottom(qMax(g.bottom() + d.y(), g.top() + minimum.height() - 1));
        m_window->setGeometry(g);
    }

    // Called for moves with no drag or frame press going on. Codes other than the eight sizing
    // ones give the cursor back.
    void showCursorFor(int code)
    {
        if (!m_window)
            return;
        std::optional<Qt::CursorShape> shape;
        switch (code) {
        case HTLEFT:
        case HTRIGHT:
            shape = Qt::SizeHorCursor;
            break;
        case HTTOP:
        case HTBOTTOM:
            shape = Qt::SizeVerCursor;
            break;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT:
            shape = Qt::SizeFDiagCursor;
            break;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT:
            shape = Qt::SizeBDiagCursor;
            break;
        default:
            break;
        }
        if (!shape) {
            restoreCursor();
            return;
        }
        // The original cursor is saved on the first change only; sliding from one edge to another
        // would otherwise save a sizing cursor as the window's own. WA_SetCursor tells a cursor
        // set on the window from an inherited one.
        if (!m_cursorSet) {
            if (m_window->testAttribute(Qt::WA_SetCursor))
                m_savedCursor = m_window->cursor();
            m_cursorSet = true;
        }
        m_window->setCursor(*shape);
    }

    QPointer<QWidget> m_window;
    // True from a left press on the frame until its release, or until the window system takes the
    // drag over.
    bool m_ncPressed = false;
    Drag m_drag = NoDrag;
    int m_edges = 0;
    QPoint m_dragStart;
    QRect m_startGeometry;
    QPoint m_startPos;
    bool m_cursorSet = false;
    std::optional<QCursor> m_savedCursor;
};

namespace
{

// Changes a top-level window's flags in place: a window already on screen keeps its native
// window (recreating it would unmap and map it again under the window manager).
void applyWindowFlags(QWidget *w, Qt::WindowFlags flags)
{
    if (QWindow *handle = w->windowHandle()) {
        // This changes only the widget's record of its flags, so the native window has to be told
        // separately on the next line.
        w->overrideWindowFlags(flags);
        handle->setFlags(flags);
        return;
    }
    w->setWindowFlags(flags);
}

// The first match wins: a main window's menu widget, then the bar set on the layout, then a direct
// child. Deeper menu bars are not considered, so one belonging to a nested panel is not taken for
// the window's. Returns null if there is none.
QMenuBar *windowMenuBar(QWidget *w)
{
    if (!w)
        return nullptr;
    if (auto *main = qobject_cast<QMainWindow *>(w)) {
        if (auto *bar = qobject_cast<QMenuBar *>(main->menuWidget()))
            return bar;
    }
    if (w->layout()) {
        if (auto *bar = qobject_cast<QMenuBar *>(w->layout()->menuBar()))
            return bar;
    }
    return w->findChild<QMenuBar *>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

cNCCalcSize::cNCCalcSize() = default;

cNCCalcSize::~cNCCalcSize()
{
    Detach();
}

// Attach and Detach both walk this list, so every message hooked is also unhooked. Qt event types
// and ChromeMsg numbers share one number space here.
QList<int> cNCCalcSize::messages() const
{
    return { ChromeMsg::NcCalcSize, ChromeMsg::NcPaint, ChromeMsg::NcActivate, QEvent::WindowActivate,
        QEvent::WindowDeactivate, QEvent::NonClientAreaMouseButtonPress, QEvent::NonClientAreaMouseButtonRelease,
        QEvent::NonClientAreaMouseButtonDblClick, ChromeMsg::NcHitTest, ChromeMsg::InitMenu, ChromeMsg::InitMenuPopup,
        QEvent::WindowStateChange, QEvent::WindowTitleChange, ChromeMsg::EnterMenuLoop, ChromeMsg::ExitMenuLoop,
        ChromeMsg::SysCommand, QEvent::Paint, QEvent::Resize, QEvent::Show, QEvent::Destroy };
}

void cNCCalcSize::Redraw(QWidget *hwnd)
{
    if (hwnd)
        hwnd->repaint();
}

// Repaints f, which may be another widget, and then the attached window. The margins are worked
// out before the frame is painted because the region to update follows from them; wParam 1 asks
// for the calculation rather than the pass-through.
void cNCCalcSize::Display(QWidget *f)
{
    if (f)
        f->update();
    if (!m_window)
        return;
    SendChromeMessage(m_window, ChromeMsg::NcCalcSize, 1);
    frameRepaint();
}

// Acts as if the caption had been pressed at the current pointer position, so another control can
// start a window move. No hit test precedes this press, so m_lastHit is set by hand;
// onNcLButtonDown reads it to choose the move.
void cNCCalcSize::TitleBarMouseDown()
{
    if (!m_window)
        return;
    const QPoint global = ChromeSeams::pointer().pos();
    const QPoint local = m_window->mapFromGlobal(global);
    m_lastHit = HTCAPTION;
    QMouseEvent press(QEvent::NonClientAreaMouseButtonPress, QPointF(local), QPointF(local), QPointF(global),
        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_window, &press);
}

// Posted rather than sent, so that closing or resizing the window happens after the mouse or menu
// handler that asked for it has returned.
void cNCCalcSize::SysCommand(int eCmd)
{
    PostChromeMessage(m_window, ChromeMsg::SysCommand, eCmd, 0);
}

// Any earlier attachment is undone first, and a null iTo does only that. iTo must name an existing
// window. It is not owned: its address is kept on the window, so it has to stay alive until
// Detach.
void cNCCalcSize::Attach(INCAreaModifier *iTo)
{
    Detach();
    if (!iTo)
        return;
    QWidget *w = iTo->hwnd();
    m_window = w;
    m_menu = windowMenuBar(w);
    m_mdiChild = IsMdiChildWindow(w);
    for (int msg : messages())
        MSubclass::AttachMessage(this, w, msg);

    const FrameMetrics metrics = FrameMetrics::system();
    const QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    // A first size for the caption row image, with 1024 as the width when no screen is known;
    // DefaultNCPaint sets the real size when it draws.
    m_defaultRow.setWidth(screen ? screen->geometry().width() : 1024);
    m_defaultRow.setHeight(4 * metrics.cyCaption);

    w->setProperty(ImplementationProperty, QVariant::fromValue<quintptr>(quintptr(iTo)));
    mDeclares::RegisterAltKeyHost(this);

    // Installed after the engine's filter, so it sees pointer events first.
    m_input = new FrameInput(w);
    w->installEventFilter(m_input);
    // Without tracking, moves with no button held would not arrive and the sizing cursors would
    // not show. The old setting is put back by Detach.
    m_savedTracking = w->hasMouseTracking();
    w->setMouseTracking(true);
    m_savedMargins = w->contentsMargins();
    m_placement = std::make_unique<ClientPlacement>(w, m_menu);
    if (m_menu && !m_menu->isHidden()) {
        // The caption shows the menu; the window's own bar would show it twice.
        m_menu->hide();
        m_hidMenu = true;
    }
    // Only a window that still has a native frame is changed, and m_changedFlags makes Detach
    // restore the flags in that case alone.
    if ((w->isWindow() || m_mdiChild) && !(w->windowFlags() & Qt::FramelessWindowHint)) {
        m_savedFlags = w->windowFlags();
        m_changedFlags = true;
        applyWindowFlags(w, m_savedFlags | Qt::FramelessWindowHint);
    }
    m_windowActive = w->isActiveWindow();
    m_appActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
    m_appState = connect(qApp, &QGuiApplication::applicationStateChanged, this,
        [this](Qt::ApplicationState state) { m_appActive = state == Qt::ApplicationActive; });
}

// Undoes Attach. It also runs from the destructor, at the start of Attach and on the window's
// Destroy event, so it must do no harm when nothing is attached or when called twice.
void cNCCalcSize::Detach()
{
    mDeclares::UnregisterAltKeyHost(this);
    if (m_appState)
        disconnect(m_appState);
    if (QWidget *w = m_window) {
        for (int msg : messages())
            MSubclass::DetachMessage(this, w, msg);
        if (m_input) {
            w->removeEventFilter(m_input);
            m_input->restoreCursor();
        }
        if (m_windowMenu)
            m_windowMenu->close();
        if (m_placement)
            m_placement->release(!m_windowEnding);
        // When the window is being destroyed its margins, menu and flags are left alone; only the
        // hooks and the stored address are removed.
        if (!m_windowEnding) {
            w->setMouseTracking(m_savedTracking);
            w->setContentsMargins(m_savedMargins);
            if (m_menu && m_hidMenu)
                m_menu->show();
            if (m_changedFlags)
                applyWindowFlags(w, m_savedFlags);
        }
        w->setProperty(ImplementationProperty, QVariant());
    }
    delete m_input;
    m_input = nullptr;
    m_changedFlags = false;
    m_hidMenu = false;
    m_window = nullptr;
    m_menu = nullptr;
    m_defaultRow = cMemDC();
    m_frameSize = QSize();
    m_windowEnding = false;
    m_defaultPressed = 0;
    m_mdiChild = false;
    m_placement.reset();
}

// A subwindow counts only while it sits in an MDI area; one taken out of its area is treated as an
// ordinary window.
bool cNCCalcSize::IsMdiChildWindow(const QWidget *w)
{
    const auto *child = qobject_cast<const QMdiSubWindow *>(w);
    return child && child->mdiArea();
}

// A maximised MDI child gets the default margins and default painting even if a modifier is
// attached.
bool cNCCalcSize::maximisedMdiChild() const
{
    return m_mdiChild && m_window && m_window->isMaximized();
}

// Reads back the address Attach stored on the window. On false iTo is left as it was, so callers
// must test the result before using it.
bool cNCCalcSize::GetImplementation(INCAreaModifier *&iTo) const
{
    if (!m_window)
        return false;
    const quintptr address = m_window->property(ImplementationProperty).value<quintptr>();
    if (!address)
        return false;
    iTo = reinterpret_cast<INCAreaModifier *>(address);
    return true;
}

bool cNCCalcSize::ForwardAltKey(int vKey)
{
    INCAreaModifier *modifier = nullptr;
    if (!GetImplementation(modifier))
        return false;
    return modifier->AltKeyAccelerator(vKey);
}

// The answer depends on the message being dispatched at this moment. For the consumed ones
// WindowProc decides itself whether and when the old procedure runs; Paint, for example, needs it
// before the frame is copied.
EMsgResponse cNCCalcSize::MsgResponse()
{
    switch (MSubclass::CurrentMessage()) {
    case QEvent::Destroy:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case ChromeMsg::NcActivate:
    case ChromeMsg::NcCalcSize:
    case QEvent::NonClientAreaMouseButtonRelease:
    case ChromeMsg::SysCommand:
        return MsgCallBefore;
    case ChromeMsg::NcPaint:
    case ChromeMsg::NcHitTest:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::WindowStateChange:
    case QEvent::WindowTitleChange:
    case ChromeMsg::InitMenu:
    case ChromeMsg::InitMenuPopup:
    case ChromeMsg::EnterMenuLoop:
    case ChromeMsg::ExitMenuLoop:
    case QEvent::Paint:
    case QEvent::Resize:
    case QEvent::Show:
        return MsgConsume;
    default:
        return MsgCallBefore;
    }
}

qint32 cNCCalcSize::WindowProc(QObject *hwnd, QEvent *event)
{
    // Null for ordinary Qt events, so the branches that read wParam or lParam check it first.
    auto *message = dynamic_cast<ChromeMessage *>(event);
    INCAreaModifier *modifier = nullptr;
    switch (int(event->type())) {
    case QEvent::Destroy:
        // Has to be set before Detach, which reads it to decide whether the window's state may
        // still be restored.
        m_windowEnding = true;
        Detach();
        return 0;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        m_windowActive = event->type() == QEvent::WindowActivate;
        frameRepaint();
        return 0;
    case ChromeMsg::NcActivate:
        m_windowActive = message && message->wParam != 0;
        frameRepaint();
        return 1;
    case ChromeMsg::NcCalcSize:
        return onNcCalcSize(hwnd, event);
    case ChromeMsg::NcHitTest:
        return onNcHitTest(hwnd, event);
    case ChromeMsg::NcPaint:
        return onNcPaint();
    case QEvent::NonClientAreaMouseButtonPress:
        return onNcLButtonDown(hwnd, event);
    case QEvent::NonClientAreaMouseButtonRelease:
        return onNcLButtonUp(event);
    case QEvent::NonClientAreaMouseButtonDblClick: {
        // The old procedure runs first. The caption test below uses m_lastHit, which the filter's
        // hit test has just refreshed for this same double click.
        const qint32 result = MSubclass::CallOldWindowProc(hwnd, event);
        auto *me = static_cast<QMouseEvent *>(event);
        // A double click on the caption maximises or restores, as on a framed window.
        if (m_window && me->button() == Qt::LeftButton && m_lastHit == HTCAPTION
            && WindowStyle::of(m_window).maximizeBox)
            SysCommand(m_window->isMaximized() ? SysCmd::SC_RESTORE : SysCmd::SC_MAXIMIZE);
        frameRepaint();
        return result;
    }
    case QEvent::WindowStateChange:
    case QEvent::WindowTitleChange:
    case QEvent::Resize:
    case QEvent::Show: {
        // The frame is redrawn after the window has dealt with the change, so it shows the new
        // size, title or state.
        const qint32 result = MSubclass::CallOldWindowProc(hwnd, event);
        frameRepaint();
        return result;
    }
    case QEvent::Paint: {
        // The window paints itself first and the frame goes on top; the other way round, the
        // window's own background could cover the frame.
        const qint32 result = MSubclass::CallOldWindowProc(hwnd, event);
        blitFrame();
        return result;
    }
    case ChromeMsg::InitMenu:
    case ChromeMsg::EnterMenuLoop:
        MSubclass::CallOldWindowProc(hwnd, event);
        frameRepaint();
        return 0;
    case ChromeMsg::InitMenuPopup:
        MSubclass::CallOldWindowProc(hwnd, event);
        frameRepaint();
        // wParam carries the address of the popup. Popups announced with a nonzero lParam are not
        // passed to the modifier.
        if (message && message->lParam == 0 && GetImplementation(modifier))
            modifier->InitMenuPopup(reinterpret_cast<QMenu *>(message->wParam), message->lParam);
        return 0;
    case ChromeMsg::ExitMenuLoop:
        MSubclass::CallOldWindowProc(hwnd, event);
        frameRepaint();
        if (GetImplementation(modifier))
            modifier->ExitMenuLoop();
        return 0;
    case ChromeMsg::SysCommand:
        if (message)
            onSysCommand(int(message->wParam));
        return 0;
    default:
        return 0;
    }
}

// Starts from the system's metrics and lets the modifier change each side through its reference,
// so a side it leaves alone keeps the default. With a caption of 22 and a frame of 4 the default
// top margin is 26.
qint32 cNCCalcSize::onNcCalcSize(QObject *hwnd, QEvent *event)
{
    auto *message = dynamic_cast<ChromeMessage *>(event);
    if (!message || message->wParam == 0)
        return MSubclass::CallOldWindowProc(hwnd, event);
    const FrameMetrics metrics = FrameMetrics::system();
    int left = metrics.cxFrame, right = metrics.cxFrame;
    int top = metrics.cyCaption + metrics.cyFrame, bottom = metrics.cyFrame;
    INCAreaModifier *modifier = nullptr;
    if (!maximisedMdiChild() && GetImplementation(modifier)) {
        modifier->GetLeftMarginWidth(left);
        modifier->GetTopMarginHeight(top);
        modifier->GetRightMarginWidth(right);
        modifier->GetBottomMarginHeight(bottom);
    }
    m_margins = QMargins(left, top, right, bottom);
    if (m_window)
        m_window->setContentsMargins(m_margins);
    // A layout keeps to the contents margins by itself; controls placed by hand stand in
    // client coordinates, from the client area's corner.
    if (m_placement)
        m_placement->setCorner(QPoint(left, top));
    return 0x400; // the client area is valid as given
}

// The geometry gives a first answer from the margins, and the modifier may then replace it through
// the reference. Gives 0 when no modifier is attached. It does not touch m_lastHit.
int cNCCalcSize::ComputeHitCode(const QPoint &windowPoint)
{
    INCAreaModifier *modifier = nullptr;
    if (!m_window || !GetImplementation(modifier))
        return 0;
    const bool sizable = WindowStyle::of(m_window).thickFrame;
    int code
        = HitTest::ComputeHitCode(windowPoint, m_window->size(), m_margins, sizable, FrameMetrics::system().cyCaption);
    modifier->HitTest(windowPoint.x(), windowPoint.y(), code);
    return code;
}

// Used for both painting and hit testing, so the two cannot drift apart. Results are in window
// coordinates. With width 400, frame 4 and caption 23, W is 392, H is 22 and each button is 20 by
// 18: close starts at x 374, maximise at 352 and minimise at 332, all at y 6. Close stands 2
// pixels apart; the other two touch.
void cNCCalcSize::defaultButtons(int width, QRect &close, QRect &maximize, QRect &minimize) const
{
    const FrameMetrics m = FrameMetrics::system();
    const int W = width - 2 * m.cxFrame;
    const int H = m.cyCaption - 1;
    const int h = H - 4;
    const int bw = h + 2;
    QRect button(W - 2 - bw, 2, bw, h);
    close = button.translated(m.cxFrame, m.cyFrame);
    button.translate(-(bw + 2), 0);
    maximize = button.translated(m.cxFrame, m.cyFrame);
    button.translate(-bw, 0);
    minimize = button.translated(m.cxFrame, m.cyFrame);
}

int cNCCalcSize::defaultHitCode(const QPoint &p) const
{
    if (!m_window)
        return HTNOWHERE;
    const WindowStyle style = WindowStyle::of(m_window);
    const int code
        = HitTest::ComputeHitCode(p, m_window->size(), m_margins, style.thickFrame, FrameMetrics::system().cyCaption);
    // Buttons lie inside the caption, so they are looked for only there, and only those the
    // window's style has. The space of a missing button stays caption and can be dragged.
    if (code == HTCAPTION || code == HTSYSMENU) {
        QRect close, maximize, minimize;
        defaultButtons(m_window->width(), close, maximize, minimize);
        if (style.sysMenu && close.contains(p))
            return HTCLOSE;
        if (style.maximizeBox && maximize.contains(p))
            return HTMAXBUTTON;
        if (style.minimizeBox && minimize.contains(p))
            return HTMINBUTTON;
    }
    return code;
}

qint32 cNCCalcSize::onNcHitTest(QObject *hwnd, QEvent *event)
{
    auto *message = dynamic_cast<ChromeMessage *>(event);
    if (!m_window || !message)
        return 0;
    const QPoint point = m_window->mapFromGlobal(unpackPoint(message->lParam));
    INCAreaModifier *modifier = nullptr;
    if (GetImplementation(modifier)) {
        const int code = ComputeHitCode(point);
        // The true code is remembered even when the caller is told something else, so later
        // handlers can still tell the menu row from client area.
        m_lastHit = code;
        // The menu row is client area to the window system: the menu bar takes its presses.
        return code == HTMENU ? HTCLIENT : code;
    }
    // Without a modifier an earlier procedure may answer first; 0 counts as no answer and falls
    // back to the default frame's geometry.
    int code = MSubclass::CallOldWindowProc(hwnd, event);
    if (code == 0)
        code = defaultHitCode(point);
    m_lastHit = code;
    return code;
}

// The ring between the window's edge and its contents. A 400 by 300 window with margins 4, 26, 4,
// 4 has contents of 392 by 270 at (4, 26), and everything outside that is frame.
QRegion cNCCalcSize::nonClientRegion() const
{
    if (!m_window)
        return QRegion();
    return QRegion(m_window->rect()).subtracted(QRegion(m_window->contentsRect()));
}

// Draws the whole frame into the kept image. m_frameSize is updated only after a successful
// drawing, so a mismatch with the window's size tells the other methods that the image is out of
// date.
bool cNCCalcSize::paintFrameImage()
{
    if (!m_window)
        return false;
    const QSize size = m_window->size();
    m_frame.setWidth(size.width());
    m_frame.setHeight(size.height());
    if (!m_frame.hdc())
        return false;
    QPainter p(m_frame.hdc());
    INCAreaModifier *modifier = nullptr;
    if (!maximisedMdiChild() && GetImplementation(modifier))
        modifier->NCPaint(&p, 0, 0, size.width(), size.height());
    else
        DefaultNCPaint(&p, 0, 0, size.width(), size.height()); // the system's frame
    m_frameSize = size;
    return true;
}

// Does not paint on the window itself: it refreshes the image and asks for an update, and the
// later paint event copies it through blitFrame. A hidden window is skipped, since its Show event
// repaints the frame.
qint32 cNCCalcSize::onNcPaint()
{
    if (!m_window || !m_window->isVisible())
        return 0;
    if (paintFrameImage())
        m_window->update(nonClientRegion());
    return 0;
}

void cNCCalcSize::frameRepaint()
{
    onNcPaint();
}

// Runs only while a paint event is being handled, the time when Qt allows a painter on a widget.
void cNCCalcSize::blitFrame()
{
    if (!m_window || !m_window->isVisible())
        return;
    if (m_frameSize != m_window->size() && !paintFrameImage())
        return;
    if (!m_frame.hdc())
        return;
    QPainter p(m_window);
    // The image covers the whole window, so without this clip it would paint over the client area.
    p.setClipRegion(nonClientRegion());
    p.drawImage(0, 0, *m_frame.hdc());
}

// Lets a modifier change the kept image in place, for example to show a pressed button, without
// redrawing the whole frame. An image of the wrong size is rebuilt first.
void cNCCalcSize::WithWindowDC(const std::function<void(QPainter &, const QRect &)> &draw)
{
    if (!m_window)
        return;
    if (m_frameSize != m_window->size())
        paintFrameImage();
    if (!m_frame.hdc())
        return;
    {
        // The inner scope ends the painter before the update is requested, so the image is no
        // longer being painted on when it is next used.
        QPainter p(m_frame.hdc());
        draw(p, QRect(QPoint(0, 0), m_window->size()));
    }
    m_window->update(nonClientRegion());
}

// The window system is asked to run the move first; if there is no native window or it refuses,
// FrameInput follows the pointer instead.
void cNCCalcSize::startMove(const QPoint &globalPos)
{
    if (!m_window)
        return;
    QWindow *handle = m_window->windowHandle();
    if (handle && handle->startSystemMove()) {
        m_input->endPress();
        return;
    }
    m_input->beginDrag(FrameInput::MoveDrag, 0, globalPos);
}

void cNCCalcSize::startResize(int code, const QPoint &globalPos)
{
    if (!m_window)
        return;
    // The hit code becomes a set of Qt edges, the form that both startSystemResize and followDrag
    // test; a corner gives two of them.
    const int edges = sizingEdges(code);
    QWindow *handle = m_window->windowHandle();
    if (handle && handle->startSystemResize(Qt::Edges(edges))) {
        m_input->endPress();
        return;
    }
    m_input->beginDrag(FrameInput::ResizeDrag, edges, globalPos);
}

qint32 cNCCalcSize::onNcLButtonDown(QObject *hwnd, QEvent *event)
{
    auto *me = static_cast<QMouseEvent *>(event);
    if (me->button() != Qt::LeftButton || !m_window)
        return MSubclass::CallOldWindowProc(hwnd, event);
    nudgePointer();
    const QPoint point = me->position().toPoint();
    const QPoint global = me->globalPosition().toPoint();
    INCAreaModifier *modifier = nullptr;
    const bool hasModifier = GetImplementation(modifier);
    const int code = hasModifier ? ComputeHitCode(point) : defaultHitCode(point);

    // A caption press starts the move at once and never reaches NCMouseDown. The test uses
    // m_lastHit rather than code, so that TitleBarMouseDown can start a move from a point that is
    // not on the caption.
    if (hasModifier && m_lastHit == HTCAPTION) {
        if (!m_window->isActiveWindow()) {
            m_window->raise();
            m_window->activateWindow();
        }
        startMove(global);
        return 0;
    }
    if (hasModifier) {
        bool handled = false;
        WithWindowDC([&](QPainter &p, const QRect &r) {
            modifier->NCMouseDown(point.x(), point.y(), handled, &p, 0, 0, r.width(), r.height());
        });
        // A press the modifier has taken goes no further: neither the old procedure nor the system
        // menu or resize below sees it.
        if (handled)
            return 0;
    }
    // A nonzero result from the old procedure holds back the window menu only; sizing and the
    // default buttons do not look at it.
    const qint32 own = MSubclass::CallOldWindowProc(hwnd, event);
    // What the window system does with a press on its frame.
    if (code == HTSYSMENU && !own)
        showWindowMenu(point);
    else if (!hasModifier && code == HTCAPTION)
        startMove(global);
    else if (isSizingCode(code))
        startResize(code, global);
    else if (!hasModifier && (code == HTCLOSE || code == HTMAXBUTTON || code == HTMINBUTTON))
        m_defaultPressed = code;
    frameRepaint();
    return 0;
}

void cNCCalcSize::nudgePointer()
{
    // One pixel on every press on the frame, back and forth, so the pointer's position is
    // reported afresh.
    if (m_nudge.x() == 0)
        m_nudge.setX(1);
    if (m_nudge.y() == 0)
        m_nudge.setY(1);
    // From (0, 0) the offset becomes (1, 1) and then (-1, -1); the next press turns it to (1, 1),
    // so two presses bring the pointer back to where it was.
    m_nudge = -m_nudge;
    PointerState &pointer = ChromeSeams::pointer();
    pointer.setPos(pointer.pos() + m_nudge);
}

// A menu still open from an earlier press is closed first. popup() does not wait, so the menu
// outlives this call and deletes itself on closing.
void cNCCalcSize::showWindowMenu(const QPoint &windowPoint)
{
    if (!m_window)
        return;
    if (m_windowMenu)
        m_windowMenu->close();
    const WindowStyle style = WindowStyle::of(m_window);
    const bool changed = m_window->isMaximized() || m_window->isMinimized();
    auto *menu = new QMenu(m_window);
    menu->setObjectName(QStringLiteral("windowMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto command = [this, menu](const QString &text, int sysCmd, bool enabled) {
        QAction *action = menu->addAction(text, this, [this, sysCmd] { SysCommand(sysCmd); });
        action->setEnabled(enabled);
        return action;
    };
    // Restore is offered only when there is something to restore from and the style has a minimise
    // or maximise box.
    command(QStringLiteral("还原(&R)"), SysCmd::SC_RESTORE, changed && (style.maximizeBox || style.minimizeBox));
    if (style.minimizeBox)
        command(QStringLiteral("最小化(&N)"), SysCmd::SC_MINIMIZE, !m_window->isMinimized());
    if (style.maximizeBox)
        command(QStringLiteral("最大化(&X)"), SysCmd::SC_MAXIMIZE, !m_window->isMaximized());
    menu->addSeparator();
    QAction *close = command(QStringLiteral("关闭(&C)"), SysCmd::SC_CLOSE, style.sysMenu);
    close->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    m_windowMenu = menu;
    // Below the caption, where the press was.
    menu->popup(m_window->mapToGlobal(QPoint(windowPoint.x(), m_margins.top())));
}

// With a modifier, it gets each left release the frame receives, wherever the pointer is, so that
// it can let go of a pressed look.
qint32 cNCCalcSize::onNcLButtonUp(QEvent *event)
{
    auto *me = static_cast<QMouseEvent *>(event);
    if (me->button() != Qt::LeftButton || !m_window)
        return 0;
    const QPoint point = me->position().toPoint();
    INCAreaModifier *modifier = nullptr;
    if (GetImplementation(modifier)) {
        WithWindowDC([&](QPainter &p, const QRect &r) {
            modifier->NCMouseUp(point.x(), point.y(), &p, 0, 0, r.width(), r.height());
        });
        return 0;
    }
    // A default button works only if the release is over the button that was pressed; sliding off
    // it cancels the press.
    if (m_defaultPressed && defaultHitCode(point) == m_defaultPressed) {
        switch (m_defaultPressed) {
        case HTCLOSE:
            SysCommand(SysCmd::SC_CLOSE);
            break;
        case HTMAXBUTTON:
            SysCommand(m_window->isMaximized() ? SysCmd::SC_RESTORE : SysCmd::SC_MAXIMIZE);
            break;
        case HTMINBUTTON:
            SysCommand(SysCmd::SC_MINIMIZE);
            break;
        }
    }
    // Cleared whether or not the button acted, so an old press cannot match a later release.
    m_defaultPressed = 0;
    return 0;
}

// Carries out a command posted by SysCommand. Commands other than these four are ignored.
void cNCCalcSize::onSysCommand(int command)
{
    if (!m_window)
        return;
    switch (command) {
    case SysCmd::SC_CLOSE:
        m_window->close();
        break;
    case SysCmd::SC_MAXIMIZE:
        m_window->showMaximized();
        break;
    case SysCmd::SC_MINIMIZE:
        m_window->showMinimized();
        break;
    case SysCmd::SC_RESTORE:
        m_window->showNormal();
        break;
    default:
        break;
    }
}

// Draws the borders, then the caption row with icon, title and buttons, and last the raised edge,
// which must lie over the fills. The last two arguments are the right and bottom edges, not a
// width and height.
void cNCCalcSize::DefaultNCPaint(QPainter *hdc, int lLeft, int lTop, int lRight, int lBottom)
{
    if (!hdc || !m_window)
        return;
    using namespace ChromeColors;
    const FrameMetrics m = FrameMetrics::system();
    const int cx = m.cxFrame, cy = m.cyFrame, cap = m.cyCaption;
    const bool active = m_windowActive;
    const QColor captionColor = sysColor(active ? ActiveCaption : InactiveCaption);
    const QColor borderColor = sysColor(active ? ActiveBorder : InactiveBorder);
    auto fill = [&](int l, int t, int r, int b, const QColor &c) {
        // Right and bottom are exclusive, and an empty or inverted strip, as in a very small
        // window, is skipped.
        if (r > l && b > t)
            hdc->fillRect(QRect(l, t, r - l, b - t), c);
    };
    fill(lLeft, cy, cx, lBottom - cy, borderColor);
    fill(lLeft, lTop, lRight, cy, borderColor);
    fill(lRight - cx, cy, lRight, lBottom - cy, borderColor);
    fill(lLeft, lBottom - cy, lRight, lBottom, borderColor);
    fill(lLeft, cx + cap - 1, lRight, cx + cap, borderColor);

    const QRect caption(lLeft + cx, lTop + cy, (lRight - cx) - (lLeft + cx), cap - 1);
    const int W = caption.width(), H = caption.height();
    if (W > 0 && H > 0) {
        m_defaultRow.setWidth(W);
        m_defaultRow.setHeight(H);
    }
    if (QImage *row = m_defaultRow.hdc(); row && W > 0 && H > 0) {
        // The caption is put together in its own image and copied in one piece, so inside this
        // block coordinates start at the caption's corner.
        QPainter p(row);
        p.fillRect(QRect(0, 0, W, H), captionColor);
        // Keeps the title clear of the three buttons, whether or not all are shown. They need 3H -
        // 2 pixels from the right and 3H + 2 are kept free: with W 392 and H 22 the text ends at
        // 324 and minimise starts at 328.
        const QRect textArea(0, 0, qMax(0, W - 3 * H - 2), H);
        int textLeft = 2;
        const QIcon icon = m_window->windowIcon();
        if (!icon.isNull()) {
            // With a row height of 22 the icon is 18 pixels square, 2 pixels from the top, and the
            // title starts at 22 instead of 2.
            const int side = qMax(1, H - 4);
            icon.paint(&p, QRect(2, (H - side) / 2, side, side));
            textLeft += side + 2;
        }
        QFont font = m_window->font();
        font.setBold(true);
        p.setFont(font);
        p.setPen(sysColor(active ? CaptionText : InactiveCaptionText));
        const QRect textRect = textArea.adjusted(textLeft, 0, 0, 0);
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            p.fontMetrics().elidedText(m_window->windowTitle(), Qt::ElideRight, textRect.width()));

        QRect close, maximize, minimize;
        defaultButtons(lRight - lLeft, close, maximize, minimize);
        const QPoint rowOrigin(cx, cy);
        auto button = [&](const QRect &r, QStyle::StandardPixmap pixmap) {
            // defaultButtons answers in window coordinates, so the caption's corner is taken off:
            // with a frame of 4, close moves from x 374 to 370 in the row.
            const QRect b = r.translated(-rowOrigin);
            p.fillRect(b, sysColor(BtnFace));
            ChromePainting::drawEdge(p, b, ChromePainting::EdgeRaised);
            QApplication::style()->standardIcon(pixmap).paint(&p, b.adjusted(2, 2, -2, -2));
        };
        const WindowStyle style = WindowStyle::of(m_window);
        if (style.sysMenu)
            button(close, QStyle::SP_TitleBarCloseButton);
        if (style.maximizeBox)
            button(maximize, style.maximized ? QStyle::SP_TitleBarNormalButton : QStyle::SP_TitleBarMaxButton);
        if (style.minimizeBox)
            button(minimize, QStyle::SP_TitleBarMinButton);
        // The painter has to finish before its image is read by the copy below.
        p.end();
        hdc->drawImage(caption.topLeft(), *row, QRect(0, 0, W, H));
    }
    ChromePainting::drawEdge(*hdc, QRect(lLeft, lTop, lRight - lLeft, lBottom - lTop), ChromePainting::EdgeRaised);
}
