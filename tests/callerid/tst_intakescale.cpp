// A call reaches the screen within the poll tick it arrives in, in a shop with 100,000
// customers and a million logged calls.
#include "FakeTelephoneBox.h"
#include "MainWindowSpy.h"
#include "TestHome.h"

#include "callerid/TelephoneBoxMonitor.h"
#include "core/SharedHelpers.h"
#include "ui/callerid/QmMain.h"
#include "ui/core/WindowOpeners.h"
#include "ui/mainwindow/frmMain.h"

#include <QLabel>

#include "ui/core/CallListView.h"
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

namespace
{
// Customer i's numbers, spread over the prefixes as real ones are.
const char *const kMobileOf = "'1' || (30 + %1 % 70) || printf('%08d', (%1 * 7919 + 12345) % 100000000)";
const char *const kTelOf = "'020-' || printf('%08d', (%1 * 104729 + 7) % 100000000)";
}

class TestIntakeScale : public QObject
{
    Q_OBJECT
private slots:
    void callShownWithinOneTick();
};

void TestIntakeScale::callShownWithinOneTick()
{
    TestHome home;
    QElapsedTimer fill;
    fill.start();
    home.exec("begin");
    home.exec(QString("with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000) "
                      "insert into company (company_key, company_name, company_tel, company_mobil, KH_CZZ) "
                      "select 'K' || i, '客户' || i, %1, %2, 'system' from n")
                  .arg(QString(kTelOf).arg("i"), QString(kMobileOf).arg("i")));
    // A million calls of those customers over three years, about 300 of them today (2026-12-14).
    home.exec(QString("with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000000) "
                      "insert into Tv_Cidlist (DateTime, CallerID, UserNO, CidName) "
                      "select strftime('%Y-%m-%d %H:%M:%S', '2026-12-14 08:00:00', '-' || (i % 3333) || ' days', "
                      "'+' || (i % 600) || ' seconds'), %1, '客户' || (i % 100000), 'system' from n")
                  .arg(QString(kMobileOf).arg("(i % 100000)")));
    home.exec("commit");
    qInfo("shop filled in %lld ms", fill.elapsed());

    TelephoneBoxGuard guard;
    MainWindowSpy main; // its load opens the call-record window hidden, with the box
    CallListView &todaysCalls = *main.window()->ListView3;
    auto *w = qobject_cast<QmMain *>(WindowOpeners::open("QmMain:hidden"));
    QVERIFY(w);
    w->Timer1->stop();
    const int todayBefore = w->ListView3->topLevelItemCount();
    QVERIFY(todayBefore > 250);

    struct Case {
        const char *number;
        const char *name;
    };
    const Case cases[] = { { "13130180344", "客户54321" }, { "72795278", "客户99999" }, { "13700000000", "未知" } };
    auto ring = [&](const Case &c) {
        guard.box->ring(1);
        guard.box->fskCallerId(1, c.number);
        QElapsedTimer tick;
        tick.start();
        w->monitor().tick();
        const qint64 ms = tick.elapsed();
        [&] {
            QCOMPARE(main.window()->RecTel->text(), QString(c.number));
            QCOMPARE(main.window()->Label14->text(), QString::fromUtf8(c.name));
            QCOMPARE(todaysCalls.topLevelItem(0)->text(1), QString(c.number));
        }();
        return ms;
    };

    // The call-record window hidden, as it is most of the time.
    qint64 slowest = 0;
    for (const Case &c : cases) {
        const qint64 ms = ring(c);
        qInfo("call from %s shown in %lld ms", c.number, ms);
        slowest = qMax(slowest, ms);
    }
    // Timings are only reported here; the benchmark holds the targets (a loaded test
    // machine must not fail the suite).
    qInfo("slowest call: %lld ms", slowest);

    // Shown, the new call comes in at the top of the day's list.
    w->show();
    QCOMPARE(w->ListView3->topLevelItemCount(), todayBefore + 3);
    const qint64 shownMs = ring(cases[0]);
    qInfo("with the call-record window shown: %lld ms", shownMs);
    QCOMPARE(w->ListView3->topLevelItemCount(), todayBefore + 4);
    QCOMPARE(w->ListView3->topLevelItem(0)->text(1), QString(cases[0].number));

    // An empty queue costs no database work at all: a thousand idle polls take next to nothing.
    QElapsedTimer idle;
    idle.start();
    for (int i = 0; i < 1000; ++i)
        w->monitor().tick();
    qInfo("1000 idle polls in %lld ms", idle.elapsed());
}

QTEST_MAIN(TestIntakeScale)
#include "tst_intakescale.moc"
