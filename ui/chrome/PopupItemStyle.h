#pragma once
// The look of the caption menu bar's popup items, put on a popup while it is open: items are
// measured and painted in the bar's font and colours at fixed positions (caption at 24,
// accelerator text after the widest caption, check and radio marks in a sunken square, a raised
// frame on the highlighted item, embossed text on a disabled one). An item the bar has no
// record of keeps the style's own look.

#include <QPointer>
#include <QProxyStyle>

class cMenuBar;
struct PopupRecord;

// Where the parts of one popup item go inside its rectangle.
struct PopupItemGeometry {
    QRect checkBox;
    QRect caption;
    QRect accelerator; // empty without accelerator text
    QRect frame;
    QRect separator; // the 2-pixel line of a separator
};

PopupItemGeometry popupItemGeometry(const QRect &item, int captionWidth, bool hasAccelerator);

class PopupItemStyle : public QProxyStyle
{
public:
    explicit PopupItemStyle(cMenuBar *bar);

    QSize sizeFromContents(
        ContentsType type, const QStyleOption *option, const QSize &size, const QWidget *widget) const override;
    void drawControl(
        ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const override;

    // Paints one item as the bar draws it.
    static void paintItem(QPainter &p, const QRect &rect, const PopupRecord &record, bool highlighted, bool disabled,
        bool checked, bool radio, const QFont &font, const QColor &text, const QColor &hotText,
        const QColor &background);

private:
    QPointer<cMenuBar> m_bar;
};
