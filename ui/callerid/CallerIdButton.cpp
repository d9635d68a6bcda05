/*
 * Paints a push button wholly by hand: the look chosen at construction fixes its preferred size
 * and colours, and the base class supplies the caption, the clicks and the pressed and enabled
 * states that painting reads.
 */
#include "CallerIdButton.h"

#include <QPainter>
#include <QPainterPath>

namespace callerid
{

CaptionButton::CaptionButton(const QString &caption, Look look, QWidget *parent)
    : QAbstractButton(parent)
    , m_look(look)
{
    setText(caption);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus); // picture buttons take no focus
    QFont f = font();
    f.setPointSizeF(9);
    setFont(f);
}

QSize CaptionButton::sizeHint() const
{
    // The caption is not measured, so a longer one needs a size set by the caller.
    return m_look == Look::Green ? QSize(50, 19) : QSize(49, 22);
}

void CaptionButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, the one-pixel outline runs through pixel centres and stays
    // inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    QColor edge, textColour;
    if (m_look == Look::Green) {
        g.setColorAt(0, QColor(0x6C, 0xC0, 0x4A));
        g.setColorAt(1, QColor(0x2E, 0x8B, 0x22));
        edge = QColor(0x1F, 0x66, 0x17);
        textColour = Qt::white;
    } else {
        g.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
        g.setColorAt(1, QColor(0xC6, 0xDB, 0xF5));
        edge = QColor(0x6E, 0x8F, 0xC0);
        textColour = QColor(0x10, 0x30, 0x60);
    }
    // Pressed, the top takes the bottom colour, which makes the fill flat.
    if (isDown()) {
        g.setColorAt(0, g.stops().last().second);
    }
    if (!isEnabled())
        textColour = QColor(0x90, 0x90, 0x90);
    QPainterPath path;
    path.addRoundedRect(r, 3, 3);
    p.fillPath(path, g);
    p.setPen(edge);
    p.drawPath(path);
    p.setPen(textColour);
    p.drawText(rect(), Qt::AlignCenter, text());
}

}
