#pragma once
// What the main window's tests share: the window opened over the test's home without the
// call-record window, the grid read back, the search row driven by its controls, and a
// window registry double that notes which window each command asks for.

#include "StandIn.h"
#include "TestHome.h"

#include "core/AppState.h"
#include "core/ListGridModel.h"
#include "ui/core/ListGrid.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"
#include "ui/mainwindow/frmMain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTreeWidget>

namespace MainFixture
{
// The windows the registry double was asked for, in turn, and those it closed.
struct Asked {
    QStringList opened;
    QStringList closed;
};
inline Asked &asked()
{
    static Asked a;
    return a;
}

// Registers `name` as a stand-in: each open notes the name; an open one is raised.
inline void standIn(const QString &name)
{
    registerStandIn(
        name, [name] { asked().opened.append(name); }, [](const QString &closed) { asked().closed.append(closed); });
}

inline void standIns(const QStringList &names)
{
    for (const QString &n : names)
        standIn(n);
}

// The main window over the home, without the call-record window (its unload writes
// window positions and closes the telephone box).
inline frmMain *openMain()
{
    asked() = Asked {};
    WindowOpeners::set(QStringLiteral("QmMain:hidden"), []() -> QWidget * { return nullptr; });
    return WindowRegistry::instance().open<frmMain>();
}

inline QStringList column(const ListGrid *grid, int c)
{
    QStringList out;
    for (int r = 0; r < grid->rowTotal(); ++r)
        out.append(grid->cell(r, c).toString());
    return out;
}

inline QStringList items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out.append(box->itemText(i));
    return out;
}

// A mouse click on the tree node of that text.
inline void clickNode(frmMain *w, const QString &text)
{
    QTreeWidgetItem *node = w->treeNode(text);
    QVERIFY2(node, qPrintable(text));
    w->tvTreeView->scrollToItem(node);
    QTest::mouseClick(w->tvTreeView->viewport(), Qt::LeftButton, {}, w->tvTreeView->visualItemRect(node).center());
}

// Types text key by key, Chinese characters included (keyClicks takes ASCII alone).
inline void typeText(QWidget *box, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Chooses the field item, types the operator and the value, and clicks the search picture.
inline void search(frmMain *w, const QString &item, const QString &op, const QString &value, bool byEnter = false)
{
    w->ComboSearch->setCurrentIndex(w->ComboSearch->findText(item));
    w->Combo2->lineEdit()->clear();
    typeText(w->Combo2->lineEdit(), op);
    w->Text1->clear();
    typeText(w->Text1, value);
    if (byEnter)
        QTest::keyClick(w->Text1, Qt::Key_Return);
    else
        w->Command2->click();
}
}
