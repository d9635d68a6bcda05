// The subclassing engine: attach and detach with the state kept on the window, the dispatch
// rules (order, before/after/consume, result, a list shortened while dispatching), nested
// dispatches and the errors of a refused attach.
#include "ui/chrome/ChromeError.h"
#include "ui/chrome/ChromeMessage.h"
#include "ui/chrome/GSubclass.h"
#include "ui/chrome/MSubclass.h"
#include "ui/chrome/SubclassDispatch.h"

#include <QPointer>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <functional>

namespace
{

// LoggingWindow::event records types from ChromeMsg::Base upwards, so these offsets must stay at
// or above Base. They must also differ, because several tests attach to one and send another.
const int MsgA = ChromeMsg::Base + 0x300;
const int MsgB = ChromeMsg::Base + 0x301;
const int MsgC = ChromeMsg::Base + 0x302;

// Shared by windows, clients and filters, so its order is the order of the calls. init() empties
// it before each test function and data row; a test that sends in two phases clears it itself in
// between.
QStringList g_log;

// A window whose own handling writes to the log and answers a chosen result.
class LoggingWindow : public QWidget
{
public:
    explicit LoggingWindow(const QString &name)
        : m_name(name)
    {
    }
    // Differs from the results the clients are given, so the value returned by a send tells
    // whether the window or a client answered last.
    qint32 ownResult = 100;
    QList<int> seen;

protected:
    // Handles the test messages itself and hands everything below ChromeMsg::Base to QWidget,
    // which keeps ordinary widget events out of the log and out of seen.
    bool event(QEvent *e) override
    {
        if (e->type() >= ChromeMsg::Base) {
            g_log << m_name + QStringLiteral(":own");
            seen << int(e->type());
            // The cast is checked because a plain QEvent can carry the same type number and has no
            // result field to fill.
            if (auto *message = dynamic_cast<ChromeMessage *>(e))
                message->result = ownResult;
            return true;
        }
        return QWidget::event(e);
    }

private:
    QString m_name;
};

// A client whose response and result are fixed at construction. Behaviour during a dispatch, such
// as detaching or sending another message, is supplied through onMessage.
class Client : public ISubclass
{
public:
    explicit Client(const QString &name, EMsgResponse response = MsgConsume, qint32 result = 0)
        : m_name(name)
        , m_response(response)
        , m_result(result)
    {
    }
    EMsgResponse MsgResponse() override { return m_response; }
    qint32 WindowProc(QObject *hwnd, QEvent *event) override
    {
        g_log << m_name;
        // The hook runs after the name is logged and before the result is returned, so whatever it
        // triggers appears later in the log and cannot change this client's result.
        if (onMessage)
            onMessage(hwnd, event);
        return m_result;
    }
    std::function<void(QObject *, QEvent *)> onMessage;

private:
    QString m_name;
    EMsgResponse m_response;
    qint32 m_result;
};

// Reads the engine's bookkeeping from the window by name, so the tests check what is stored on the
// window rather than an answer the engine computes.
qint64 state(QObject *w, const QByteArray &name)
{
    return MSubclass::StateValue(w, name);
}

// The plain dispatch over a list of clients and a recorded "own handling".
class VectorClients : public ClientList
{
public:
    // Not owned: the caller keeps the clients alive for as long as the list is dispatched.
    QList<ISubclass *> clients;
    int clientCount() const override { return int(clients.size()); }
    ISubclass *clientAt(int position) const override
    {
        // Positions count from 1. With two clients, positions 1 and 2 give clients[0] and
        // clients[1], while 0 and 3 give null.
        return position >= 1 && position <= clients.size() ? clients[position - 1] : nullptr;
    }
};

// Stands in for the window's handling and ignores both arguments, which is why dispatchRules can
// pass a null window.
class RecordedPrevious : public PreviousHandler
{
public:
    explicit RecordedPrevious(qint32 result)
        : m_result(result)
    {
    }
    qint32 callPrevious(QObject *, QEvent *) override
    {
        g_log << QStringLiteral("own");
        return m_result;
    }

private:
    qint32 m_result;
};

// Counts the events of one type that reach it, and lets them pass.
class CountingFilter : public QObject
{
public:
    explicit CountingFilter(int type)
        : m_type(type)
    {
    }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (int(e->type()) == m_type)
            ++count;
        // Returning false passes the event on to the remaining filters and the window, so counting
        // does not alter the delivery.
        return false;
    }

private:
    int m_type;
};

} // namespace

