/*
 * Paints a 64-pixel sheet back to front, anew on each call: frame, header band, grid, then letters
 * over the band.
 */
#include "SpreadsheetIcon.h"

#include <QPainter>
#include <QPixmap>

namespace SpreadsheetIcon
{

QIcon icon()
{
    constexpr int size = 64;
    QPixmap pix(size, size);
    // A new pixmap's pixels are undefined until filled.
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF sheet(6, 4, 52, 56);
    p.setPen(QPen(QColor(0x1D, 0x6F, 0x42), 2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(sheet, 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1D, 0x6F, 0x42));
    p.drawRect(QRectF(7, 5, 50, 12));
    p.setPen(QPen(QColor(0x9C, 0xC3, 0xA8), 1));
    // Rows fall at 28, 38, 48 and 58, inside the sheet's lower edge at 60.
    for (int y = 28; y < 60; y += 10)
        p.drawLine(QPointF(8, y), QPointF(56, y));
    for (int x = 22; x < 56; x += 14)
        p.drawLine(QPointF(x, 18), QPointF(x, 58));
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(10);
    p.setFont(f);
    p.drawText(QRectF(7, 5, 50, 12), Qt::AlignCenter, QStringLiteral("XLSX"));
    // Painting ends before the icon takes the pixmap.
    p.end();
    return QIcon(pix);
}

}
