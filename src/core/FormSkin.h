#pragma once
// The common skin: a light background with a banner across the top and another
// across the bottom. Every window but the main window, the call-record window and
// the two sales analyses wears it.

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace FormSkin
{
// &HFFF7EF in the old colour notation (blue 255, green 247, red 239).
inline QColor backgroundColour()
{
    return QColor(0xEF, 0xF7, 0xFF);
}
// A picture of the home's bmp folder, else the built-in one; null when neither loads.
QPixmap picture(const QString &fileName);
// The design fonts "宋体" and "黑体", falling back to the installed CJK fonts.
QFont songTi(double points = 10.5);
QFont heiTi(double points, bool bold = false);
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

protected:
    void paintEvent(QPaintEvent *event) override;
    // Fixed size, no minimise or maximise box, centred on the screen.
    void setFixedDialog(int widthTwips, int heightTwips);
    void centreOnScreen();

    QLabel *m_topHolder;
    QLabel *m_bottomHolder;
};