class TestSubclass : public QObject
{
    Q_OBJECT
private slots:
    void init() { g_log.clear(); }
    void twoClientsBothReceiveInAttachmentOrder();
    void lastDetachRemovesOnlyOurFilterAndTheWindowState();
    void refusedAttachChangesNothing_data();
    void refusedAttachChangesNothing();
    void dispatchRules_data();
    void dispatchRules();
    void beforeAndConsumeThroughTheWindow();
    void eventWithoutClientReachesTheWindowUnchanged();
    void clientDetachingItselfSkipsTheFollower();
    void nestedDispatchKeepsTheOuterWindowsHandling();
    void endingWindowStillDeliversItsDestroy();
    void earlierFiltersArePartOfThePreviousProcedure_data();
    void earlierFiltersArePartOfThePreviousProcedure();
};

void TestSubclass::twoClientsBothReceiveInAttachmentOrder()
{
    LoggingWindow w(QStringLiteral("w"));
    Client first(QStringLiteral("first")), second(QStringLiteral("second"));
    GSubclass engine;
    engine.AttachMessage(&first, &w, MsgA);
    engine.AttachMessage(&second, &w, MsgA);

    const qint32 id = MSubclass::WindowId(&w);
    QVERIFY(id != 0);
    // These two keys are spelled out instead of built by the name helpers, so a change of the
    // naming scheme fails here. For id 5 the total is under "C5"; the second key adds the message
    // number.
    QCOMPARE(state(&w, "C" + QByteArray::number(id)), 2);
    QCOMPARE(state(&w, QByteArray::number(id) + "#" + QByteArray::number(MsgA) + "C"), 2);
    // The stored number is the address of the ISubclass part, hence the cast before comparing.
    // Positions start at 1 and follow the order of attachment.
    QCOMPARE(quintptr(state(&w, MSubclass::ClientName(id, MsgA, 1))), quintptr(static_cast<ISubclass *>(&first)));
    QCOMPARE(quintptr(state(&w, MSubclass::ClientName(id, MsgA, 2))), quintptr(static_cast<ISubclass *>(&second)));

    SendChromeMessage(&w, MsgA);
    // Both clients consume: consuming keeps the window's own handling out but does not stop the
    // next client.
    QCOMPARE(g_log, QStringList({ QStringLiteral("first"), QStringLiteral("second") }));

    // The window state holds raw client addresses, and the clients go out of scope before w, so
    // both are detached while everything is still alive.
    engine.DetachMessage(&first, &w, MsgA);
    engine.DetachMessage(&second, &w, MsgA);
}

