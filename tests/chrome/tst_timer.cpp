// Window-less timers over a system-timer double: one system timer per interval, slots of the
// table of running timers, refusals and the ticks that raise ThatTime.
#include "ChromeTestSupport.h"

#include "ui/chrome/CTimer.h"
#include "ui/chrome/ChromeError.h"
#include "ui/chrome/MTimer.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <optional>

namespace
{

// Returns a copy of the ChromeError that setInterval throws, or nullopt when the call returns
// normally, so a test can go on to look at the timer and the table after a refusal. Exceptions of
// other types pass through and fail the test.
std::optional<ChromeError> setRaising(CTimer &timer, qint32 value)
{
    try {
        timer.setInterval(value);
    } catch (const ChromeError &e) {
        return e;
    }
    return std::nullopt;
}

// Slots count from 1, so 0 can stand for "in no slot". The match is by address: it asks where this
// very timer stands, not one with the same interval.
int slotOf(const MTimer &table, const CTimer &timer)
{
    for (int s = 1; s <= MTimer::TimerTableSize; ++s) {
        if (table.TimerInSlot(s) == &timer)
            return s;
    }
    return 0;
}

} // namespace

// Each test but programTimersTick builds its own FakeSystemTimers and MTimer, so counts start at 0
// and the first system timer id is 501 whichever tests ran before.
class TestTimer : public QObject
{
    Q_OBJECT
private slots:
    void sameIntervalTwiceMakesOneSystemTimer();
    void changedIntervalTakesANewTimerInTheFirstFreeSlot();
    void zeroAndNegativeStop_data();
    void zeroAndNegativeStop();
    void freedSlotIsReusedAndTopOnlyGrows();
    void refusedSystemTimer();
    void fullTableStopsTheNewTimer();
    void ticksRaiseThatTimeOfTheirOwnTimer();
    void runningTimerOutlivesItsOwner();
    void endingARunningTimerFreesItsSlot();
    void programTimersTick();
};

void TestTimer::sameIntervalTwiceMakesOneSystemTimer()
{
    FakeSystemTimers system;
    MTimer table(system);
    CTimer timer(table);
    timer.setInterval(50);
    // Setting the running interval again must not reach the system: one timer is made and its id
    // stays 501.
    timer.setInterval(50);
    QCOMPARE(system.created, 1);
    QCOMPARE(system.running.size(), 1);
    QCOMPARE(timer.SystemTimerId(), 501);
    QCOMPARE(timer.Interval(), 50);
}

void TestTimer::changedIntervalTakesANewTimerInTheFirstFreeSlot()
{
    FakeSystemTimers system;
    MTimer table(system);
    CTimer first(table), timer(table);
    first.setInterval(10); // slot 1
    timer.setInterval(50); // slot 2
    // Kills 501 and opens a gap below slot 2, so that taking the first free slot shows as a move.
    first.setInterval(0); // slot 1 free again
    QCOMPARE(slotOf(table, timer), 2);

    timer.setInterval(100);
    // 501 was killed when first stopped, 502 when timer changed from 50 to 100. The change makes
    // 503 rather than altering 502.
    QCOMPARE(system.killed, QList<qint32>({ 501, 502 }));
    QCOMPARE(timer.SystemTimerId(), 503);
    QCOMPARE(system.running, (QMap<qint32, qint32> { { 503, 100 } }));
    QCOMPARE(slotOf(table, timer), 1);
    // The old slot must be given up, or one timer would stand in the table twice.
    QCOMPARE(table.TimerInSlot(2), nullptr);
}

void TestTimer::zeroAndNegativeStop_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("value");
    // System timers killed by the end of the test: 1 only where one was started first, since
    // stopping a stopped timer has nothing to kill.
    QTest::addColumn<int>("killedCount");
    QTest::newRow("0 on a stopped timer") << false << 0 << 0;
    QTest::newRow("-5 on a stopped timer") << false << -5 << 0;
    QTest::newRow("0 on a running timer") << true << 0 << 1;
    QTest::newRow("-5 on a running timer") << true << -5 << 1;
}

