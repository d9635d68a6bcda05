#pragma once
// A line of seven-segment digits and colons, like a digital clock, drawn into a picture
// box. The digit size follows the box's height; lit segments take the box's foreground
// colour, the rest shows its background. Attach a box with `NewLCD`, then set captions.

#include <QPointer>
#include <QString>

class PictureBox;

class mcLCD
{
public:
    // Colours are &HBBGGRR numbers, handed straight to the box.
    void setBackColor(quint32 color);
    void setForeColor(quint32 color);
    // Clears the box and draws the text: ":" a colon, any other character the digit it
    // reads as (0 for anything but 0 to 9). Each caption starts at the same left edge.
    // Without a box nothing is drawn.
    void setCaption(const QString &text);
    // Attaches the display to `box` and sizes the digits from its height.
    void NewLCD(PictureBox *box);

    qint16 X() const { return m_x; }
    qint16 Y() const { return m_y; }
    qint16 W() const { return m_w; }
    qint16 H() const { return m_h; }

private:
    void drawColon();
    void drawDigit(int digit);
    void drawSegment(int segment);

    qint16 m_x = 0;
    qint16 m_y = 0;
    qint16 m_w = 0;
    qint16 m_h = 0;
    QPointer<PictureBox> m_box;
};