// Attaches one client to three messages between two foreign filters, then detaches step by step.
// The attach count goes 3, 2, 1, and the subclassing must end only with the last one.
void TestSubclass::lastDetachRemovesOnlyOurFilterAndTheWindowState()
{
    LoggingWindow w(QStringLiteral("w"));
    CountingFilter before(MsgC), after(MsgC);
    w.installEventFilter(&before);

    Client client(QStringLiteral("c"));
    Client stranger(QStringLiteral("stranger"));
    MSubclass::AttachMessage(&client, &w, MsgA);
    MSubclass::AttachMessage(&client, &w, MsgB);
    MSubclass::AttachMessage(&client, &w, MsgC);
    // Qt runs the most recently installed filter first, so this one sits ahead of the engine and
    // the earlier one behind it. Removing the engine's filter must leave both sides working.
    w.installEventFilter(&after);
    const qint32 id = MSubclass::WindowId(&w);
    QCOMPARE(state(&w, MSubclass::AttachCountName(id)), 3);
    QVERIFY(state(&w, MSubclass::ProcName(id)) != 0);

    // Someone who never attached detaching changes nothing.
    MSubclass::DetachMessage(&stranger, &w, MsgA);
    QCOMPARE(state(&w, MSubclass::AttachCountName(id)), 3);
    QCOMPARE(state(&w, MSubclass::ClientCountName(id, MsgA)), 1);

    MSubclass::DetachMessage(&client, &w, MsgA);
    QVERIFY(MSubclass::IsSubclassed(&w));
    QCOMPARE(state(&w, MSubclass::AttachCountName(id)), 2);
    MSubclass::DetachMessage(&client, &w, MsgB);
    QVERIFY(MSubclass::IsSubclassed(&w));
    QCOMPARE(state(&w, MSubclass::AttachCountName(id)), 1);

    // Still subclassed for MsgC only: MsgA goes past the engine to the window.
    SendChromeMessage(&w, MsgA);
    QCOMPARE(g_log, QStringList({ QStringLiteral("w:own") }));

    MSubclass::DetachMessage(&client, &w, MsgC);
    QVERIFY(!MSubclass::IsSubclassed(&w));
    // Checked with isValid() because a property left behind with the value 0 would look the same
    // as a removed one through state().
    QCOMPARE(w.property(MSubclass::ProcName(id)).isValid(), false);
    QCOMPARE(w.property(MSubclass::AttachCountName(id)).isValid(), false);
    QCOMPARE(state(&w, MSubclass::ClientCountName(id, MsgC)), 0);

    // Filters that others installed, before and after ours, are still in place.
    before.count = after.count = 0;
    g_log.clear();
    SendChromeMessage(&w, MsgC);
    QCOMPARE(before.count, 1);
    QCOMPARE(after.count, 1);
    QCOMPARE(g_log, QStringList({ QStringLiteral("w:own") }));

    // A detach after the last one is harmless.
    MSubclass::DetachMessage(&client, &w, MsgC);
    QVERIFY(!MSubclass::IsSubclassed(&w));
}

void TestSubclass::refusedAttachChangesNothing_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("description");
    QTest::newRow("same client twice") << "attached" << 13082 << "Message already handled by another class";
    QTest::newRow("no window") << "none" << 13083 << "Invalid window";
    QTest::newRow("window being destroyed") << "dying" << 13083 << "Invalid window";
    QTest::newRow("window of another thread") << "thread" << 13084 << "Can't modify external window";
}

// Each branch sets up one refusal and checks that nothing was changed where that can be observed;
// the error itself is checked once at the end for all rows.
void TestSubclass::refusedAttachChangesNothing()
{
    QFETCH(QString, window);
    QFETCH(int, code);
    QFETCH(QString, description);

    Client client(QStringLiteral("c"));
    Client other(QStringLiteral("other"));
    // Stays empty if the attach is accepted, which the shared checks below report as a failure.
    std::optional<ChromeError> raised;
    auto attempt = [&](QObject *target) {
        try {
            MSubclass::AttachMessage(&client, target, MsgA);
        } catch (const ChromeError &e) {
            raised = e;
        }
    };

    if (window == QLatin1String("attached")) {
        LoggingWindow w(QStringLiteral("w"));
        MSubclass::AttachMessage(&client, &w, MsgA);
        const qint32 id = MSubclass::WindowId(&w);
        // The same client and message a second time. Both counts must stay at 1, and the send
        // below must reach the client once, not twice.
        attempt(&w);
        QCOMPARE(state(&w, MSubclass::AttachCountName(id)), 1);
        QCOMPARE(state(&w, MSubclass::ClientCountName(id, MsgA)), 1);
        SendChromeMessage(&w, MsgA);
        QCOMPARE(g_log, QStringList({ QStringLiteral("c") }));
        MSubclass::DetachMessage(&client, &w, MsgA);
    } else if (window == QLatin1String("none")) {
        attempt(nullptr);
    } else if (window == QLatin1String("dying")) {
        auto *w = new LoggingWindow(QStringLiteral("w"));
        MSubclass::AttachMessage(&other, w, MsgB);
        // The signal fires during delete, when the LoggingWindow part is already gone. The
        // connection is direct within one thread, so the attempt finishes before delete returns
        // and the captured locals are still valid.
        connect(w, &QObject::destroyed, this, [&](QObject *gone) { attempt(gone); });
        delete w;
    } else {
        QThread thread;
        QObject foreign;
        // Moving the object changes the thread it belongs to even though the thread is not
        // started, and that is enough for the attach to be refused. No dynamic property may have
        // been written by then.
        foreign.moveToThread(&thread);
        attempt(&foreign);
        QCOMPARE(foreign.dynamicPropertyNames().size(), 0);
    }

    QVERIFY(raised.has_value());
    QCOMPARE(raised->code(), code);
    // The error number is the code added to a fixed base: 13082 is 0x331A, so the first row
    // expects 0x8004331A.
    QCOMPARE(raised->number(), 0x80040000u + quint32(code));
    QCOMPARE(raised->description(), description);
    // Only the two ends of the source text are fixed; what stands between them is not checked.
    QVERIFY(raised->source().endsWith(QLatin1String(".WindowProc")));
    QVERIFY(raised->source().startsWith(QLatin1String("chrome_tst_subclass")));
}

