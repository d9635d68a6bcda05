#pragma once
// Dresses a top-level window in a caption and border painted from two pictures: the caption
// row is put together from slices of the caption picture with three caption buttons from the
// same picture, the window title in a chosen font and colour and the window's menu drawn by a
// caption menu bar; the side and bottom borders are tiled from the border picture. It is the
// modifier of a frame host (cNCCalcSize), which feeds it the frame's events.

#include "INCAreaModifier.h"
#include "NeoCaptionLayout.h"
#include "cMemDC.h"

#include <QFont>
#include <QPointer>
#include <memory>

class QImage;
class QWidget;
class cMenuBar;
class cNCCalcSize;

class cNeoCaption : public INCAreaModifier
{
public:
    cNeoCaption();
    ~cNeoCaption() override;

    // Gives the window its plain look and its menu bar back. Harmless when not attached.
    void Detach();
    // Dresses the window. The six integers place the slices and buttons in the caption picture
    // (see NeoCaptionLayout.h). Errors of the subclassing engine reach the caller.
    void Attach(QWidget *f, const QImage &PicCaption, const QImage &PicBorder, int lButtonWidth, int lButtonHeight,
        int lActiveLeftEnd, int lActiveRightStart, int lActiveRightEnd, int lInactiveOffset);

    // Colours are OLE colours (&HBBGGRR or a system colour). The caption colours and font are
    // read at every paint; the menu font and colours are handed to the menu bar at Attach.
    quint32 MenuBackgroundColor() const { return m_menuBackgroundColor; }
    void setMenuBackgroundColor(quint32 oColor) { m_menuBackgroundColor = oColor; }
    quint32 ActiveCaptionColor() const { return m_activeCaptionColor; }
    void setActiveCaptionColor(quint32 oColor) { m_activeCaptionColor = oColor; }
    quint32 InActiveCaptionColor() const { return m_inactiveCaptionColor; }
    void setInActiveCaptionColor(quint32 oColor) { m_inactiveCaptionColor = oColor; }
    QFont CaptionFont() const { return m_captionFont; }
    void setCaptionFont(const QFont &iFnt) { m_captionFont = iFnt; }
    QFont MenuFont() const { return m_menuFont; }
    void setMenuFont(const QFont &iFnt) { m_menuFont = iFnt; }
    quint32 ActiveMenuColor() const { return m_activeMenuColor; }
    quint32 ActiveMenuColorOver() const { return m_activeMenuColorOver; }
    quint32 InActiveMenuColor() const { return m_inactiveMenuColor; }
    void setActiveMenuColor(quint32 oColor) { m_activeMenuColor = oColor; }
    void setActiveMenuColorOver(quint32 oColor) { m_activeMenuColorOver = oColor; }
    void setInActiveMenuColor(quint32 oColor) { m_inactiveMenuColor = oColor; }

    // The font the title is drawn in: bold while the window is active, else as CaptionFont is.
    static QFont TitleFont(const QFont &captionFont, bool active);

    cNCCalcSize *Host() const { return m_host.get(); }
    cMenuBar *MenuBar() const { return m_menuBar.get(); }
    NeoCaptionSkin Skin() const { return m_skin; }
    QRect ButtonRect(int button) const { return m_buttons[button]; }
    bool ButtonPresent(int button) const { return m_present[button]; }
    bool ButtonPressed(int button) const { return m_pressed[button]; }

    // The frame host's calls.
    QWidget *hwnd() override { return m_window; }
    void GetTopMarginHeight(int &cy) override;
    void GetLeftMarginWidth(int &cx) override;
    void GetRightMarginWidth(int &cx) override;
    void GetBottomMarginHeight(int &cy) override;
    void NCPaint(QPainter *hdc, int lLeft, int lTop, int lRight, int lBottom) override;
    void HitTest(int X, int Y, int &eHitTest) override;
    void NCMouseDown(
        int X, int Y, bool &bHandled, QPainter *hdc, int lLeft, int lTop, int lRight, int lBottom) override;
    void NCMouseUp(int X, int Y, QPainter *hdc, int lLeft, int lTop, int lRight, int lBottom) override;
    void InitMenuPopup(QMenu *popup, qintptr lParam) override;
    void ExitMenuLoop() override;
    bool AltKeyAccelerator(int vKey) override;

private:
    void DrawCaptionButton(QPainter &dc, int button, int state);
    bool windowActive() const;

    std::unique_ptr<cNCCalcSize> m_host;
    QPointer<QWidget> m_window;
    cMemDC m_captionPicture;
    cMemDC m_borderPicture;
    cMemDC m_captionWork;
    cMemDC m_borderWork;
    std::unique_ptr<cMenuBar> m_menuBar;
    quint32 m_activeCaptionColor = 0xCCCCCC;
    quint32 m_inactiveCaptionColor = 0x999999;
    QFont m_captionFont;
    quint32 m_activeMenuColor = 0;
    quint32 m_activeMenuColorOver = 0;
    quint32 m_inactiveMenuColor = 0x808080;
    quint32 m_menuBackgroundColor = 0xFFFFFF;
    QFont m_menuFont;
    NeoCaptionSkin m_skin;
    QRect m_buttons[3];
    bool m_present[3] = { false, false, false };
    bool m_pressed[3] = { false, false, false };
    bool m_maximized = false;
};
