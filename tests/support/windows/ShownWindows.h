#pragma once
// The program's windows on the screen now, for the tests that look for a window a command
// opened (or must not have opened).

#include <QApplication>
#include <QSet>
#include <QWidget>

inline QSet<QWidget *> shownWindows()
{
    QSet<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            out.insert(w);
    return out;
}