void TestSubclass::dispatchRules_data()
{
    // Each client: response and result; the window's own handling answers 100.
    QTest::addColumn<QList<int>>("responses");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<int>("result");
    // The window's 100 comes first and is replaced by c1's 1 and then c2's 2: the last handler to
    // run decides the result.
    QTest::newRow("first before, second consumes")
        << QList<int> { MsgCallBefore, MsgConsume } << QStringList { "own", "c1", "c2" } << 2;
    // The own handling runs last here, so its 100 replaces the client's 1.
    QTest::newRow("one client after") << QList<int> { MsgCallAfter } << QStringList { "c1", "own" } << 100;
    QTest::newRow("one client consumes") << QList<int> { MsgConsume } << QStringList { "c1" } << 1;
    // The second client's request is ignored, so "own" is missing from the order altogether.
    QTest::newRow("before only counts for the first")
        << QList<int> { MsgConsume, MsgCallBefore } << QStringList { "c1", "c2" } << 2;
    QTest::newRow("after only counts for the last")
        << QList<int> { MsgCallAfter, MsgConsume } << QStringList { "c1", "c2" } << 2;
    // Both ends ask for the own handling, but it runs once, at the front. The result is therefore
    // c2's 2 and not 100.
    QTest::newRow("before and after: own handling once")
        << QList<int> { MsgCallBefore, MsgCallAfter } << QStringList { "own", "c1", "c2" } << 2;
    // A single client is both first and last, so its request to go before is honoured and its own
    // 1 is the final result.
    QTest::newRow("a single client asking before") << QList<int> { MsgCallBefore } << QStringList { "own", "c1" } << 1;
}

void TestSubclass::dispatchRules()
{
    QFETCH(QList<int>, responses);
    QFETCH(QStringList, order);
    QFETCH(int, result);

    std::vector<std::unique_ptr<Client>> owned;
    VectorClients clients;
    for (int i = 0; i < responses.size(); ++i) {
        // Client number i + 1 is named and answers accordingly, c1 with 1 and c2 with 2, so the
        // expected result identifies the client. Holding them by pointer keeps their addresses
        // stable while the vector grows.
        owned.push_back(std::make_unique<Client>(QStringLiteral("c%1").arg(i + 1), EMsgResponse(responses[i]), i + 1));
        clients.clients << owned.back().get();
    }
    RecordedPrevious previous(100);
    QEvent event { QEvent::Type(MsgA) };
    QCOMPARE(SubclassDispatch::dispatch(clients, previous, nullptr, &event), result);
    QCOMPARE(g_log, order);
}

void TestSubclass::beforeAndConsumeThroughTheWindow()
{
    LoggingWindow w(QStringLiteral("w"));
    Client first(QStringLiteral("first"), MsgCallBefore, 7);
    Client second(QStringLiteral("second"), MsgConsume, 9);
    MSubclass::AttachMessage(&first, &w, MsgA);
    MSubclass::AttachMessage(&second, &w, MsgA);
    // The answers in turn are 100 from the window, 7 and 9; the last one is what the sender gets.
    QCOMPARE(SendChromeMessage(&w, MsgA), 9);
    QCOMPARE(g_log, QStringList({ "w:own", "first", "second" }));
    MSubclass::DetachMessage(&first, &w, MsgA);
    MSubclass::DetachMessage(&second, &w, MsgA);

    // A single client answering after: the window's answer replaces the client's.
    g_log.clear();
    Client after(QStringLiteral("after"), MsgCallAfter, 42);
    MSubclass::AttachMessage(&after, &w, MsgB);
    QCOMPARE(SendChromeMessage(&w, MsgB), 100);
    QCOMPARE(g_log, QStringList({ "after", "w:own" }));
    MSubclass::DetachMessage(&after, &w, MsgB);
}

