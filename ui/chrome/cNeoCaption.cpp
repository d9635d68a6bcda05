/*
 * Paints a window's caption and borders from two pictures and turns clicks on its caption buttons
 * into system commands. Attach loads the pictures and measurements, then creates the menu bar and
 * the host, which calls back for margins, painting, hit tests and mouse presses. NCPaint records
 * where the buttons lie, and the hit test and mouse methods work from those rectangles, so no
 * button responds before the first paint after Attach. A press is remembered from NCMouseDown
 * until NCMouseUp, and HitTest redraws the held button in between.
 */
#include "cNeoCaption.h"

#include "ChromeColors.h"
#include "ChromeMessage.h"
#include "ChromePainting.h"
#include "HitTest.h"
#include "WindowStyle.h"
#include "WindowUpdateLock.h"
#include "cMenuBar.h"
#include "cNCCalcSize.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

namespace
{
// Title fonts are resolved against this fixed resolution, not against that of the window's screen.
constexpr int SurfaceDpi = 96;
}

cNeoCaption::cNeoCaption()
    : m_captionFont(ChromePainting::defaultFontObject())
    , m_menuFont(ChromePainting::defaultFontObject())
{
}

cNeoCaption::~cNeoCaption()
{
    // Ending while attached must leave nothing pointing here: not the host's window property,
    // not the engine's lists, not the Alt-key host list.
    Detach();
    // Members are destroyed in reverse order of declaration, which would end the menu bar first;
    // the explicit resets end the host before it.
    m_host.reset();
    m_menuBar.reset();
}

// Only the active state touches the weight, so a caption font that is already bold looks the same
// in both states.
QFont cNeoCaption::TitleFont(const QFont &captionFont, bool active)
{
    QFont font = ChromePainting::resolvedFont(captionFont, SurfaceDpi);
    if (active)
        font.setWeight(QFont::Bold);
    return font;
}

// Keeps both objects and m_window: Host() and MenuBar() stay non-null until the next Attach
// replaces them or the destructor ends them.
void cNeoCaption::Detach()
{
    if (m_host)
        m_host->Detach(); // gives the window its own menu bar back
    if (m_menuBar)
        m_menuBar->Detach();
}

void cNeoCaption::Attach(QWidget *f, const QImage &PicCaption, const QImage &PicBorder, int lButtonWidth,
    int lButtonHeight, int lActiveLeftEnd, int lActiveRightStart, int lActiveRightEnd, int lInactiveOffset)
{
    const WindowUpdateLock lock(f);
    // The previous window must be released while the old host and menu bar still exist, as both
    // are replaced further down.
    Detach();
    m_captionPicture = cMemDC();
    m_captionPicture.CreateFromPicture(PicCaption);
    m_borderPicture = cMemDC();
    m_borderPicture.CreateFromPicture(PicBorder);
    m_captionWork = cMemDC();
    m_borderWork = cMemDC();

    // The pictures' heights set the frame's size: a caption picture 30 high and a border picture 4
    // high give a top margin of 30 and 4 on the other three sides.
    m_skin.captionHeight = m_captionPicture.Height();
    m_skin.borderSize = m_borderPicture.Height();
    m_skin.borderPictureWidth = m_borderPicture.Width();
    m_skin.buttonWidth = lButtonWidth;
    m_skin.buttonHeight = lButtonHeight;
    m_skin.activeLeftEnd = lActiveLeftEnd;
    m_skin.activeRightStart = lActiveRightStart;
    m_skin.activeRightEnd = lActiveRightEnd;
    m_skin.inactiveOffset = lInactiveOffset;
    m_window = f;
    // Rectangles from an earlier window would otherwise take presses until the next paint.
    for (int i = 0; i < 3; ++i) {
        m_buttons[i] = QRect();
        m_present[i] = m_pressed[i] = false;
    }

    m_menuBar = std::make_unique<cMenuBar>();
    m_menuBar->Attach(f);
    m_menuBar->SetMenuFont(m_menuFont);
    m_menuBar->SetMenuColors(m_activeMenuColor, m_activeMenuColorOver, m_inactiveMenuColor, m_menuBackgroundColor);
    m_menuBar->setCaptionHeight(m_skin.captionHeight);

    // Stored in m_host before it attaches, so a callback during Attach already finds the host, as
    // well as the window, skin and menu bar set above.
    m_host = std::make_unique<cNCCalcSize>();
    m_host->Attach(this);
    m_host->Display(f);

    if (f && f->isVisible()) {
        f->raise();
        f->activateWindow();
        f->setFocus();
        SendChromeMessage(f, ChromeMsg::NcActivate, 1, 0);
    }
}

void cNeoCaption::GetTopMarginHeight(int &cy)
{
    cy = m_captionPicture.Height();
}

