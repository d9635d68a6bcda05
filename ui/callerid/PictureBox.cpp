/*
 * Keeps a drawing in an image the size of the widget, so it survives repaints. The drawing methods
 * first fit the image to the widget, then change its pixels and ask for an update; painting only
 * copies the exposed part to the screen. Colours are held as numbers with red in the lowest byte.
 */
#include "PictureBox.h"

#include <QPaintEvent>
#include <QPainter>

PictureBox::PictureBox(QWidget *parent)
    : QWidget(parent)
    , m_backColor(bgrFromColor(palette().color(QPalette::Window)))
    , m_foreColor(bgrFromColor(palette().color(QPalette::WindowText)))
{
    // Qt then skips erasing the background, so painting must cover the whole exposed area.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QColor PictureBox::colorFromBgr(quint32 color)
{
    // For example, 0x0000FF is pure red and 0xFF0000 pure blue.
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

quint32 PictureBox::bgrFromColor(const QColor &color)
{
    return quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16);
}

void PictureBox::setBackColor(quint32 color)
{
    m_backColor = color;
    Cls();
}

void PictureBox::setForeColor(quint32 color)
{
    m_foreColor = color;
}

// Resizing keeps the drawing at the top left: new area gets the background colour, and what a
// smaller size cuts off is lost. At least 1 by 1, so the image is never null.
void PictureBox::fitImage()
{
    const QSize wanted = size().expandedTo(QSize(1, 1));
    if (m_image.size() == wanted)
        return;
    QImage grown(wanted, QImage::Format_RGB32);
    grown.fill(colorFromBgr(m_backColor));
    if (!m_image.isNull()) {
        QPainter painter(&grown);
        painter.drawImage(0, 0, m_image);
    }
    m_image = grown;
}

void PictureBox::Cls()
{
    fitImage();
    m_image.fill(colorFromBgr(m_backColor));
    update();
}

void PictureBox::Line(int x1, int y1, int x2, int y2)
{
    fitImage();
    const QRgb rgb = colorFromBgr(m_foreColor).rgb();
    const QRect bounds = m_image.rect();
    // Bresenham, so every pixel of the line is exactly the foreground colour.
    const int dx = qAbs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -qAbs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    // From (0,0) to (3,1) the error starts at 3 - 1 = 2, and the pixels set are (0,0), (1,0),
    // (2,1) and (3,1).
    int error = dx + dy;
    for (;;) {
        if (bounds.contains(x1, y1))
            m_image.setPixel(x1, y1, rgb);
        if (x1 == x2 && y1 == y2)
            break;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x1 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y1 += sy;
        }
    }
    update();
}

void PictureBox::FilledBox(int x1, int y1, int x2, int y2)
{
    fitImage();
    QPainter painter(&m_image);
    // Both corners are included, in whichever order they come: x from 2 to 5 fills four columns.
    painter.fillRect(
        QRect(QPoint(qMin(x1, x2), qMin(y1, y2)), QPoint(qMax(x1, x2), qMax(y1, y2))), colorFromBgr(m_foreColor));
    painter.end();
    update();
}

QImage PictureBox::image() const
{
    const_cast<PictureBox *>(this)->fitImage();
    return m_image;
}

void PictureBox::paintEvent(QPaintEvent *event)
{
    fitImage();
    QPainter painter(this);
    painter.drawImage(event->rect(), m_image, event->rect());
}