void TestSubclass::eventWithoutClientReachesTheWindowUnchanged()
{
    LoggingWindow w(QStringLiteral("w"));
    Client client(QStringLiteral("c"), MsgConsume, 5);
    MSubclass::AttachMessage(&client, &w, MsgA);

    // sendEvent delivers synchronously and leaves ownership with the caller, so the message can be
    // inspected afterwards for changed parameters.
    ChromeMessage message(MsgB, 11, 22);
    QCoreApplication::sendEvent(&w, &message);
    QCOMPARE(g_log, QStringList({ "w:own" }));
    QCOMPARE(w.seen, QList<int>({ MsgB }));
    QCOMPARE(message.wParam, qintptr(11));
    QCOMPARE(message.lParam, qintptr(22));
    MSubclass::DetachMessage(&client, &w, MsgA);
}

void TestSubclass::clientDetachingItselfSkipsTheFollower()
{
    LoggingWindow w(QStringLiteral("w"));
    w.ownResult = 77;
    Client leaving(QStringLiteral("leaving"), MsgConsume, 3);
    Client follower(QStringLiteral("follower"), MsgConsume, 4);
    // The list shrinks in the middle of its own dispatch: leaving is served at position 1,
    // follower then moves from 2 to 1, and position 2 is empty when the dispatch gets there.
    leaving.onMessage = [&](QObject *hwnd, QEvent *) { MSubclass::DetachMessage(&leaving, hwnd, MsgA); };
    MSubclass::AttachMessage(&leaving, &w, MsgA);
    MSubclass::AttachMessage(&follower, &w, MsgA);

    // The follower moved down to the position already served: this time the window's own
    // handling runs in its place, and its answer is the message's.
    QCOMPARE(SendChromeMessage(&w, MsgA), 77);
    QCOMPARE(g_log, QStringList({ "leaving", "w:own" }));

    g_log.clear();
    // With the list settled, follower is at position 1 from the start and consumes the message
    // normally.
    QCOMPARE(SendChromeMessage(&w, MsgA), 4);
    QCOMPARE(g_log, QStringList({ "follower" }));
    MSubclass::DetachMessage(&follower, &w, MsgA);
}

// A client of one window sends to a second window while its own message is still being handled.
// The inner dispatch must not disturb the current message or the previous procedure of the outer
// one.
void TestSubclass::nestedDispatchKeepsTheOuterWindowsHandling()
{
    LoggingWindow outer(QStringLiteral("outer")), inner(QStringLiteral("inner"));
    Client innerClient(QStringLiteral("innerClient"));
    Client outerClient(QStringLiteral("outerClient"));
    int messageAfterNesting = 0;
    outerClient.onMessage = [&](QObject *hwnd, QEvent *event) {
        // A failing QCOMPARE inside a lambda leaves only the lambda; the checks after the send
        // then still run.
        QCOMPARE(MSubclass::CurrentMessage(), MsgA);
        SendChromeMessage(&inner, MsgB);
        messageAfterNesting = MSubclass::CurrentMessage();
        // Called after the nested send on purpose: it must reach outer, whose own handling is
        // logged last, and not inner.
        MSubclass::CallOldWindowProc(hwnd, event);
    };
    innerClient.onMessage = [&](QObject *, QEvent *) { QCOMPARE(MSubclass::CurrentMessage(), MsgB); };
    MSubclass::AttachMessage(&outerClient, &outer, MsgA);
    MSubclass::AttachMessage(&innerClient, &inner, MsgB);

    SendChromeMessage(&outer, MsgA);
    QCOMPARE(g_log, QStringList({ "outerClient", "innerClient", "outer:own" }));
    QCOMPARE(messageAfterNesting, MsgA);
    QCOMPARE(outer.seen, QList<int>({ MsgA }));
    // innerClient consumes and does not call the old procedure, so inner's own handling has
    // nothing to record.
    QVERIFY(inner.seen.isEmpty());

    MSubclass::DetachMessage(&outerClient, &outer, MsgA);
    MSubclass::DetachMessage(&innerClient, &inner, MsgB);
}

