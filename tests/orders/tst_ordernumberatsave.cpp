// An order window opened while another PC held the file for writing could not read the
// order counter: its number box is empty. Its save numbers the order from the counter,
// in the save's own transaction, or refuses while the file is still held; an order is
// never stored without a number, and no serial is skipped.
#include "OtherPcLock.h"
#include "TestHome.h"

#include "callerid/CallIntake.h"
#include "core/AppState.h"
#include "core/Database.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

namespace
{

// The ways an order window opens: the menu's new delivery order, the one the caller-ID
// intake opens for a call, and the dine-in window.
QWidget *openWindow(const QString &how)
{
    if (how == QLatin1String("intake")) {
        const QList<QWidget *> before = WindowRegistry::instance().windows();
        emit CallIntake::instance().orderWanted();
        for (QWidget *w : WindowRegistry::instance().windows())
            if (!before.contains(w))
                return w;
        return nullptr;
    }
    return WindowOpeners::open(how);
}

QLineEdit *box(QWidget *w, const char *name)
{
    return w->findChild<QLineEdit *>(QString::fromLatin1(name));
}

QStringList storedNumbers(const TestHome &home)
{
    QStringList out;
    QSqlQuery q(home.db());
    q.exec(QStringLiteral("select coalesce(orderno, 'NULL') from sales order by id"));
    while (q.next())
        out.append(q.value(0).toString());
    return out;
}

}

class TestOrderNumberAtSave : public QObject
{
    Q_OBJECT
private slots:
    void saveNumbersTheOrderFromTheCounter_data();
    void saveNumbersTheOrderFromTheCounter();
};

void TestOrderNumberAtSave::saveNumbersTheOrderFromTheCounter_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("delivery order from the menu") << "SalesAdd";
    QTest::newRow("delivery order the intake opened for a call") << "intake";
    QTest::newRow("dine-in order") << "Tangchi";
}

void TestOrderNumberAtSave::saveNumbersTheOrderFromTheCounter()
{
    QFETCH(QString, how);
    TestHome home;
    home.addCustomer(QStringLiteral("张三"), { { "company_key", "K1" }, { "company_address", "东风路1号" } });
    home.exec("update JSQ set Today = '2026-12-14', LSH = 6");

    OtherPcLock other(home, OtherPcLock::Hold::Write);
    app().CurrentCustomerKey = QStringLiteral("K1");
    QPointer<QWidget> w = openWindow(how);
    QVERIFY(w);
    // The counter is read, not written, at the open: another PC's write does not hold it off.
    QCOMPARE(box(w, "orderno")->text(), QString("261214-00007"));
    box(w, "totalMx")->setText(QStringLiteral("20"));
    w->findChild<QCheckBox *>(QStringLiteral("ckflag"))->setChecked(false);
    QPushButton *save = w->findChild<QPushButton *>(QStringLiteral("command1"));

    // Still held at the save: refused with a message, nothing stored, no serial used.
    save->click();
    QCOMPARE(home.prompts->asked.size(), 1);
    QVERIFY2(home.prompts->asked[0].text.startsWith(QStringLiteral("订单保存失败")),
        qPrintable(home.prompts->asked[0].text));
    QCOMPARE(home.prompts->asked[0].icon, PromptIcon::Critical);
    QCOMPARE(home.count("sales"), 0);
    QVERIFY(w->isVisible());

    // Released: the save takes the counter's next number, as the window would have shown it.
    other.release();
    save->click();
    QCOMPARE(home.prompts->lastText(), QStringLiteral("订单录入操作成功！"));
    QCOMPARE(storedNumbers(home), QStringList { "261214-00007" });
    QCOMPARE(home.value("select LSH from JSQ").toInt(), 7);
    QCOMPARE(home.clipboard->content.contains(QStringLiteral("261214-00007")), true);

    // The next window goes on from there: no number was skipped.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY(w.isNull() || !w->isVisible());
    app().CurrentCustomerKey = QStringLiteral("K1");
    QWidget *next = openWindow(how);
    QVERIFY(next && next != w);
    QCOMPARE(box(next, "orderno")->text(), QStringLiteral("261214-00008"));
}

QTEST_MAIN(TestOrderNumberAtSave)
#include "tst_ordernumberatsave.moc"
