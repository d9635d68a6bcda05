/*
 * Gives the order windows' push buttons one shared look through a style sheet, with lighter and
 * darker blue faces for hover and press, and a hand cursor over a button that takes no focus.
 */
#include "OrderButton.h"

OrderButton::OrderButton(const QString &objectName, const QString &caption, QWidget *parent)
    : QPushButton(caption, parent)
{
    setObjectName(objectName);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral(
        "QPushButton { border: 1px solid #7A9CC6; border-radius: 3px; color: #173A6B; padding: 0px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFFFFF, stop:1 #C9DCF5); }"
        "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFFFFF, stop:1 #A9C8F0); }"
        "QPushButton:pressed { background: #A9C8F0; }"));
}
