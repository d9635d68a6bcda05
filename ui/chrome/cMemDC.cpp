#include "cMemDC.h"

#include <QPainter>

void cMemDC::setWidth(int width)
{
    if (width > m_width)
        BuildSurface(width, m_height);
}

void cMemDC::setHeight(int height)
{
    if (height > m_height)
        BuildSurface(m_width, height);
}

void cMemDC::BuildSurface(int width, int height)
{
    FreeSurface();
    // A surface 0 wide or high has a size but nothing to draw on until the other side grows.
    if (width > 0 && height > 0) {
        QImage surface(width, height, QImage::Format_RGB32);
        if (surface.isNull())
            return; // no memory for it: no surface at all
        surface.fill(Qt::black);
        m_surface = surface;
    }
    m_width = width;
    m_height = height;
}

void cMemDC::FreeSurface()
{
    m_surface = QImage();
    m_width = 0;
    m_height = 0;
}

void cMemDC::CreateFromPicture(const QImage &picture)
{
    if (picture.isNull())
        return;
    setWidth(picture.width());
    setHeight(picture.height());
    if (m_surface.isNull())
        return;
    QPainter p(&m_surface);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, picture);
}
