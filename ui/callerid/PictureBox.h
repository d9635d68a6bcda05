#pragma once
// A widget that keeps what is drawn on it: drawings go into an image of the widget's size
// that repaints the widget whenever needed, so they persist until the box is cleared.
// Coordinates are pixels from the top-left corner; colours are &HBBGGRR numbers.

#include <QImage>
#include <QWidget>

class PictureBox : public QWidget
{
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);

    int ScaleWidth() const { return width(); }
    int ScaleHeight() const { return height(); }

    quint32 BackColor() const { return m_backColor; }
    // A new background colour also clears what was drawn.
    void setBackColor(quint32 color);
    quint32 ForeColor() const { return m_foreColor; }
    void setForeColor(quint32 color);

    // Clears the box to its background colour.
    void Cls();
    // A one-pixel line in the foreground colour, both end points drawn.
    void Line(int x1, int y1, int x2, int y2);
    // A box filled with the foreground colour, both corners included.
    void FilledBox(int x1, int y1, int x2, int y2);

    // What the box shows.
    QImage image() const;

    static QColor colorFromBgr(quint32 color);
    static quint32 bgrFromColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Brings the kept image to the widget's size; new area shows the background colour.
    void fitImage();

    QImage m_image;
    quint32 m_backColor;
    quint32 m_foreColor;
};