// QWidget sends Destroy from its destructor, so the client is called on a window that is already
// partly torn down, and detaching there must still work.
void TestSubclass::endingWindowStillDeliversItsDestroy()
{
    auto *w = new LoggingWindow(QStringLiteral("w"));
    Client watcher(QStringLiteral("watcher"), MsgCallBefore);
    bool detached = false;
    watcher.onMessage = [&](QObject *hwnd, QEvent *event) {
        if (event->type() == QEvent::Destroy) {
            MSubclass::DetachMessage(&watcher, hwnd, QEvent::Destroy);
            // Recorded inside the callback because the window can no longer be asked once delete
            // returns.
            detached = !MSubclass::IsSubclassed(hwnd);
        }
    };
    MSubclass::AttachMessage(&watcher, w, QEvent::Destroy);
    delete w;
    // Destroy lies below ChromeMsg::Base, so the window's own handling would leave no entry even
    // though the client asks for it.
    QCOMPARE(g_log, QStringList({ "watcher" }));
    QVERIFY(detached);
}

void TestSubclass::earlierFiltersArePartOfThePreviousProcedure_data()
{
    QTest::addColumn<int>("response");
    QTest::addColumn<bool>("clientCallsOld");
    QTest::addColumn<int>("earlierSees");
    QTest::addColumn<QStringList>("log");
    // Expected sightings and log belong together: "earlier" appears directly before "w:own", and
    // in the last row, where nothing runs the previous procedure, neither appears.
    QTest::newRow("before") << int(MsgCallBefore) << false << 1 << QStringList { "earlier", "w:own", "c" };
    QTest::newRow("after") << int(MsgCallAfter) << false << 1 << QStringList { "c", "earlier", "w:own" };
    QTest::newRow("consumed, old called") << int(MsgConsume) << true << 1 << QStringList { "c", "earlier", "w:own" };
    QTest::newRow("consumed") << int(MsgConsume) << false << 0 << QStringList { "c" };
}

void TestSubclass::earlierFiltersArePartOfThePreviousProcedure()
{
    QFETCH(int, response);
    QFETCH(bool, clientCallsOld);
    QFETCH(int, earlierSees);
    QFETCH(QStringList, log);
    // A filter installed before the engine is the window's handling as it was: it sees the
    // message when, and only when, the previous procedure runs, just before the window.
    class Earlier : public QObject
    {
    public:
        int seen = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (int(e->type()) == MsgA) {
                ++seen;
                g_log << QStringLiteral("earlier");
            }
            return false;
        }
    } earlier;
    LoggingWindow w(QStringLiteral("w"));
    // Must come before the attach. Qt calls the newest filter first, so the engine gets the
    // message ahead of this one and decides whether it is passed on.
    w.installEventFilter(&earlier);
    Client client(QStringLiteral("c"), EMsgResponse(response), 5);
    if (clientCallsOld)
        client.onMessage = [](QObject *hwnd, QEvent *event) { MSubclass::CallOldWindowProc(hwnd, event); };
    MSubclass::AttachMessage(&client, &w, MsgA);
    w.ownResult = 100;
    const qint32 result = SendChromeMessage(&w, MsgA);
    QCOMPARE(earlier.seen, earlierSees);
    QCOMPARE(g_log, log);
    // Only MsgCallAfter lets the window's 100 be the answer. When the client calls the old
    // procedure itself, its own 5 still stands.
    QCOMPARE(result, response == MsgCallAfter ? 100 : 5);
    MSubclass::DetachMessage(&client, &w, MsgA);
}

// Creates the application object before the tests run, which the QWidget windows need.
QTEST_MAIN(TestSubclass)
#include "tst_subclass.moc"
