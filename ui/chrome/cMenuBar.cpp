/*
 * Draws a QMenuBar's top-level menus inside a window's caption and opens them by mouse or
 * mnemonic. Attach hooks the window's messages, which come back through WindowProc. Render lays
 * out the items and fills the frames and popups that hit testing relies on, so it must run before
 * an item can be found. Hover and press state is kept as item numbers, and a change asks the
 * window for a repaint. PreparePopup dresses a popup and records its items for PopupItemStyle and
 * the mnemonic keys; RestorePopups undoes this when the menu loop ends.
 */
#include "cMenuBar.h"

#include "CTimer.h"
#include "ChromeColors.h"
#include "ChromeMessage.h"
#include "ChromePainting.h"
#include "ChromeSeams.h"
#include "MSubclass.h"
#include "PointerState.h"
#include "PopupItemStyle.h"
#include "WindowUpdateLock.h"
#include "cToolbarMenu.h"

#include <QAction>
#include <QFontMetrics>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

namespace
{

// The text a popup shows for an action: its text and, when it has none of its own after a
// tab, its shortcut.
QString shownText(const QAction *action)
{
    QString text = action->text();
    // This matches the text QMenu passes in its style option, which RecordForText compares: "Open"
    // with Ctrl+O becomes, for example, "Open", a tab and "Ctrl+O".
    if (!text.contains(QLatin1Char('\t')) && !action->shortcut().isEmpty())
        text += QLatin1Char('\t') + action->shortcut().toString(QKeySequence::NativeText);
    return text;
}

constexpr int SurfaceDpi = 96;

} // namespace

cMenuBar::cMenuBar()
    : m_menuFont(ChromePainting::defaultFontObject())
    , m_style(new PopupItemStyle(this))
{
}

cMenuBar::~cMenuBar()
{
    // Nothing may be left pointing here: the engine's lists, the tracker, a ticking hover timer
    // or a popup still wearing the bar's style.
    Detach();
    RestorePopups();
    m_cTmr.reset();
}

QList<int> cMenuBar::messages() const
{
    return { QEvent::MouseButtonPress, QEvent::MouseMove, ChromeMsg::MenuChar };
}

void cMenuBar::Attach(QWidget *window)
{
    const WindowUpdateLock lock(window);
    // Leaving the former window first keeps the bar from being attached to two windows at once, or
    // twice to the same one.
    Detach();
    m_window = window;
    if (window) {
        // A window that ends takes the bar's attachment with it; the hover poll stops too.
        m_windowGone = connect(window, &QObject::destroyed, this, [this] { Detach(); });
    }
    if (window && !window->hasMouseTracking()) {
        // The hover look follows every pointer move, not only those with a button held.
        window->setMouseTracking(true);
        // Remembered so that Detach turns tracking off only where the bar turned it on.
        m_setTracking = true;
    }
    m_tracker = std::make_unique<cToolbarMenu>();
    m_tracker->Bind(window, this);
    for (int msg : messages())
        MSubclass::AttachMessage(this, window, msg);
}

// May run repeatedly: Attach, the window's end and the destructor all call it, and with no window
// or tracker left those steps are skipped.
void cMenuBar::Detach()
{
    if (m_windowGone)
        disconnect(m_windowGone);
    if (m_window) {
        for (int msg : messages())
            MSubclass::DetachMessage(this, m_window, msg);
        if (m_setTracking)
            m_window->setMouseTracking(false);
    }
    m_setTracking = false;
    m_window = nullptr;
    if (m_tracker) {
        m_tracker->Unbind();
        m_tracker.reset();
    }
    // The hover timer is stopped but kept, for the next attachment to reuse.
    if (m_cTmr)
        m_cTmr->setInterval(0);
}

void cMenuBar::SetMenuColors(quint32 text, quint32 hotText, quint32 inactive, quint32 background)
{
    m_textColor = text;
    m_hotTextColor = hotText;
    m_inactiveColor = inactive;
    m_backgroundColor = background;
}

QColor cMenuBar::TextColor() const
{
    return ChromeColors::oleColor(m_textColor);
}

