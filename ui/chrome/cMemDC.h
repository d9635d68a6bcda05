#pragma once
// An off-screen drawing surface that only grows: a request smaller than the current size
// keeps the surface and its content. The chrome draws into it and copies the result out in
// one piece, and keeps skin pictures in it as sources for such copies.

#include <QImage>

class cMemDC
{
public:
    cMemDC() = default;

    // The surface to paint on and copy from; nullptr while there is none (or it is 0 wide or high).
    QImage *hdc() { return m_surface.isNull() ? nullptr : &m_surface; }
    const QImage *hdc() const { return m_surface.isNull() ? nullptr : &m_surface; }

    int Width() const { return m_width; }
    // A larger width rebuilds the surface at that width and the current height (its content
    // is lost); anything else leaves it as it is.
    void setWidth(int width);
    int Height() const { return m_height; }
    void setHeight(int height);

    // Grows the surface to hold the picture and copies the picture to its top-left corner.
    // A null picture changes nothing.
    void CreateFromPicture(const QImage &picture);

private:
    void BuildSurface(int width, int height);
    void FreeSurface();

    QImage m_surface;
    int m_width = 0;
    int m_height = 0;
};
