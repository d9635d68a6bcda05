#pragma once
// Shows a window's menu inside a custom-painted caption: draws the items that open a popup into
// the caption image, follows the pointer over them (hot and pressed looks, polled every 50 ms
// while over an item), opens their popups through its tracker, paints the popups' items in its
// own font and colours, and answers mnemonic keys in its popups and Alt plus an item's mnemonic.
// Bar items are numbered 1 … count over the items that open a popup only, for drawing and for
// Alt keys alike.

#include "ISubclass.h"
#include "PopupRecord.h"
#include "cMemDC.h"

#include <QFont>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QVector>
#include <memory>

class CTimer;
class PopupItemStyle;
class QAction;
class QMenu;
class QMenuBar;
class QStyle;
class QWidget;
class cToolbarMenu;

class cMenuBar : public QObject, public ISubclass
{
    Q_OBJECT
public:
    cMenuBar();
    ~cMenuBar() override;

    QMenuBar *hMenu() const { return m_hMenu; }
    void sethMenu(QMenuBar *menu) { m_hMenu = menu; }
    void Attach(QWidget *window);
    void Detach();
    void setCaptionHeight(int height) { m_captionHeight = height; }
    // Draws the bar on dc over the area (left, top + 2, width, height); item frames are kept
    // moved by (left, yOffset).
    void Render(const QFont &font, QImage *dc, int left, int top, int width, int height, int yOffset);

    void SetMenuFont(const QFont &font) { m_menuFont = font; }
    void SetMenuColors(quint32 text, quint32 hotText, quint32 inactive, quint32 background);
    bool OpenMenuByMnemonic(int vKey);
    int ItemAtPoint(const QPoint &screenPoint) const;
    int ItemCount() const { return m_count; }
    QMenu *ItemSubMenu(int item) const;
    void SetItemPressed(int item, bool pressed);
    QRect ItemScreenRect(int item) const;
    void SetHotItem(int item);
    void PreparePopup(QMenu *menu);
    void RestorePopups();

    // For the popup look and for tests.
    QRect ItemFrame(int item) const;
    int PressedItem() const { return m_pressed; }
    int HotItem() const { return m_hot; }
    CTimer *HoverTimer() const { return m_cTmr.get(); }
    cToolbarMenu *Tracker() const { return m_tracker.get(); }
    QWidget *Window() const { return m_window; }
    const PopupRecord *RecordFor(const QMenu *menu, const QAction *action) const;
    const PopupRecord *RecordForText(const QMenu *menu, const QString &text, bool separator) const;
    int TextHeight() const { return m_textHeight; }
    QFont MenuDrawFont() const;
    QColor TextColor() const;
    QColor HotTextColor() const;
    QColor BackgroundColor() const;

    EMsgResponse MsgResponse() override { return MsgConsume; }
    qint32 WindowProc(QObject *hwnd, QEvent *event) override;

    // The bar items: the menu's actions that open a popup, in order.
    static QList<QAction *> barItems(const QMenuBar *menu);

private:
    QList<int> messages() const;
    int itemUnderCursor() const;
    void hoverCheck();
    void ncPaint();
    void runLoop(int item);

    struct Prepared {
        QPointer<QMenu> menu;
        bool hadOwnStyle = false;
        QPointer<QStyle> previousStyle;
    };

    cMemDC m_surface;
    std::unique_ptr<cToolbarMenu> m_tracker;
    QPointer<QMenuBar> m_hMenu;
    QPointer<QWidget> m_window;
    QVector<QRect> m_frames;
    QVector<QPointer<QMenu>> m_popups;
    int m_count = 0;
    int m_pressed = 0;
    int m_hot = 0;
    quint32 m_textColor = 0;
    quint32 m_hotTextColor = 0;
    quint32 m_inactiveColor = 0x808080;
    quint32 m_backgroundColor = 0xFFFFFF;
    int m_captionHeight = 0;
    QVector<PopupRecord> m_records;
    QVector<Prepared> m_prepared;
    QFont m_menuFont;
    int m_textHeight = 0;
    std::unique_ptr<CTimer> m_cTmr;
    std::unique_ptr<PopupItemStyle> m_style;
    QMetaObject::Connection m_windowGone;
    bool m_setTracking = false;
};