QColor cMenuBar::HotTextColor() const
{
    return ChromeColors::oleColor(m_hotTextColor);
}

QColor cMenuBar::BackgroundColor() const
{
    return ChromeColors::oleColor(m_backgroundColor);
}

QFont cMenuBar::MenuDrawFont() const
{
    return ChromePainting::resolvedFont(m_menuFont, SurfaceDpi);
}

// Render and OpenMenuByMnemonic both number items by this filtered list, counting from 1, so the
// filter must stay common to both; an action without a submenu, a separator or a hidden action
// takes no number.
QList<QAction *> cMenuBar::barItems(const QMenuBar *menu)
{
    QList<QAction *> items;
    if (!menu)
        return items;
    for (QAction *action : menu->actions()) {
        if (action->menu() && !action->isSeparator() && action->isVisible())
            items << action;
    }
    return items;
}

void cMenuBar::Render(const QFont &font, QImage *dc, int left, int top, int width, int height, int yOffset)
{
    if (!m_hMenu)
        return;
    m_surface.setWidth(width);
    m_surface.setHeight(height);
    m_count = 0;
    m_frames.clear();
    m_popups.clear();
    const QList<QAction *> items = barItems(m_hMenu);
    if (items.isEmpty())
        return;

    // The items are laid out even when there is no room to draw them, so they can be opened.
    QImage *surface = m_surface.hdc();
    const bool draw = surface && dc && width > 0 && height > 0;
    QPainter p;
    if (draw) {
        p.begin(surface);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // The caption picture already in dc goes under the items, taken from the same rows, top +
        // 2 onward, that the finished strip is copied back to.
        p.drawImage(QPoint(0, 0), *dc, QRect(left, top + 2, width, height));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setFont(font);
    }
    const QFontMetrics fm(font);
    const int flags = Qt::TextShowMnemonic | Qt::TextSingleLine;
    int x = 8;
    for (QAction *action : items) {
        const QString text = action->text();
        const QSize size = fm.size(flags, text);
        // A text 40 wide at x 8 has a frame over columns 6 to 49; the next text starts at 59 and
        // its frame at 57, leaving 7 columns between.
        const QRect textRect(x, 2, size.width(), size.height());
        const QRect frame = textRect.adjusted(-2, -2, 2, 2);
        ++m_count;
        const int n = m_count;
        const bool pressed = m_pressed == n, hot = m_hot == n;
        if (draw) {
            QRect drawAt = textRect;
            if (pressed && hot) {
                ChromePainting::drawEdge(p, frame, ChromePainting::SunkenOuter);
                drawAt.translate(1, 1);
            } else if (pressed || hot) {
                ChromePainting::drawEdge(p, frame, ChromePainting::RaisedInner);
            }
            p.setPen(pressed || hot ? HotTextColor() : TextColor());
            p.drawText(drawAt, flags, text);
        }
        // yOffset makes the frame relative to the caption's bottom: with a caption of 30 and an
        // offset of -13, a frame top of 0 is stored as -13, which ItemScreenRect turns back into
        // window row 17.
        m_frames << frame.translated(left, yOffset);
        m_popups << action->menu();
        x += size.width() + 11;
    }
    if (!draw)
        return;
    p.end();
    QPainter back(dc);
    back.setCompositionMode(QPainter::CompositionMode_Source);
    back.drawImage(QPoint(left, top + 2), *surface, QRect(0, 0, width, height));
}

QRect cMenuBar::ItemFrame(int item) const
{
    return item >= 1 && item <= m_frames.size() ? m_frames[item - 1] : QRect();
}

int cMenuBar::ItemAtPoint(const QPoint &screenPoint) const
{
    if (!m_window)
        return 0;
    // The inverse of ItemScreenRect: frames are kept relative to the bottom of the caption.
    const QPoint p = m_window->mapFromGlobal(screenPoint) - QPoint(0, m_captionHeight);
    for (int i = 0; i < m_frames.size(); ++i) {
        if (m_frames[i].contains(p))
            return i + 1;
    }
    return 0;
}

QMenu *cMenuBar::ItemSubMenu(int item) const
{
    return item >= 1 && item <= m_popups.size() ? m_popups[item - 1].data() : nullptr;
}

