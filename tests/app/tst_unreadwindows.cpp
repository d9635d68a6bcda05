// Windows that fill their boxes from what they read at opening and store the boxes back,
// opened while another PC holds the shared file's lock (a real second process): each
// tells why, offers no save, and its rule refuses the save too; once the lock is gone
// nothing stored has changed, and the window opened again shows and saves the stored
// values as usual.
#include "OtherPcProcess.h"
#include "Shots.h"
#include "TableRows.h"
#include "TestHome.h"

#include "core/Database.h"
#include "core/DbErrorText.h"
#include "ui/core/WindowOpeners.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>

namespace
{
using Boxes = QList<QPair<QString, QString>>; // box, what goes into it

// A line box takes the text; a check box is ticked for "1", cleared for anything else.
void fill(QWidget *w, const Boxes &boxes)
{
    for (const auto &[name, value] : boxes) {
        if (auto *line = w->findChild<QLineEdit *>(name))
            line->setText(value);
        else if (auto *check = w->findChild<QCheckBox *>(name))
            check->setChecked(value == QLatin1String("1"));
        else
            QFAIL(qPrintable(QStringLiteral("no box %1").arg(name)));
    }
}

QString shown(QWidget *w, const QString &name)
{
    if (auto *line = w->findChild<QLineEdit *>(name))
        return line->text();
    if (auto *check = w->findChild<QCheckBox *>(name))
        return check->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    return QStringLiteral("(no box %1)").arg(name);
}

const QString kRefused = QStringLiteral("这条记录没有读出，不能保存。");
}

class TestUnreadWindows : public QObject
{
    Q_OBJECT
private slots:
    void noSaveOverWhatWasNotRead_data();
    void noSaveOverWhatWasNotRead();
};

void TestUnreadWindows::noSaveOverWhatWasNotRead_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("rows"); // the stored rows the window edits
    QTest::addColumn<Boxes>("boxes"); // what the operator types before saving
    QTest::addColumn<QString>("box"); // the box that shows `column`
    QTest::addColumn<QString>("column"); // select of the stored value that box edits
    QTest::addColumn<QString>("saveButton");
    QTest::addColumn<QString>("savedText");

    // Unread, the reminder settings show the checks off: any save switched them off.
    QTest::newRow("reminder settings") << "systx"
                                       << "select * from DriveInfo order by id" << Boxes { { "alertpl", "15" } }
                                       << "alertpl"
                                       << "select alertpl from DriveInfo"
                                       << "command1"
                                       << "设置已生效";
    // Unread, the operator list is empty and every right unticked: 修改 with an operator's
    // name took his rights away.
    QTest::newRow("operators") << "frmUserManage"
                               << "select * from sys_user order by User_id"
                               << Boxes { { "User_name", "system" }, { "e_cust", "0" } } << "e_cust"
                               << "select e_cust from sys_user where user_name = 'system'"
                               << "command3"
                               << "用户权限已成功修改";
}

void TestUnreadWindows::noSaveOverWhatWasNotRead()
{
    QFETCH(QString, window);
    QFETCH(QString, rows);
    QFETCH(Boxes, boxes);
    QFETCH(QString, box);
    QFETCH(QString, column);
    QFETCH(QString, saveButton);
    QFETCH(QString, savedText);
    Db::setJournal(Db::Journal::Rollback); // a shared file, where another PC's save locks readers out
    const auto journal = qScopeGuard([] { Db::setJournal(Db::Journal::Wal); });
    TestHome home;
    home.exec("update DriveInfo set Sys_alert = '1', alertpl = '2'");
    const QStringList stored = tableRows(home.db(), rows);
    const QString before = home.value(column).toString();

    QPointer<QWidget> w;
    {
        OtherPcProcess otherPc(home.file(QStringLiteral("tavio/tavio.tvd")));
        QVERIFY2(otherPc.held(), qPrintable(otherPc.failure()));
        w = WindowOpeners::open(window);
        QVERIFY(w);
        // Told once, with the reason: the other PC's lock.
        QCOMPARE(home.prompts->asked.size(), 1);
        QCOMPARE(home.prompts->asked.first().icon, PromptIcon::Critical);
        const QString told = home.prompts->asked.first().text;
        QVERIFY2(told.startsWith(kRefused) && told.contains(DbErrorText::sentence(DbErrorText::Kind::Locked)),
            qPrintable(told));
        auto *save = w->findChild<QAbstractButton *>(saveButton);
        QVERIFY(save);
        QVERIFY(!save->isEnabled());
        saveShot(w, QStringLiteral("locked-%1").arg(window), ShotShow::ShowFirst);
        fill(w, boxes);
        otherPc.release();
    }

    // The lock is gone before the save is tried, so a save would now be written.
    auto *save = w->findChild<QAbstractButton *>(saveButton);
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(home.prompts->asked.size(), 1);
    // The rule behind the control refuses as well.
    save->setEnabled(true);
    save->click();
    QCOMPARE(home.prompts->asked.size(), 2);
    QVERIFY2(home.prompts->lastText().startsWith(kRefused), qPrintable(home.prompts->lastText()));
    QCOMPARE(tableRows(home.db(), rows), stored);
    QVERIFY(w->isVisible());

    // Opened again, the window shows what is stored and saves as usual.
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!w);
    home.prompts->clear();
    w = WindowOpeners::open(window);
    QVERIFY(w);
    QVERIFY2(home.prompts->asked.isEmpty(), qPrintable(home.prompts->lastText()));
    QCOMPARE(shown(w, box), before);
    save = w->findChild<QAbstractButton *>(saveButton);
    QVERIFY(save->isEnabled());
    fill(w, boxes);
    save->click();
    QCOMPARE(home.prompts->texts(), QStringList { savedText });
    QCOMPARE(home.value(column).toString(), boxes.last().second);
}

QTEST_MAIN(TestUnreadWindows)
#include "tst_unreadwindows.moc"