void TestTimer::zeroAndNegativeStop()
{
    QFETCH(bool, running);
    QFETCH(int, value);
    QFETCH(int, killedCount);
    FakeSystemTimers system;
    MTimer table(system);
    CTimer timer(table);
    if (running)
        timer.setInterval(20);
    // Read after the optional start, so it is 0 or 1, and the stop itself must add nothing to it.
    const int createdBefore = system.created;
    timer.setInterval(value);
    // A negative value is not kept: after -5 the interval reads 0, as for any stopped timer.
    QCOMPARE(timer.Interval(), 0);
    QCOMPARE(system.created, createdBefore);
    QCOMPARE(system.killed.size(), killedCount);
    QVERIFY(system.running.isEmpty());
    QCOMPARE(slotOf(table, timer), 0);
}

void TestTimer::freedSlotIsReusedAndTopOnlyGrows()
{
    FakeSystemTimers system;
    MTimer table(system);
    // Each timer keeps its address while the vector grows, which the search by address in slotOf
    // needs. The vector is declared after the table, so the timers end while the table they leave
    // still exists.
    std::vector<std::unique_ptr<CTimer>> timers;
    for (int i = 0; i < 6; ++i)
        timers.push_back(std::make_unique<CTimer>(table));
    for (int i = 0; i < 5; ++i)
        timers[i]->setInterval(10 + i);
    // The sixth timer is still stopped, so slots 1 to 5 are taken and the top is 5.
    QCOMPARE(table.TimerTableTop(), 5);
    QCOMPARE(slotOf(table, *timers[2]), 3);

    // Stopping the third timer empties slot 3 but leaves the top at 5: the top marks the highest
    // slot ever used, not how many timers run.
    timers[2]->setInterval(0);
    QCOMPARE(table.TimerTableTop(), 5);
    QCOMPARE(table.TimerInSlot(3), nullptr);

    timers[5]->setInterval(30);
    QCOMPARE(slotOf(table, *timers[5]), 3);
    // Slot 3 lies below the top, so filling it again moves nothing.
    QCOMPARE(table.TimerTableTop(), 5);
}

void TestTimer::refusedSystemTimer()
{
    FakeSystemTimers system;
    MTimer table(system);
    CTimer timer(table);
    system.refuse = true;
    const auto error = setRaising(timer, 40);
    QVERIFY(error.has_value());
    QCOMPARE(error->code(), 13652);
    // The number is the code added to a fixed base: 0x80040000 + 13652 (0x3554) gives 0x80043554.
    QCOMPARE(error->number(), 0x80040000u + 13652u);
    QCOMPARE(error->description(), QStringLiteral("Can't create system timer"));
    QVERIFY(error->source().endsWith(QLatin1String(".WindowProc")));
    // A refused start leaves the timer stopped: the 40 asked for is not kept, there is no id, and
    // the table's top has not moved.
    QCOMPARE(timer.Interval(), 0);
    QCOMPARE(timer.SystemTimerId(), 0);
    QCOMPARE(table.TimerTableTop(), 0);

    // It can be started again once the system gives timers.
    system.refuse = false;
    // The same 40 that was refused. Had it stayed as the interval, this call could pass for no
    // change and start nothing.
    timer.setInterval(40);
    QCOMPARE(timer.Interval(), 40);
    QCOMPARE(slotOf(table, timer), 1);
}

void TestTimer::fullTableStopsTheNewTimer()
{
    FakeSystemTimers system;
    MTimer table(system);
    std::vector<std::unique_ptr<CTimer>> timers;
    // Fills slots 1 to 100 with the system timers 501 to 600, leaving none for the next one.
    for (int i = 0; i < MTimer::TimerTableSize; ++i) {
        timers.push_back(std::make_unique<CTimer>(table));
        timers.back()->setInterval(25);
    }
    QCOMPARE(table.TimerTableTop(), 100);

    CTimer extra(table);
    const auto error = setRaising(extra, 25);
    QVERIFY(error.has_value());
    QCOMPARE(error->code(), 13651);
    QCOMPARE(error->description(), QStringLiteral("No more than 10 timers allowed per class"));
    // The system timer made for it is not left running in no slot.
    QCOMPARE(system.created, 101);
    // 101 were made and 100 run: the system timer is made before the table is found full, so the
    // refusal has to kill it again. Its id is 601, the only one killed.
    QCOMPARE(system.running.size(), 100);
    QCOMPARE(system.killed, QList<qint32>({ 501 + 100 }));
    QCOMPARE(extra.Interval(), 0);
    QCOMPARE(extra.SystemTimerId(), 0);
    QCOMPARE(slotOf(table, extra), 0);
}

