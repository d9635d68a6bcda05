#pragma once
// A settings window that edits one stored row and saves it back whole, opened while its
// table cannot be read: it says why, its save control is off and its save refuses, so the
// stored row stays as it was; opened again once the table reads, it shows and saves the
// row as usual. For a table of such windows: a failure returns early, so the caller's
// test ends with it.

#include "Shots.h"
#include "TableRows.h"
#include "TestHome.h"

#include "ui/core/WindowOpeners.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

struct UnreadSettingsRow {
    QString window;
    QString table; // the row's table, made unreadable by a rename
    QString box; // a line box (typed into) or an option (clicked)
    QString typed; // the text typed, or the value the option stores
    QString column; // where the box is stored
    QString saveButton;
    QString savedText; // the save's message
};

inline void setBox(QWidget *w, const UnreadSettingsRow &c)
{
    if (auto *line = w->findChild<QLineEdit *>(c.box))
        line->setText(c.typed);
    else if (auto *option = w->findChild<QAbstractButton *>(c.box))
        option->click();
    else
        QFAIL(qPrintable(QStringLiteral("no box %1").arg(c.box)));
}

inline void checkNoSaveOverUnreadRow(const TestHome &home, const UnreadSettingsRow &c)
{
    const QString rowsSql = QStringLiteral("select * from %1 order by id").arg(c.table);
    const QStringList stored = tableRows(home.db(), rowsSql);
    QVERIFY(!stored.isEmpty());

    home.exec(QStringLiteral("alter table %1 rename to %1_away").arg(c.table));
    QPointer<QWidget> w = WindowOpeners::open(c.window);
    QVERIFY(w);
    QCOMPARE(home.prompts->asked.size(), 1);
    QCOMPARE(home.prompts->asked.first().icon, PromptIcon::Critical);
    const QString told = home.prompts->asked.first().text;
    QVERIFY2(
        told.startsWith(QStringLiteral("这条记录没有读出，不能保存。")) && told.contains(c.table), qPrintable(told));
    auto *save = w->findChild<QAbstractButton *>(c.saveButton);
    QVERIFY(save);
    QVERIFY(!save->isEnabled());
    saveShot(w, QStringLiteral("unread-%1").arg(c.window), ShotShow::ShowFirst);

    // The cause is gone before the save is tried, so a save would be written.
    home.exec(QStringLiteral("alter table %1_away rename to %1").arg(c.table));
    setBox(w, c);
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(home.prompts->asked.size(), 1);
    // The save behind the control refuses as well.
    save->setEnabled(true);
    save->click();
    QCOMPARE(home.prompts->asked.size(), 2);
    QVERIFY2(home.prompts->lastText().startsWith(QStringLiteral("这条记录没有读出，不能保存。")),
        qPrintable(home.prompts->lastText()));
    QCOMPARE(tableRows(home.db(), rowsSql), stored);
    QVERIFY(w->isVisible());

    // Opened again, the window reads the row and saves as usual.
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!w);
    home.prompts->clear();
    QWidget *again = WindowOpeners::open(c.window);
    QVERIFY(again);
    QVERIFY(home.prompts->asked.isEmpty());
    save = again->findChild<QAbstractButton *>(c.saveButton);
    QVERIFY(save->isEnabled());
    if (auto *line = again->findChild<QLineEdit *>(c.box)) {
        const QVariant before
            = home.value(QStringLiteral("select %1 from %2 order by id limit 1").arg(c.column, c.table));
        QCOMPARE(line->text(), before.toString());
    }
    setBox(again, c);
    save->click();
    QCOMPARE(home.prompts->texts(), QStringList { c.savedText });
    QCOMPARE(
        home.value(QStringLiteral("select %1 from %2 order by id limit 1").arg(c.column, c.table)).toString(), c.typed);
}
