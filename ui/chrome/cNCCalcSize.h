#pragma once
// Hosts the caption and border of one frameless top-level widget on behalf of a modifier
// (INCAreaModifier): the modifier's margins (the plain frame's without one) become the
// widget's contents margins around its client area, and controls placed by hand stand from
// the client area's corner, also those the window places or adds later, so none lies under
// the frame; the frame is painted by the modifier, or as a plain frame, onto a frame image
// that covers the margins; presses on the frame are hit tested and become moves, resizes,
// the modifier's presses or the window's own handling.
// The host receives the window's events through the subclassing engine; the modifier is found
// through the window property "kwelCNCImplementation".

#include "HitTest.h"
#include "ISubclass.h"
#include "cMemDC.h"

#include <QMargins>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class ClientPlacement;
class INCAreaModifier;
class QMenu;
class QMenuBar;
class QPainter;
class QWidget;
class FrameInput;

class cNCCalcSize : public QObject, public ISubclass
{
    Q_OBJECT
public:
    static constexpr const char *ImplementationProperty = "kwelCNCImplementation";

    cNCCalcSize();
    ~cNCCalcSize() override;

    // Repaints the window and its children at once.
    void Redraw(QWidget *hwnd);
    // Repaints the window object and recomputes and repaints its frame.
    void Display(QWidget *f);
    bool WindowActive() const { return m_windowActive; }
    bool AppActive() const { return m_appActive; }
    // Presses the caption on the window's behalf, as if the pointer had pressed it.
    void TitleBarMouseDown();
    // Posts a system command (SysCmd) to the window; it is carried out when it arrives.
    void SysCommand(int eCmd);
    // Hosts the modifier's window. Errors of the subclassing engine reach the caller.
    void Attach(INCAreaModifier *iTo);
    // The window's menu bar as it was at Attach; the caption draws it while it is hidden.
    QMenuBar *hMenu() const { return m_menu; }
    // Gives the window its frame, margins, menu bar and look back. Harmless when not attached.
    void Detach();
    // The plain frame, in the application palette, used when the window has no modifier.
    void DefaultNCPaint(QPainter *hdc, int lLeft, int lTop, int lRight, int lBottom);
    bool GetImplementation(INCAreaModifier *&iTo) const;
    // Alt plus a key for the window's modifier; false without one.
    bool ForwardAltKey(int vKey);

    QWidget *window() const { return m_window; }
    QMargins Margins() const { return m_margins; }
    int LastHitCode() const { return m_lastHit; }
    // The step the pointer was last nudged by on a frame press: (-1, -1), then (1, 1), ...
    QPoint PointerNudge() const { return m_nudge; }
    // The hosted window is the child of an MDI area (QMdiSubWindow in a QMdiArea); maximised,
    // it keeps the plain frame and margins.
    bool MdiChild() const { return m_mdiChild; }
    static bool IsMdiChildWindow(const QWidget *w);
    // The window menu a press on the caption's icon opens (restore, minimise, maximise,
    // close), while it is open.
    QMenu *WindowMenu() const { return m_windowMenu; }
    // The host's hit test of a point in window coordinates (0 without a modifier).
    int ComputeHitCode(const QPoint &windowPoint);
    // Draws on the window's frame outside of a repaint; the change shows with the next paint.
    void WithWindowDC(const std::function<void(QPainter &, const QRect &)> &draw);
    // The frame image as last painted (tests look at it).
    const QImage *FrameImage() const { return m_frame.hdc(); }

    EMsgResponse MsgResponse() override;
    qint32 WindowProc(QObject *hwnd, QEvent *event) override;

private:
    friend class FrameInput;
    QList<int> messages() const;
    qint32 onNcCalcSize(QObject *hwnd, QEvent *event);
    qint32 onNcHitTest(QObject *hwnd, QEvent *event);
    qint32 onNcPaint();
    qint32 onNcLButtonDown(QObject *hwnd, QEvent *event);
    qint32 onNcLButtonUp(QEvent *event);
    void onSysCommand(int command);
    void frameRepaint();
    bool paintFrameImage();
    void blitFrame();
    QRegion nonClientRegion() const;
    void defaultButtons(int width, QRect &close, QRect &maximize, QRect &minimize) const;
    int defaultHitCode(const QPoint &windowPoint) const;
    void startMove(const QPoint &globalPos);
    void startResize(int code, const QPoint &globalPos);
    void nudgePointer();
    void showWindowMenu(const QPoint &windowPoint);
    bool maximisedMdiChild() const;

    QPointer<QWidget> m_window;
    QPointer<QMenuBar> m_menu;
    bool m_hidMenu = false;
    bool m_windowActive = false;
    bool m_appActive = false;
    bool m_windowEnding = false;
    cMemDC m_defaultRow; // off-screen caption row of the plain frame
    cMemDC m_frame; // the window's frame, shown over the margins
    QSize m_frameSize;
    QMargins m_margins;
    int m_lastHit = HitTest::HTNOWHERE;
    int m_defaultPressed = 0; // plain frame button pressed, by its hit code
    QPoint m_nudge; // the pointer nudge's step, (0, 0) until the first press
    bool m_mdiChild = false;
    QPointer<QMenu> m_windowMenu;
    // Keeps the controls placed by hand in the client area, from Attach to Detach.
    std::unique_ptr<ClientPlacement> m_placement;

    // What Attach changed on the window, to give back at Detach.
    Qt::WindowFlags m_savedFlags;
    bool m_changedFlags = false;
    QMargins m_savedMargins;
    bool m_savedTracking = false;
    FrameInput *m_input = nullptr;
    QMetaObject::Connection m_appState;
};