QRect cMenuBar::ItemScreenRect(int item) const
{
    if (item < 1 || item > m_frames.size() || !m_window)
        return QRect();
    const QPoint origin = m_window->mapToGlobal(QPoint(0, 0));
    return m_frames[item - 1].translated(origin.x(), origin.y() + m_captionHeight);
}

void cMenuBar::ncPaint()
{
    SendChromeMessage(m_window, ChromeMsg::NcPaint);
}

void cMenuBar::SetItemPressed(int item, bool pressed)
{
    if (pressed)
        m_pressed = item;
    else if (m_pressed == item)
        m_pressed = -1;
    ncPaint();
}

void cMenuBar::SetHotItem(int item)
{
    m_hot = item;
    ncPaint();
}

int cMenuBar::itemUnderCursor() const
{
    if (m_count == 0)
        return 0;
    return ItemAtPoint(ChromeSeams::pointer().pos());
}

// Runs on mouse moves and on the timer's ticks. The polling is needed because a pointer that
// leaves the window sends no further move here, and the hot look would stay.
void cMenuBar::hoverCheck()
{
    const int item = itemUnderCursor();
    if (item != m_hot) {
        m_hot = item;
        ncPaint();
    }
    if (!m_cTmr) {
        m_cTmr = std::make_unique<CTimer>(ChromeSeams::timers());
        connect(m_cTmr.get(), &CTimer::ThatTime, this, &cMenuBar::hoverCheck);
    }
    if (m_hot >= 1 || m_pressed != 0) {
        // Button releases are not among the attached messages, so the poll notices them: the press
        // is cleared here, and if no item is hot either, the next tick stops the timer.
        if (m_pressed > 0 && !ChromeSeams::pointer().leftButtonDown()) {
            m_pressed = 0;
            ncPaint();
        }
        m_cTmr->setInterval(50);
    } else {
        m_cTmr->setInterval(0);
    }
}

void cMenuBar::runLoop(int item)
{
    if (m_cTmr)
        m_cTmr->setInterval(0);
    // A handler run from the menu loop may destroy the bar; its destructor has then restored the
    // popups, and no member may be touched.
    QPointer<cMenuBar> self(this);
    if (m_tracker)
        m_tracker->RunMenuLoop(item);
    if (self)
        RestorePopups();
}

qint32 cMenuBar::WindowProc(QObject *hwnd, QEvent *event)
{
    switch (int(event->type())) {
    case QEvent::MouseMove: {
        const qint32 result = MSubclass::CallOldWindowProc(hwnd, event);
        hoverCheck();
        return result;
    }
    case QEvent::MouseButtonPress: {
        const qint32 result = MSubclass::CallOldWindowProc(hwnd, event);
        if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return result;
        const int item = itemUnderCursor();
        if (item != m_pressed) {
            m_pressed = item;
            ncPaint();
        }
        if (item > 0)
            runLoop(item);
        return result;
    }
    case ChromeMsg::MenuChar: {
        auto *message = dynamic_cast<ChromeMessage *>(event);
        // The low 16 bits of wParam are the typed character, the high 16 bits flags; with 0x2000
        // set there, the message goes on to the window's own handling.
        if (message && !((message->wParam >> 16) & 0x2000)) {
            const QString typed = QString(QChar(char16_t(message->wParam & 0xFFFF))).toUpper();
            // Only compared with the records, never dereferenced.
            const auto *menu = reinterpret_cast<const QMenu *>(message->lParam);
            for (const PopupRecord &r : std::as_const(m_records)) {
                // The first match wins; an item at position 2 answers MNC_EXECUTE + 2.
                if (r.menu == menu && !r.mnemonic.isEmpty() && r.mnemonic == typed)
                    return qint32(r.position + MNC_EXECUTE);
            }
        }
        return MSubclass::CallOldWindowProc(hwnd, event);
    }
    default:
        return 0;
    }
}