void TestTimer::ticksRaiseThatTimeOfTheirOwnTimer()
{
    FakeSystemTimers system;
    MTimer table(system);
    CTimer a(table), b(table);
    QSignalSpy aTicks(&a, &CTimer::ThatTime);
    QSignalSpy bTicks(&b, &CTimer::ThatTime);
    a.setInterval(50);
    b.setInterval(70);

    // Two ticks for b and one for a, so that a tick delivered to the wrong timer, or to both,
    // would show in the counts.
    system.tick(b.SystemTimerId());
    system.tick(b.SystemTimerId());
    system.tick(a.SystemTimerId());
    QCOMPARE(aTicks.count(), 1);
    QCOMPARE(bTicks.count(), 2);

    // A tick nobody owns, and a late tick of a stopped timer, are ignored.
    const qint32 stoppedId = a.SystemTimerId();
    // The id was read while the timer ran, because the late tick below must carry the id it had
    // then.
    a.setInterval(0);
    system.tick(stoppedId);
    system.tick(9999);
    QCOMPARE(aTicks.count(), 1);
    QCOMPARE(bTicks.count(), 2);
}

void TestTimer::runningTimerOutlivesItsOwner()
{
    FakeSystemTimers system;
    MTimer table(system);
    // Held by a shared pointer because the table shares ownership of a running timer, which it can
    // do only when a shared pointer already owns it.
    auto timer = std::make_shared<CTimer>(table);
    int ticks = 0;
    connect(timer.get(), &CTimer::ThatTime, this, [&] { ++ticks; });
    timer->setInterval(50);
    const qint32 id = timer->SystemTimerId();
    std::weak_ptr<CTimer> watch = timer;
    timer.reset();

    // The test's only shared pointer is gone, so what keeps the timer alive here is the table, for
    // as long as it runs.
    QVERIFY(!watch.expired());
    system.tick(id);
    QCOMPARE(ticks, 1);

    // Stopped from a tick's handler: the table lets go and the timer ends.
    connect(watch.lock().get(), &CTimer::ThatTime, this, [&] { watch.lock()->setInterval(0); });
    // Both handlers run on this tick. The stopping one captures the weak pointer, since a shared
    // pointer held in the timer's own connection would keep it alive and watch could never expire.
    system.tick(id);
    QVERIFY(watch.expired());
    // Stopping and then ending the timer kills the system timer once, not twice.
    QCOMPARE(system.killed, QList<qint32>({ id }));
}

void TestTimer::endingARunningTimerFreesItsSlot()
{
    FakeSystemTimers system;
    MTimer table(system);
    {
        // A timer on the stack has no shared owner, so the table cannot keep it alive. It must
        // leave its slot as it ends, or the tick below would reach a destroyed object.
        CTimer timer(table);
        timer.setInterval(30);
        QCOMPARE(slotOf(table, timer), 1);
    }
    QCOMPARE(table.TimerInSlot(1), nullptr);
    QVERIFY(system.running.isEmpty());
    system.tick(501); // nothing left to call
}

void TestTimer::programTimersTick()
{
    CTimer timer; // the program's table over QTimer
    QSignalSpy ticks(&timer, &CTimer::ThatTime);
    timer.setInterval(5);
    // Real ids cannot be foretold as the double's can, so only a nonzero one is asked for.
    QVERIFY(timer.SystemTimerId() != 0);
    // Returns at the first tick; the 2000 ms are only the limit for a slow machine.
    QVERIFY(ticks.wait(2000));
    timer.setInterval(0);
    // Read after the stop, as more than one tick may have come by then. The 30 ms that follow span
    // six intervals of 5 ms, so a timer still running would be noticed.
    const int after = ticks.count();
    QTest::qWait(30);
    QCOMPARE(ticks.count(), after);
}

QTEST_MAIN(TestTimer)
#include "tst_timer.moc"
