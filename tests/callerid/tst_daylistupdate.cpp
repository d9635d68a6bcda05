// A call that comes in while the call-record window shows today's list is added at the
// top: the list then reads exactly as a full reload of the day would.
#include "TestHome.h"

#include "callerid/QmMain.h"
#include "core/AppState.h"
#include "core/SharedHelpers.h"
#include "core/WindowOpeners.h"

#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

class TestDayListUpdate : public QObject
{
    Q_OBJECT
private slots:
    void newCallReadsAsAReload();
    void otherDayShownIsReplacedByToday();
};

static QStringList rowsOf(QTreeWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->topLevelItem(i)->text(c);
        cells << list->topLevelItem(i)->data(0, Qt::UserRole).toString();
        out << cells.join('|');
    }
    return out;
}

void TestDayListUpdate::newCallReadsAsAReload()
{
    TestHome home;
    home.addCustomer("张三", { { "company_tel", "12345678" } });
    const QDate today = home.clock->today();
    home.addCall(QDateTime(today, QTime(9, 0)), "13900000000", { { "CidName", "system" } });
    home.addCall(QDateTime(today, QTime(10, 0)), "12345678", { { "UserNO", "张三" }, { "CidName", "system" } });
    auto *w = new QmMain;
    w->show();
    w->showToday();
    QCOMPARE(w->ListView3->topLevelItemCount(), 2);

    w->LogIncomingCall("12345678");
    w->LogIncomingCall("0518-8000"); // a stranger
    const QStringList added = rowsOf(w->ListView3);
    QCOMPARE(added.size(), 4);
    QVERIFY(added.first().contains("0518800"));
    QVERIFY(added.first().contains(QString::fromUtf8("陌生电话")));
    QCOMPARE(w->ldian->text(), QString("4"));

    w->LoadDayCalls(w->tvDay->text());
    QCOMPARE(rowsOf(w->ListView3), added);
    delete w;
}

void TestDayListUpdate::otherDayShownIsReplacedByToday()
{
    TestHome home;
    const QDate today = home.clock->today();
    home.addCall(QDateTime(today.addDays(-1), QTime(9, 0)), "13900000000");
    auto *w = new QmMain;
    w->show();
    w->tvDay->setText(FormatShortDate(today.addDays(-1), true));
    w->reloadShownDay();
    QCOMPARE(w->ListView3->topLevelItemCount(), 1);
    w->LogIncomingCall("13700000000");
    QCOMPARE(w->tvDay->text(), FormatShortDate(today, true));
    QCOMPARE(w->ListView3->topLevelItemCount(), 1);
    QVERIFY(w->ListView3->topLevelItem(0)->text(1).contains("13700000000"));
    delete w;
}

QTEST_MAIN(TestDayListUpdate)
#include "tst_daylistupdate.moc"
