#pragma once
// The common skin: a light background with a banner across the top and another
// across the bottom. Every window but the main window, the call-record window and
// the two sales analyses wears it.

#include "core/GridColumn.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAbstractItemView;
class QComboBox;

namespace FormSkin
{
// &HFFF7EF in the old colour notation (blue 255, green 247, red 239).
inline QColor backgroundColour()
{
    return QColor(0xEF, 0xF7, 0xFF);
}
// A picture of the home's bmp folder, else the built-in one; null when neither loads.
QPixmap picture(const QString &fileName);
// Labels that stand on the skin keep a contrast of at least 4.5:1 (WCAG AA) against
// every pixel behind them, the banners included; the colours below are chosen for it.
// The note colour is the design's green (&H008000) darkened, the alert colour its red.
inline QColor noteColour()
{
    return QColor(0, 100, 0);
}
inline QColor alertColour()
{
    return QColor(170, 0, 0);
}
// The highlight of a chosen entry (a list's, a drop-down's or a menu's under the pointer,
// selected text), under white text: the blue of the shop's Windows desktops, which reads
// 5:1. Qt's own lighter blue leaves the thin strokes of Chinese text below 3:1.
inline QColor highlightColour()
{
    return QColor(0x31, 0x6A, 0xC5);
}
// A style-sheet rule that sets the text colour.
QString textColourRule(const QColor &colour);
// A file name as a wrapping label shows it: free to break after each "-", "_" and ".".
// Nothing else lets a line break there (a hyphen before a digit holds the two together), so
// a recording's name of date, number and line, wider than its label, was cut at its edge.
// The marks are zero-width spaces: the name looks the same.
QString breakableName(const QString &name);
// The WCAG contrast ratio of two colours, from 1 (the same) to 21 (black on white).
double contrastRatio(const QColor &a, const QColor &b);
inline constexpr double kReadableContrast = 4.5;

// The design fonts "宋体" and "黑体", falling back to the installed CJK font whose
// metrics come closest: "WenQuanYi Zen Hei Mono" has the same advance widths as 宋体
// (a Chinese character one em, every half-width sign half an em).
QFont songTi(double points = 10.5);
QFont heiTi(double points, bool bold = false);
// The families tried, in order, for the design fonts.
QStringList songTiFamilies();
// The program's default font: "宋体" 9 pt.
inline constexpr double kDesignPoints = 9;
QFont designFont();

// Widths. A box or column is wide enough for its usual longest content (an 11-digit
// mobile, a moment "2026/12/14 16:15:47", an order number "261214-00007") in the font it
// shows it in; a design width that is narrower grows, a wider one stays.
using Usual = UsualContent;
QString usualText(Usual content);
// The pixels a box (line edit, drop-down list, spin or date box) gives its text.
int textRoom(const QWidget *box);
// Widens `box`, keeping its left edge, until the widest of `texts` fits; never narrows.
// The pixels it grew.
int fitBox(QWidget *box, const QStringList &texts);
int fitBox(QWidget *box, Usual content);
// The width a list column needs to show `text` whole (cell margins included).
int columnWidthFor(const QAbstractItemView *view, const QString &text);
// Widens column `column` of a table or tree until `text` fits; never narrows.
void fitColumn(QAbstractItemView *view, int column, const QString &text);
void fitColumn(QAbstractItemView *view, int column, Usual content);
// The width the entries of a drop-down list need in its pop-up: the widest as the list's
// own item painter wants it.
int widestEntry(const QComboBox *combo);
// Twips to pixels at 96 dpi.
constexpr int px(int twips)
{
    return (twips + 7) / 15;
}

// Where the two banners go in a window of this inner width and outer height.
struct BannerLayout {
    QRect top;
    QRect bottom;
};
BannerLayout layoutBanners(int innerWidth, int outerHeight, const QSize &topPicture, const QSize &bottomPicture);
}

// Paints the skin on `window`; `topHolder`/`bottomHolder` are the window's hidden
// picture holders (they keep the pictures last painted). A missing or unreadable
// picture paints the background colour alone.
void PaintFormBackground(QWidget *window, QLabel *topHolder, QLabel *bottomHolder);

// Base of skinned windows: a top-level widget that paints the skin, with its two
// hidden picture holders named as the window's design names them.
class SkinnedWindow : public QWidget
{
    Q_OBJECT
public:
    explicit SkinnedWindow(QWidget *parent = nullptr, const QString &topHolderName = QStringLiteral("Image1"),
        const QString &bottomHolderName = QStringLiteral("Image2"));
    ~SkinnedWindow() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // Fixed size, no minimise or maximise box, centred on the screen.
    void setFixedDialog(int widthTwips, int heightTwips);
    void centreOnScreen();

    QLabel *m_topHolder;
    QLabel *m_bottomHolder;
};
