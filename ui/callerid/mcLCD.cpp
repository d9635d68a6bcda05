/*
 * Draws text as seven-segment figures, using `m_x` as a pen that moves right after each character.
 * `NewLCD` must come first, as it sets the origin and the digit size on which the drawing depends.
 * `setCaption` then clears the box, sends each character to the colon or digit routine and puts
 * the pen back.
 */
#include "mcLCD.h"

#include "PictureBox.h"

#include <limits>

namespace
{
// The lit segments of each digit, in drawing order: 1 top, 2 upper right, 3 lower right,
// 4 bottom, 5 lower left, 6 upper left, 7 middle.
const char *const kDigitSegments[10] = {
    "123456",
    "23",
    "12754",
    "12734",
    "2376",
    "16734",
    "167345",
    "123",
    "1234567",
    "123467",
};
}

void mcLCD::setBackColor(quint32 color)
{
    if (m_box)
        m_box->setBackColor(color);
}

void mcLCD::setForeColor(quint32 color)
{
    if (m_box)
        m_box->setForeColor(color);
}

// The height less 6 leaves 2 units above the digits and 4 below: a box 36 high gives digits 30
// high and 30 / 2 + 2 = 17 wide. A null box detaches the display and leaves the old sizes.
void mcLCD::NewLCD(PictureBox *box)
{
    m_box = box;
    if (!box)
        return;
    m_x = 2;
    m_y = 2;
    m_h = qint16(box->ScaleHeight() - 6);
    m_w = qint16(m_h / 2 + 2);
}

void mcLCD::setCaption(const QString &text)
{
    if (!m_box)
        return;
    const qint16 left = m_x;
    m_box->Cls();
    // Going by code points makes a surrogate pair one character. With a width of 17, "12:30" is
    // drawn at 2, 22, 42, 59 and 79: digits take 3 extra units as a gap, the colon none.
    for (const char32_t ch : text.toUcs4()) {
        const int advance = ch == U':' ? m_w : m_w + 3;
        if (ch == U':')
            drawColon();
        else
            drawDigit(ch >= U'0' && ch <= U'9' ? int(ch - U'0') : 0);
        // Past the largest position there is nothing left to see.
        if (int(m_x) + advance > std::numeric_limits<qint16>::max())
            break;
        m_x = qint16(m_x + advance);
    }
    m_x = left;
}

void mcLCD::drawColon()
{
    const int cx = m_x + m_w / 2;
    const int cy = m_y + m_h / 2;
    m_box->FilledBox(cx - 4, cy - 6, cx, cy - 3);
    m_box->FilledBox(cx - 4, cy + 4, cx, cy + 7);
}

// `digit` must be 0 to 9, as it indexes the table unchecked; 4 draws segments 2, 3, 7 and 6.
void mcLCD::drawDigit(int digit)
{
    for (const char *segment = kDigitSegments[digit]; *segment; ++segment)
        drawSegment(*segment - '0');
}

// Each segment is three parallel lines of staggered length, giving slanted ends.
void mcLCD::drawSegment(int segment)
{
    const int w = m_w, h = m_h, h2 = m_h / 2;
    const auto line = [this](int x1, int y1, int x2, int y2) { m_box->Line(m_x + x1, m_y + y1, m_x + x2, m_y + y2); };
    switch (segment) {
    case 1:
        line(1, 0, w - 1, 0);
        line(2, 1, w - 2, 1);
        line(3, 2, w - 3, 2);
        break;
    case 2:
        line(w - 1, 1, w - 1, h2 - 1);
        line(w - 2, 2, w - 2, h2);
        line(w - 3, 3, w - 3, h2 - 1);
        break;
    case 3:
        line(w - 1, h2 + 2, w - 1, h);
        line(w - 2, h2 + 1, w - 2, h - 1);
        line(w - 3, h2 + 2, w - 3, h - 2);
        break;
    case 4:
        line(3, h - 2, w - 3, h - 2);
        line(2, h - 1, w - 2, h - 1);
        line(1, h, w - 1, h);
        break;
    case 5:
        line(0, h2 + 2, 0, h);
        line(1, h2 + 1, 1, h - 1);
        line(2, h2 + 2, 2, h - 2);
        break;
    case 6:
        line(0, 1, 0, h2 - 1);
        line(1, 2, 1, h2);
        line(2, 3, 2, h2 - 1);
        break;
    case 7:
        line(3, h2 - 1, w - 3, h2 - 1);
        line(2, h2, w - 2, h2);
        line(3, h2 + 1, w - 3, h2 + 1);
        break;
    default:
        break;
    }
}