bool cMenuBar::OpenMenuByMnemonic(int vKey)
{
    if (!m_hMenu || vKey <= 0 || vKey > 0xFFFF)
        return false;
    // Compared as it is with the upper-cased mnemonic: 70 (F) opens "&File", 102 (f) does not.
    const QChar key { char16_t(vKey) };
    bool matched = false;
    const QList<QAction *> items = barItems(m_hMenu);
    QPointer<cMenuBar> self(this);
    for (int i = 0; i < items.size(); ++i) {
        const QString text = items[i] ? items[i]->text() : QString();
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        if (text.isEmpty() || amp < 0 || amp == text.size() - 1)
            continue;
        if (text.at(amp + 1).toUpper() != key)
            continue;
        SetItemPressed(i + 1, true);
        runLoop(i + 1);
        if (!self)
            return true;
        // The search goes on, so items sharing a mnemonic are opened one after another.
        matched = true;
    }
    return matched;
}

void cMenuBar::PreparePopup(QMenu *menu)
{
    if (!menu)
        return;
    bool prepared = false;
    // A popup prepared again must keep its first entry: by now its style is the bar's own, and
    // saving that would lose the original one.
    for (const Prepared &p : std::as_const(m_prepared))
        prepared = prepared || p.menu == menu;
    if (!prepared) {
        Prepared p;
        p.menu = menu;
        p.hadOwnStyle = menu->testAttribute(Qt::WA_SetStyle);
        p.previousStyle = menu->style();
        m_prepared << p;
        menu->setStyle(m_style.get());
    }
    // The records of this popup are taken afresh, so items changed or added since are drawn too.
    m_records.erase(
        std::remove_if(m_records.begin(), m_records.end(), [menu](const PopupRecord &r) { return r.menu == menu; }),
        m_records.end());
    const QFont font = MenuDrawFont();
    const QFontMetrics fm(font);
    const int flags = Qt::TextSingleLine | Qt::TextShowMnemonic;
    int widestCaption = 0, widestAccelerator = 0;
    const QList<QAction *> actions = menu->actions();
    const qsizetype first = m_records.size();
    for (int p = 0; p < actions.size(); ++p) {
        QAction *action = actions[p];
        PopupRecord r = PopupRecord::fromText(action->isSeparator() ? QString() : shownText(action));
        r.menu = menu;
        r.position = p;
        r.action = action;
        r.separator = action->isSeparator();
        const QSize captionSize = fm.size(flags, r.caption);
        widestCaption = qMax(widestCaption, captionSize.width() + 1);
        if (!r.acceleratorText.isEmpty())
            widestAccelerator = qMax(widestAccelerator, fm.size(flags, r.acceleratorText).width() + 1);
        if (!r.separator)
            m_textHeight = captionSize.height() + 1;
        m_records << r;
    }
    // The widest texts are known only after all items are measured; with captions 40 and 60 wide
    // each record gets 61, so accelerator texts line up in one column.
    for (qsizetype i = first; i < m_records.size(); ++i) {
        m_records[i].captionWidth = widestCaption;
        m_records[i].acceleratorWidth = widestAccelerator;
    }
}

void cMenuBar::RestorePopups()
{
    for (const Prepared &p : std::as_const(m_prepared)) {
        if (!p.menu)
            continue;
        // A popup that had a style set on it, if that style still exists, gets it back; otherwise
        // nullptr returns it to the inherited style.
        if (p.hadOwnStyle && p.previousStyle)
            p.menu->setStyle(p.previousStyle);
        else
            p.menu->setStyle(nullptr);
    }
    m_prepared.clear();
    m_records.clear();
}

// The pointer goes into m_records and holds only until the next PreparePopup or RestorePopups.
const PopupRecord *cMenuBar::RecordFor(const QMenu *menu, const QAction *action) const
{
    for (const PopupRecord &r : m_records) {
        if (r.menu == menu && r.action == action)
            return &r;
    }
    return nullptr;
}

const PopupRecord *cMenuBar::RecordForText(const QMenu *menu, const QString &text, bool separator) const
{
    for (const PopupRecord &r : m_records) {
        if (r.menu != menu)
            continue;
        // Separators carry no text, so the first one stands for all of them; they share one height
        // and width.
        if (separator ? r.separator : (!r.separator && r.text == text))
            return &r;
    }
    return nullptr;
}
