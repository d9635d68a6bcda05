/*
 * Lays out the About box once in its constructor: a picture, the product title and the version,
 * with no behaviour of its own.
 */
#include "frmAbout.h"

frmAbout::frmAbout(QWidget *parent)
    : SkinnedWindow(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于...."));
    setFixedDialog(6030, 3555);
    setWindowFlag(Qt::Tool, true); // not shown in the taskbar

    picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setPixmap(FormSkin::picture(QStringLiteral("about.bmp")));
    // A label does not grow with its content by itself, so it is sized to the picture after the
    // picture is set.
    picIcon->adjustSize();
    picIcon->move(FormSkin::px(120), FormSkin::px(960));

    lblTitle = new QLabel(QStringLiteral("澜柏来电显示快餐配送系统"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont f = lblTitle->font();
    f.setPointSizeF(13.5);
    f.setBold(true);
    lblTitle->setFont(f);
    lblTitle->setStyleSheet(
        FormSkin::textColourRule(FormSkin::noteColour()) + QStringLiteral(" background: transparent;"));
    // Measured after the larger bold font is applied; sizing it earlier would cut the title off.
    lblTitle->adjustSize();
    lblTitle->move(FormSkin::px(1440), FormSkin::px(480));

    lblVersion = new QLabel(QStringLiteral("版本：8.4"), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setStyleSheet(QStringLiteral("background: transparent;"));
    lblVersion->adjustSize();
    lblVersion->move(FormSkin::px(2040), FormSkin::px(1080));
}
