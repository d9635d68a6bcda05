// The one owner of a thread of work beside the window, and what shows a job: a stop
// reaches a work's own waits at once; a thread's end is told on its owner's thread once
// the thread is let go of, or never when the owner let go of it first; and the progress
// box goes with its job, before the window hears the outcome.
#include "core/JobRunner.h"
#include "core/WorkThread.h"
#include "core/WorkThreads.h"
#include "ui/core/JobProgressBox.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPointer>
#include <QSemaphore>
#include <QTest>
#include <QWidget>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class TestWorkThread : public QObject
{
    Q_OBJECT
private slots:
    void stopEndsTheWorksOwnWaits();
    void endIsToldOnceTheThreadIsLetGo_data();
    void endIsToldOnceTheThreadIsLetGo();
    void progressBoxGoesWithItsJob_data();
    void progressBoxGoesWithItsJob();
};

void TestWorkThread::stopEndsTheWorksOwnWaits()
{
    // One work rests between its batches, another waits on a queue of its own that only a
    // stop heard through its control wakes: both end at once at a stop, long before their
    // waits would have.
    struct Queue {
        std::mutex lock;
        std::condition_variable wake;
        bool stopped = false;
    };
    auto queue = std::make_shared<Queue>();
    auto heard = std::make_shared<std::atomic_int>(0);
    auto rested = std::make_shared<std::atomic_int>(-1);
    QSemaphore waiting;
    WorkThread resting, queued;
    QVERIFY(resting.start([rested, &waiting](JobControl &job) {
        waiting.release();
        rested->store(job.pause(60000) ? 1 : 0);
    }));
    QVERIFY(queued.start([queue, heard, &waiting](JobControl &job) {
        job.onStop([queue, heard] {
            ++*heard;
            std::lock_guard hold(queue->lock);
            queue->stopped = true;
            queue->wake.notify_all();
        });
        waiting.release();
        std::unique_lock hold(queue->lock);
        queue->wake.wait_for(hold, std::chrono::minutes(1), [&] { return queue->stopped; });
    }));
    QVERIFY(!resting.start([](JobControl &) {})); // one thread per owner at a time
    QVERIFY(waiting.tryAcquire(2, 10000));
    QCOMPARE(WorkThreads::count(), 2);

    QElapsedTimer stopping;
    stopping.start();
    resting.stop();
    queued.stop();
    QTRY_VERIFY_WITH_TIMEOUT(resting.workDone() && queued.workDone(), 5000);
    QVERIFY2(stopping.elapsed() < 2000, qPrintable(QString::number(stopping.elapsed())));
    QCOMPARE(rested->load(), 0); // the rest says the work is to stop
    QCOMPARE(heard->load(), 1);
    // A listener that comes after the stop hears it at once; a second stop is heard again.
    int late = 0;
    queued.control().onStop([&late] { ++late; });
    QCOMPARE(late, 1);
    queued.join();
    QCOMPARE(heard->load(), 2); // the join abandons: one more stop
    resting.join();
    QCOMPARE(WorkThreads::count(), 0);
    // A rest that no stop cuts short lasts its time and says the work goes on.
    JobControl alone;
    QElapsedTimer rest;
    rest.start();
    QVERIFY(alone.pause(50));
    QVERIFY(rest.elapsed() >= 45);
}

void TestWorkThread::endIsToldOnceTheThreadIsLetGo_data()
{
    QTest::addColumn<QString>("owner");
    QTest::newRow("the work ends by itself") << "waits";
    QTest::newRow("the owner lets go first") << "joins";
    QTest::newRow("the owner's object goes first") << "goes";
}

void TestWorkThread::endIsToldOnceTheThreadIsLetGo()
{
    QFETCH(QString, owner);
    auto context = std::make_unique<QObject>();
    WorkThread worker;
    auto returned = std::make_shared<QSemaphore>();
    int told = 0;
    bool heldWhenTold = true;
    bool nextStarted = false;
    QThread *toldOn = nullptr;
    QVERIFY(worker.start([returned](JobControl &) { returned->release(); }, context.get(),
        [&] {
            ++told;
            toldOn = QThread::currentThread();
            heldWhenTold = worker.running();
            // The end may start the next work at once.
            nextStarted = worker.start([](JobControl &) {});
        }));
    // The work has returned; its end is posted, not yet told.
    QVERIFY(returned->tryAcquire(1, 10000));
    // Waited for without running events: they would tell the end here already.
    QDeadlineTimer patience(10000);
    while (!worker.workDone() && !patience.hasExpired())
        QThread::msleep(1);
    QVERIFY(worker.workDone());
    QVERIFY(worker.running());
    QCOMPARE(WorkThreads::count(), 1);
    if (owner == "joins")
        worker.join();
    else if (owner == "goes")
        context.reset();
    QTest::qWait(50);
    QCoreApplication::sendPostedEvents();
    if (owner == "waits") {
        QCOMPARE(told, 1);
        QCOMPARE(toldOn, QThread::currentThread());
        QVERIFY(!heldWhenTold);
        QVERIFY(nextStarted);
        worker.join();
    } else {
        QCOMPARE(told, 0);
        if (owner == "goes") {
            // Without its context the thread is let go of by its owner alone.
            QVERIFY(worker.running());
            worker.join();
        }
    }
    QVERIFY(!worker.running());
    QCOMPARE(WorkThreads::count(), 0);
}

void TestWorkThread::progressBoxGoesWithItsJob_data()
{
    QTest::addColumn<bool>("shownFirst");
    QTest::newRow("the job ends before the box's delay") << false;
    QTest::newRow("the job ends while the box shows") << true;
}

void TestWorkThread::progressBoxGoesWithItsJob()
{
    // The window does nothing with the box at the job's end: when it hears the outcome the
    // box is hidden and no longer in the window, it never shows afterwards (its delay
    // passes over the outcome's message), and it is deleted once the events come back.
    QFETCH(bool, shownFirst);
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    JobRunner runner(&window);
    auto go = std::make_shared<QSemaphore>();
    bool ended = false;
    bool boxShownAtEnd = true;
    int boxesInWindow = -1;
    QVERIFY(runner.run<int>(
        QString(),
        [go](const QSqlDatabase &, JobControl &job) {
            job.report(1, 2);
            go->acquire();
            return Result<int>(1);
        },
        [&](JobEnd<int> end) {
            ended = end.result.ok();
            boxesInWindow = int(window.findChildren<JobProgressBox *>().size());
            boxShownAtEnd = false;
            for (QWidget *w : QApplication::topLevelWidgets())
                boxShownAtEnd = boxShownAtEnd || (qobject_cast<JobProgressBox *>(w) && w->isVisible());
        }));
    const int delayMs = shownFirst ? 0 : 300;
    QPointer<JobProgressBox> box = new JobProgressBox(&runner, "正在处理……", "取消", &window, delayMs);
    if (shownFirst)
        QTRY_VERIFY(box->isVisible());
    go->release();
    QTRY_VERIFY(ended);
    QCOMPARE(boxesInWindow, 0);
    QVERIFY(!boxShownAtEnd);
    QTest::qWait(delayMs + 100);
    QVERIFY(box.isNull());
    QVERIFY(window.findChildren<JobProgressBox *>().isEmpty());
}

QTEST_MAIN(TestWorkThread)
#include "tst_workthread.moc"
