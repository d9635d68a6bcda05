/*
 * Derives the Tab order from where the controls stand. visualOrder() gathers the tab stops with
 * their rectangles in window coordinates, readingOrder() sorts their positions by cutting the area
 * into bands and columns, and arrange() links the result into Qt's focus chain. tabChain() and
 * firstBox() read that live chain, so they see the visual order only once arrange() has run.
 */
#include "FocusOrder.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>

namespace
{

// Controls drawn a pixel or two over each other (twips rounded to pixels) still count
// as side by side or one above the other.
constexpr int kOverlap = 2;

// A control that handles its own inner focus: its children are not tab stops of their own.
bool isCompound(const QWidget *w)
{
    return qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
        || qobject_cast<const QAbstractItemView *>(w);
}

// The policy is a set of bits, so StrongFocus and WheelFocus pass as well. A control with a focus
// proxy hands its focus on and is no stop itself.
bool takesTab(const QWidget *w)
{
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy();
}

bool isStop(const QWidget *w, const QWidget *window)
{
    if (w == window || w->isWindow() || w->window() != window || !takesTab(w))
        return false;
    // The line edit inside an editable combo box or a spin box takes Tab by its own policy; it is
    // left out here because its owner already counts.
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (isCompound(p))
            return false;
    return true;
}

// Splits the items into runs along one axis wherever no item spans the gap.
QList<QList<int>> split(const QList<QRect> &rects, QList<int> items, bool vertical)
{
    const auto start = [&](int i) { return vertical ? rects[i].top() : rects[i].left(); };
    const auto end = [&](int i) { return vertical ? rects[i].bottom() : rects[i].right(); };
    std::stable_sort(items.begin(), items.end(), [&](int a, int b) { return start(a) < start(b); });
    QList<QList<int>> runs;
    int reach = 0;
    for (int i : items) {
        // With an overlap of 2, after a control ending at 20 one starting at 19 opens a new run,
        // while one starting at 18 joins the old.
        if (runs.isEmpty() || start(i) > reach - kOverlap) {
            runs.append(QList<int> { i });
            reach = end(i);
        } else {
            runs.last().append(i);
            // A tall control keeps the run open for later ones, even after a shorter one has
            // ended.
            reach = std::max(reach, end(i));
        }
    }
    return runs;
}

QList<int> order(const QList<QRect> &rects, const QList<int> &items)
{
    if (items.size() <= 1)
        return items;
    // Bands are tried before columns. Two boxes at the top and one below them give two bands, and
    // the upper band then splits into left and right. More than one run means each is smaller than
    // the input, so the recursion ends.
    for (bool vertical : { true, false }) {
        const QList<QList<int>> runs = split(rects, items, vertical);
        if (runs.size() > 1) {
            QList<int> out;
            for (const QList<int> &run : runs)
                out += order(rects, run);
            return out;
        }
    }
    // Overlapping controls: top first, then left.
    QList<int> out = items;
    std::stable_sort(out.begin(), out.end(), [&](int a, int b) {
        if (rects[a].top() != rects[b].top())
            return rects[a].top() < rects[b].top();
        return rects[a].left() < rects[b].left();
    });
    return out;
}

bool takesTyping(const QWidget *w)
{
    if (const auto *edit = qobject_cast<const QLineEdit *>(w))
        return !edit->isReadOnly();
    if (const auto *text = qobject_cast<const QPlainTextEdit *>(w))
        return !text->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(w))
        return !text->isReadOnly();
    return qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
        || qobject_cast<const QAbstractItemView *>(w);
}

}

namespace FocusOrder
{

QList<int> readingOrder(const QList<QRect> &rects)
{
    QList<int> all;
    for (int i = 0; i < rects.size(); ++i)
        all.append(i);
    return order(rects, all);
}

QList<QWidget *> visualOrder(QWidget *window)
{
    QList<QWidget *> stops;
    QList<QRect> rects;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!isStop(w, window))
            continue;
        stops.append(w);
        rects.append(QRect(w->mapTo(window, QPoint(0, 0)), w->size()));
    }
    QList<QWidget *> out;
    for (int i : readingOrder(rects))
        out.append(stops.at(i));
    return out;
}

void arrange(QWidget *window)
{
    const QList<QWidget *> stops = visualOrder(window);
    for (qsizetype i = 0; i + 1 < stops.size(); ++i)
        QWidget::setTabOrder(stops.at(i), stops.at(i + 1));
}

QList<QWidget *> tabChain(QWidget *window)
{
    QList<QWidget *> out;
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        // isVisibleTo() tells whether the control would show along with the window, so the chain
        // can be read before the window is shown.
        if (isStop(w, window) && w->isVisibleTo(window) && w->isEnabled() && !out.contains(w))
            out.append(w);
    }
    return out;
}

QWidget *firstBox(QWidget *window)
{
    const QList<QWidget *> chain = tabChain(window);
    for (QWidget *w : chain)
        if (takesTyping(w))
            return w;
    return chain.isEmpty() ? nullptr : chain.first();
}

}
