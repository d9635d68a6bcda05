/*
 * Positions widgets and creates labels from form coordinates, converting each one to pixels
 * through FormSkin::px; the label helpers build on one another, and the parent widget owns what
 * they create.
 */
#include "Twips.h"

#include "FormSkin.h"

#include <QLabel>

namespace Twips
{

using FormSkin::px;

void place(QWidget *w, int left, int top, int width, int height)
{
    if (w)
        w->setGeometry(px(left), px(top), px(width), px(height));
}

void placeLabel(QLabel *label, int left, int top)
{
    if (!label)
        return;
    // Sized to its text first, as no width or height is given. The 2 is added after the
    // conversion, so it is in pixels.
    label->adjustSize();
    label->move(px(left), px(top) + 2);
}

QLabel *label(QWidget *parent, const QString &text, const QString &name)
{
    auto *l = new QLabel(text, parent);
    if (!name.isEmpty())
        l->setObjectName(name);
    l->setStyleSheet(QStringLiteral("background: transparent;"));
    return l;
}

QLabel *label(QWidget *parent, const QString &text, int left, int top, int width, int height)
{
    QLabel *l = label(parent, text);
    place(l, left, top, width, height);
    return l;
}

QLabel *labelAt(QWidget *parent, const QString &text, int left, int top)
{
    QLabel *l = label(parent, text);
    placeLabel(l, left, top);
    return l;
}

}
