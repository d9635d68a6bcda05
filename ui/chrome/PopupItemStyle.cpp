/*
 * Measures and paints the popup items that the bar has records for. sizeFromContents and
 * drawControl look the item up in the bar's records and use its column widths; paintItem then
 * draws at the places popupItemGeometry gives. Both overrides depend on PreparePopup having filled
 * the records first, and fall back to the proxied style when the bar is gone, the widget is no
 * QMenu or no record matches.
 */
#include "PopupItemStyle.h"

#include "ChromeColors.h"
#include "ChromePainting.h"
#include "PopupRecord.h"
#include "cMenuBar.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionMenuItem>

PopupItemGeometry popupItemGeometry(const QRect &item, int captionWidth, bool hasAccelerator)
{
    PopupItemGeometry g;
    const int boxHeight = item.height() - 8;
    g.checkBox = QRect(item.left() + 6, item.top() + 4, boxHeight + 1, boxHeight);
    g.caption = QRect(item.left() + 24, item.top(), item.width() - 24, item.height());
    if (hasAccelerator) {
        // With the item at left 0 and 150 wide and a caption width of 60, the accelerator text
        // starts at 92 and gets 58 columns; in an item too narrow for it the width stops at 0
        // rather than going negative.
        const int x = item.left() + 24 + captionWidth + 8;
        g.accelerator = QRect(x, item.top(), qMax(0, item.right() + 1 - x), item.height());
    }
    g.frame = item.adjusted(2, 0, -2, 0);
    // A separator 6 rows high has its 2-row line at rows 2 and 3.
    g.separator = QRect(item.left() + 8, item.top() + (item.height() - 2) / 2, item.width() - 16, 2);
    return g;
}

PopupItemStyle::PopupItemStyle(cMenuBar *bar)
    : m_bar(bar)
{
}

namespace
{

void drawMark(QPainter &p, const QRect &box, bool radio, const QColor &colour)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r = QRectF(box).adjusted(2, 2, -2, -2);
    if (radio) {
        // Half the smaller side of the inset box, but at least 3 pixels, so a dot stays visible in
        // a low item: a 14 by 13 box leaves 10 by 9, giving 4.5.
        const qreal d = qMax<qreal>(3, qMin(r.width(), r.height()) / 2);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(r.center(), d / 2, d / 2);
    } else {
        QPainterPath tick;
        tick.moveTo(r.left() + r.width() * 0.15, r.top() + r.height() * 0.5);
        tick.lineTo(r.left() + r.width() * 0.42, r.top() + r.height() * 0.78);
        tick.lineTo(r.left() + r.width() * 0.85, r.top() + r.height() * 0.2);
        p.setPen(QPen(colour, 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    }
    p.restore();
}

} // namespace

void PopupItemStyle::paintItem(QPainter &p, const QRect &rect, const PopupRecord &record, bool highlighted,
    bool disabled, bool checked, bool radio, const QFont &font, const QColor &text, const QColor &hotText,
    const QColor &background)
{
    using namespace ChromeColors;
    p.save();
    p.fillRect(rect, background);
    p.setFont(font);
    const PopupItemGeometry g = popupItemGeometry(rect, record.captionWidth, !record.acceleratorText.isEmpty());
    if (record.separator) {
        ChromePainting::drawEdge(
            p, g.separator, ChromePainting::SunkenOuter, ChromePainting::Top | ChromePainting::Bottom);
        p.restore();
        return;
    }
    const QColor colour = highlighted ? hotText : text;
    if (checked) {
        ChromePainting::drawEdge(p, g.checkBox, ChromePainting::SunkenOuter);
        // The light copy, one pixel down and right, goes first so that the dark mark lies over it
        // and looks engraved.
        if (disabled) {
            drawMark(p, g.checkBox.translated(1, 1), radio, sysColor(BtnHighlight));
            drawMark(p, g.checkBox, radio, sysColor(BtnShadow));
        } else {
            drawMark(p, g.checkBox, radio, colour);
        }
    }
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    auto drawText = [&](const QRect &r, const QString &s) {
        if (disabled) {
            ChromePainting::drawEmbossedText(p, r, flags, s);
        } else {
            p.setPen(colour);
            p.drawText(r, flags, s);
        }
    };
    drawText(g.caption, record.caption);
    if (!record.acceleratorText.isEmpty())
        drawText(g.accelerator, record.acceleratorText);
    if (highlighted && !disabled)
        ChromePainting::drawEdge(p, g.frame, ChromePainting::RaisedInner);
    p.restore();
}

QSize PopupItemStyle::sizeFromContents(
    ContentsType type, const QStyleOption *option, const QSize &size, const QWidget *widget) const
{
    if (type == CT_MenuItem && m_bar) {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        const auto *menu = qobject_cast<const QMenu *>(widget);
        if (item && menu) {
            const bool separator = item->menuItemType == QStyleOptionMenuItem::Separator;
            // The option carries no action, so the record is found by text; every record of a
            // popup holds the same widths, so items with equal text measure alike.
            if (const PopupRecord *r = m_bar->RecordForText(menu, item->text, separator)) {
                // For a caption of 60 and accelerator text of 40 this gives 90 + 48 = 138: the
                // accelerator text starts at 92, ends at 132 and leaves 6 columns.
                int width = r->captionWidth + 30;
                if (r->acceleratorWidth > 0)
                    width += r->acceleratorWidth + 8;
                return QSize(width, r->separator ? 6 : m_bar->TextHeight() + 8);
            }
        }
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

void PopupItemStyle::drawControl(
    ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    if (element == CE_MenuItem && m_bar && painter) {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        const auto *menu = qobject_cast<const QMenu *>(widget);
        if (item && menu) {
            // While painting, the item's rectangle is known, so the action under its centre
            // identifies the record, even when two items share a text.
            const PopupRecord *r = m_bar->RecordFor(menu, menu->actionAt(item->rect.center()));
            if (r) {
                const bool checked = item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked;
                paintItem(*painter, item->rect, *r, item->state & State_Selected, !(item->state & State_Enabled),
                    checked, item->checkType == QStyleOptionMenuItem::Exclusive, m_bar->MenuDrawFont(),
                    m_bar->TextColor(), m_bar->HotTextColor(), m_bar->BackgroundColor());
                return;
            }
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}