// The border picture's height, not its width, is the thickness of the side borders as well as the
// bottom one.
void cNeoCaption::GetLeftMarginWidth(int &cx)
{
    cx = m_borderPicture.Height();
}

void cNeoCaption::GetRightMarginWidth(int &cx)
{
    cx = m_borderPicture.Height();
}

void cNeoCaption::GetBottomMarginHeight(int &cy)
{
    cy = m_borderPicture.Height();
}

bool cNeoCaption::windowActive() const
{
    return m_host && m_host->WindowActive();
}

// State 0 is the normal image and 1 the pressed one. Position, presence and the maximised look
// come from the last NCPaint; an absent button or an index outside 0 to 2 draws nothing.
void cNeoCaption::DrawCaptionButton(QPainter &dc, int button, int state)
{
    const QImage *picture = m_captionPicture.hdc();
    if (!picture || button < 0 || button > 2 || !m_present[button])
        return;
    const QRect source = neoCaptionButtonImage(m_skin, button, m_maximized, state);
    dc.drawImage(m_buttons[button].topLeft(), *picture, source);
}

void cNeoCaption::NCPaint(QPainter *hdc, int lLeft, int lTop, int lRight, int lBottom)
{
    const QImage *caption = m_captionPicture.hdc();
    const QImage *border = m_borderPicture.hdc();
    if (!hdc || !caption || !border || !m_window)
        return;
    const WindowStyle style = WindowStyle::of(m_window);
    const bool active = windowActive();
    NeoCaptionFrame frame;
    frame.left = lLeft;
    frame.top = lTop;
    frame.right = lRight;
    frame.bottom = lBottom;
    frame.active = active;
    frame.hasClose = style.sysMenu;
    frame.hasMaximize = style.maximizeBox;
    frame.hasMinimize = style.minimizeBox;
    frame.maximized = style.maximized;
    const NeoCaptionLayout layout = layoutNeoCaption(m_skin, frame);
    const int capH = m_skin.captionHeight, b = m_skin.borderSize;

    // The right and bottom edges are inclusive: left 0 and right 299 make a row 300 wide.
    m_captionWork.setWidth(lRight - lLeft + 1);
    m_captionWork.setHeight(capH);
    m_borderWork.setWidth(2 * m_borderPicture.Width());
    m_borderWork.setHeight(lBottom - lTop + 1);
    QImage *row = m_captionWork.hdc();
    QImage *sides = m_borderWork.hdc();
    if (!row || !sides)
        return;

    // Must be stored before the row is painted, because DrawCaptionButton reads these members and
    // not the layout.
    m_maximized = style.maximized;
    for (int i = 0; i < 3; ++i) {
        m_present[i] = layout.present[i];
        m_buttons[i] = layout.buttons[i];
    }

    const QFont titleFont = TitleFont(m_captionFont, active);
    {
        QPainter p(row);
        // Replaces pixels instead of blending, so nothing of the surface's earlier content shows
        // through translucent parts of the picture.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(layout.leftEnd.target, *caption, layout.leftEnd.source);
        p.drawImage(layout.rightEnd.target, *caption, layout.rightEnd.source);
        for (int i = 0; i < 3; ++i)
            DrawCaptionButton(p, i, 0);
        for (const ImageCopy &tile : layout.middleTiles)
            p.drawImage(tile.target, *caption, tile.source);
        // Text has to blend with the caption beneath it, so that its smoothed edges come out
        // right.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        const QString title = m_window->windowTitle();
        if (!layout.textRect.isEmpty() && !title.isEmpty()) {
            p.setFont(titleFont);
            p.setPen(ChromeColors::oleColor(active ? m_activeCaptionColor : m_inactiveCaptionColor));
            const QString shown = p.fontMetrics().elidedText(title, Qt::ElideRight, layout.textRect.width());
            p.drawText(layout.textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
        }
    }

    if (m_menuBar && m_host) {
        m_menuBar->sethMenu(m_host->hMenu());
        QFont menuFont = titleFont;
        menuFont.setWeight(QFont::Normal);
        m_menuBar->Render(
            menuFont, row, layout.menuLeft, layout.menuTop, layout.menuWidth, layout.menuHeight, layout.menuYOffset);
    }
    hdc->drawImage(QPoint(0, 0), *row);

    // Side borders: one tile of each, then the filled rows copied below themselves, doubling.
    {
        QPainter p(sides);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(layout.leftTile.target, *border, layout.leftTile.source);
        p.drawImage(layout.rightTile.target, *border, layout.rightTile.source);
        // With b 4, sideTop 30 and sideFillEnd 50, copies of 4, 8 and 16 rows land at 34, 38 and
        // 46, and next ends at 62: three copies instead of five tiles. Rows past the image are
        // clipped. Without the b > 0 test a zero run would never advance and the loop would not
        // end.
        int next = layout.sideTop + b;
        int run = b;
        while (b > 0 && next < layout.sideFillEnd) {
            // Taken as a separate image because the painter is writing to the one being read.
            const QImage filled = sides->copy(QRect(0, layout.sideTop, 2 * b, run));
            p.drawImage(QPoint(0, next), filled);
            next += run;
            run *= 2;
        }
    }
    hdc->drawImage(layout.leftColumnTarget, *sides, QRect(0, layout.sideTop, b, layout.sideHeight));
    hdc->drawImage(layout.rightColumnTarget, *sides, QRect(b, layout.sideTop, b, layout.sideHeight));

    {
        // The caption row is already on the target, so its surface can be reused for the bottom
        // border, which needs only the first b rows.
        QPainter p(row);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (const ImageCopy &tile : layout.bottomTiles)
            p.drawImage(tile.target, *border, tile.source);
    }
    hdc->drawImage(QPoint(lLeft, layout.bottomY), *row, QRect(0, 0, row->width(), b));
}

// Leaves eHitTest as the caller set it when the point meets neither icon, button nor menu item.
void cNeoCaption::HitTest(int X, int Y, int &eHitTest)
{
    const QPoint point(X, Y);
    if (neoCaptionIconRect().contains(point)) {
        eHitTest = HitTest::HTSYSMENU;
        return;
    }
    bool onButton = false;
    for (int i = 0; i < 3; ++i) {
        if (m_present[i] && m_buttons[i].contains(point)) {
            // The same code as for the icon; NCMouseDown tells them apart, since it handles
            // presses on buttons only.
            eHitTest = HitTest::HTSYSMENU;
            onButton = true;
            break;
        }
    }
    // The menu's items reach into the caption band: over an item the pointer belongs to the
    // menu bar (client area to the window system), not to the caption drag.
    if (!onButton && m_menuBar && m_window && m_menuBar->ItemAtPoint(m_window->mapToGlobal(point)) > 0)
        eHitTest = HitTest::HTMENU;
    // A held button shows pressed while the pointer is over it and normal while it is not.
    if (m_host && (m_pressed[0] || m_pressed[1] || m_pressed[2])) {
        m_host->WithWindowDC([&](QPainter &dc, const QRect &) {
            for (int i = 0; i < 3; ++i) {
                if (m_present[i] && m_pressed[i])
                    DrawCaptionButton(dc, i, m_buttons[i].contains(point) ? 1 : 0);
            }
        });
    }
}

// Only marks and shows the press; the command waits for the release. A press elsewhere leaves
// bHandled untouched.
void cNeoCaption::NCMouseDown(int X, int Y, bool &bHandled, QPainter *hdc, int, int, int, int)
{
    const QPoint point(X, Y);
    for (int i = 0; i < 3; ++i) {
        if (m_present[i] && m_buttons[i].contains(point)) {
            if (hdc)
                DrawCaptionButton(*hdc, i, 1);
            m_pressed[i] = true;
            bHandled = true;
        }
    }
}

// A command needs press and release on the same button: pressing close, sliding off and releasing
// does nothing.
void cNeoCaption::NCMouseUp(int X, int Y, QPainter *hdc, int, int, int, int)
{
    const QPoint point(X, Y);
    if (m_host) {
        if (m_present[NeoCaptionLayout::Close] && m_buttons[NeoCaptionLayout::Close].contains(point)
            && m_pressed[NeoCaptionLayout::Close])
            m_host->SysCommand(SysCmd::SC_CLOSE);
        // The window's state is read afresh here, not taken from the last paint.
        if (m_present[NeoCaptionLayout::Maximize] && m_buttons[NeoCaptionLayout::Maximize].contains(point)
            && m_pressed[NeoCaptionLayout::Maximize])
            m_host->SysCommand(WindowStyle::of(m_window).maximized ? SysCmd::SC_RESTORE : SysCmd::SC_MAXIMIZE);
        if (m_present[NeoCaptionLayout::Minimize] && m_buttons[NeoCaptionLayout::Minimize].contains(point)
            && m_pressed[NeoCaptionLayout::Minimize])
            m_host->SysCommand(SysCmd::SC_MINIMIZE);
    }
    // Every button is let go wherever the pointer was released, so no press outlives the mouse
    // button.
    for (int i = 0; i < 3; ++i) {
        if (hdc)
            DrawCaptionButton(*hdc, i, 0);
        m_pressed[i] = false;
    }
}

void cNeoCaption::InitMenuPopup(QMenu *popup, qintptr)
{
    if (m_menuBar)
        m_menuBar->PreparePopup(popup);
}

void cNeoCaption::ExitMenuLoop()
{
    if (m_menuBar)
        m_menuBar->RestorePopups();
}

bool cNeoCaption::AltKeyAccelerator(int vKey)
{
    return m_menuBar && m_menuBar->OpenMenuByMnemonic(vKey);
}
