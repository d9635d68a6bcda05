/*
 * Paints the light form background with its two banners and supplies the fonts that go with it. A
 * paint event of SkinnedWindow runs PaintFormBackground, which loads both pictures, stores them in
 * the holders, has layoutBanners place them and draws them stretched to those rectangles. The
 * layout is computed anew at each paint, so it follows the window's current size.
 */
#include "FormSkin.h"

#include "AppPaths.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace FormSkin
{

QPixmap picture(const QString &fileName)
{
    const QString own = AppPaths::join(AppPaths::pictureFolder(), fileName);
    QPixmap pix;
    // A file that exists but does not load falls through to the built-in picture of the same name.
    if (!AppPaths::programFolder().isEmpty() && QFile::exists(own) && pix.load(own))
        return pix;
    if (pix.load(QStringLiteral(":/bmp/") + fileName))
        return pix;
    return {};
}

QFont songTi(double points)
{
    QFont f(QStringLiteral("宋体"));
    // This list replaces the single family given above; Qt tries the names in order.
    f.setFamilies({ QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Zen Hei"),
        QStringLiteral("Noto Sans CJK SC") });
    f.setPointSizeF(points);
    return f;
}

QFont heiTi(double points, bool bold)
{
    QFont f(QStringLiteral("黑体"));
    f.setFamilies({ QStringLiteral("黑体"), QStringLiteral("SimHei"), QStringLiteral("WenQuanYi Zen Hei"),
        QStringLiteral("Noto Sans CJK SC") });
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

BannerLayout layoutBanners(int innerWidth, int outerHeight, const QSize &topPicture, const QSize &bottomPicture)
{
    BannerLayout l;
    // px(200) is 13, so a picture 60 pixels high is drawn 73 high. An empty size leaves the
    // rectangle null.
    if (!topPicture.isEmpty())
        l.top = QRect(0, 0, innerWidth, topPicture.height() + px(200));
    // px(300) is 20 and px(660) is 44: with an outer height of 600 and a picture 50 high the
    // banner starts at 530 and is 44 high, whatever the picture's own height.
    if (!bottomPicture.isEmpty())
        l.bottom = QRect(0, outerHeight - bottomPicture.height() - px(300), innerWidth, px(660));
    return l;
}

}

void PaintFormBackground(QWidget *window, QLabel *topHolder, QLabel *bottomHolder)
{
    QPainter p(window);
    p.fillRect(window->rect(), FormSkin::backgroundColour());
    // Read again at every paint, so a picture put into the bmp folder shows at once.
    const QPixmap top = FormSkin::picture(QStringLiteral("top.bmp"));
    const QPixmap bottom = FormSkin::picture(QStringLiteral("bottom.bmp"));
    // Either holder may be null; the banner is painted all the same.
    if (topHolder)
        topHolder->setPixmap(top);
    if (bottomHolder)
        bottomHolder->setPixmap(bottom);
    // A top-level window counts its title bar and frame here, an embedded widget has none.
    const int outerHeight = window->isWindow() ? window->frameGeometry().height() : window->height();
    const auto layout = FormSkin::layoutBanners(window->width(), outerHeight, top.size(), bottom.size());
    if (!top.isNull())
        p.drawPixmap(layout.top, top);
    if (!bottom.isNull())
        p.drawPixmap(layout.bottom, bottom);
}

SkinnedWindow::SkinnedWindow(QWidget *parent, const QString &topHolderName, const QString &bottomHolderName)
    : QWidget(parent, Qt::Window)
{
    m_topHolder = new QLabel(this);
    m_topHolder->setObjectName(topHolderName);
    m_topHolder->hide();
    m_bottomHolder = new QLabel(this);
    m_bottomHolder->setObjectName(bottomHolderName);
    m_bottomHolder->hide();
    // Child widgets inherit this palette, so those that fill themselves with the window colour
    // match the painted background.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, FormSkin::backgroundColour());
    setPalette(pal);
}

void SkinnedWindow::paintEvent(QPaintEvent *)
{
    PaintFormBackground(this, m_topHolder, m_bottomHolder);
}

void SkinnedWindow::setFixedDialog(int widthTwips, int heightTwips)
{
    // Changing the flags hides a window that is already showing, so this belongs before show().
    // The size is set before centring, which reads it.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
        | Qt::CustomizeWindowHint);
    setFixedSize(FormSkin::px(widthTwips), FormSkin::px(heightTwips));
    centreOnScreen();
}

void SkinnedWindow::centreOnScreen()
{
    // The available area leaves out task bars and panels. Without a screen the window stays where
    // it is.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        move(avail.center() - QPoint(width() / 2, height() / 2));
    }
}
