// One activation of a save button stores once and tells once: the new customer, the
// delivery and dine-in orders, the settings windows, the SMS account windows and the SMS
// send, the points redemption, the order detail's save and dispatch, the customer's 修改,
// the interaction and feedback records, the reminder settings, the call's note and delete. The input of each case is
// queued back to back before the program sees any of it, as it is while the program is busy: two clicks, a double
// click, a click with Enter and its repeats or Space after it, a second click that arrives while the first one's
// message is up (in the message's own event loop), or while the save waits for another PC's lock. A click made once the
// first action has ended stores again. A slow double click (its second click 300 ms after the first, long after a quick
// action has ended) comes through the window system, as a person's does, and is one activation too. The order windows'
// 删除 and 选择, quick and silent, act on their lines alone: one activation removes one line, adds one portion.
#include "OperatorInput.h"
#include "OtherPcProcess.h"
#include "SaveWindows.h"

#include "ui/core/OnceAction.h"
#include "ui/core/WindowOpeners.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QStyleHints>
#include <QTest>
#include <QWindow>
#include <chrono>
#include <thread>

using namespace OperatorInput;

namespace
{

enum class Shape {
    TwoClicks,
    DoubleClick,
    ClickThenEnter, // with its repeats
    ClickThenSpace,
    SecondClickWhileTheMessageIsUp,
    SecondClickWhileTheSaveWaitsForALock,
    NewClickAfterTheEnd,
    SlowDoubleClick,
};

// Between the clicks of a slow double click: past the settling of an action, within Qt's
// double-click time.
constexpr int kSlowDoubleClickMs = 300;

// Where a key goes once the button was clicked: the button when a click gives it the focus.
QWidget *keyTarget(QAbstractButton *button)
{
    if (button->focusPolicy() & Qt::ClickFocus)
        return button;
    return button->window()->focusWidget() ? button->window()->focusWidget() : button->window();
}

// Until the input queued so far is spent, and any time it takes to count as old.
void spend()
{
    QTest::qWait(OnceAction::kSettleMs * 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}

Q_DECLARE_METATYPE(Shape)

class TestSaveOnce : public QObject
{
    Q_OBJECT
private slots:
    void oneActivationStoresOnce_data();
    void oneActivationStoresOnce();
};

void TestSaveOnce::oneActivationStoresOnce_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<Shape>("shape");
    const QList<std::pair<Shape, const char *>> shapes { { Shape::TwoClicks, "two clicks" },
        { Shape::DoubleClick, "double click" }, { Shape::ClickThenEnter, "click, Enter and its repeats" },
        { Shape::ClickThenSpace, "click, Space" },
        { Shape::SecondClickWhileTheMessageIsUp, "second click while the message is up" },
        { Shape::SecondClickWhileTheSaveWaitsForALock, "second click while the save waits for a lock" },
        { Shape::NewClickAfterTheEnd, "new click after the end" },
        { Shape::SlowDoubleClick, "slow double click through the window system" } };
    const QList<SaveWindows::SaveWindow> windows = SaveWindows::all();
    for (int i = 0; i < windows.size(); ++i)
        for (const auto &[shape, name] : shapes)
            if ((shape != Shape::NewClickAfterTheEnd || windows[i].again)
                && (!windows[i].onTheGrid
                    || (shape != Shape::SecondClickWhileTheMessageIsUp
                        && shape != Shape::SecondClickWhileTheSaveWaitsForALock)))
                QTest::addRow("%s %s: %s", qPrintable(windows[i].name), qPrintable(windows[i].button), name)
                    << i << shape;
}

void TestSaveOnce::oneActivationStoresOnce()
{
    QFETCH(int, window);
    QFETCH(Shape, shape);
    const SaveWindows::SaveWindow c = SaveWindows::all().at(window);
    const bool locked = shape == Shape::SecondClickWhileTheSaveWaitsForALock;
    if (locked)
        Db::setJournal(Db::Journal::Rollback); // a shared file, which another PC's save locks
    const auto journal = qScopeGuard([] { Db::setJournal(Db::Journal::Wal); });
    TestHome home;
    for (qint64 r = 11111; r < 11200; ++r)
        home.random->values.enqueue(r); // a key of its own for each customer
    app().PhoneID = QStringLiteral("02088886666");
    std::shared_ptr<QObject> keep;
    const SaveWindows::Count stored = c.prepare(home, keep);

    QPointer<QWidget> w = WindowOpeners::open(c.name);
    QVERIFY(w && QTest::qWaitForWindowExposed(w));
    if (c.fill)
        c.fill(w);
    auto *button = w->findChild<QAbstractButton *>(c.button);
    QVERIFY(button);
    home.prompts->clear();
    const int before = stored();

    int expected = 1;
    switch (shape) {
    case Shape::TwoClicks:
        postClick(button);
        postClick(button);
        break;
    case Shape::DoubleClick:
        // As the window system gives a double click: press, release, double click, release.
        postMouse(button, QEvent::MouseButtonPress);
        postMouse(button, QEvent::MouseButtonRelease);
        postMouse(button, QEvent::MouseButtonDblClick);
        postMouse(button, QEvent::MouseButtonRelease);
        break;
    case Shape::ClickThenEnter: {
        postClick(button);
        QWidget *target = keyTarget(button);
        postKey(target, QEvent::KeyPress, Qt::Key_Return);
        postKey(target, QEvent::KeyPress, Qt::Key_Return, true);
        postKey(target, QEvent::KeyPress, Qt::Key_Return, true);
        postKey(target, QEvent::KeyRelease, Qt::Key_Return);
        break;
    }
    case Shape::ClickThenSpace:
        postClick(button);
        postKey(keyTarget(button), QEvent::KeyPress, Qt::Key_Space);
        postKey(keyTarget(button), QEvent::KeyRelease, Qt::Key_Space);
        break;
    case Shape::SecondClickWhileTheMessageIsUp:
        // The message's event loop delivers what is queued; what a person would answer comes after.
        home.prompts->onAsk = [](const PromptRequest &) { QCoreApplication::processEvents(); };
        postClick(button);
        postClick(button);
        break;
    case Shape::SecondClickWhileTheSaveWaitsForALock: {
        OtherPcProcess otherPc(home.file(c.writtenFile), OtherPcProcess::Hold::Write, 600);
        QVERIFY2(otherPc.held(), qPrintable(otherPc.failure()));
        postClick(button);
        // The second click comes while the first save waits for the other PC.
        const QPointF at = QRectF(button->rect()).center();
        const QPointF global = button->mapToGlobal(at);
        QEvent *press
            = new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QEvent *release
            = new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        std::thread late([button, press, release] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            QCoreApplication::postEvent(button, press);
            QCoreApplication::postEvent(button, release);
        });
        QElapsedTimer saving;
        saving.start();
        QCoreApplication::processEvents(); // the first click, and its save
        late.join();
        QVERIFY2(saving.elapsed() >= 300, "the save did not wait for the other PC");
        QVERIFY(otherPc.waitReleased(5000));
        break;
    }
    case Shape::NewClickAfterTheEnd:
        postClick(button);
        spend();
        QVERIFY(!OnceAction::of(w) || !OnceAction::of(w)->busy());
        // The operator types the next one and clicks again.
        if (c.fill)
            c.fill(w);
        postClick(button);
        expected = 2;
        break;
    case Shape::SlowDoubleClick: {
        QVERIFY(kSlowDoubleClickMs < QGuiApplication::styleHints()->mouseDoubleClickInterval());
        const QPoint at = button->mapToGlobal(button->rect().center());
        const QPointer<QWindow> window = w->windowHandle();
        systemClick(window, at, QTest::mouseDoubleClickInterval);
        QTest::qWait(kSlowDoubleClickMs);
        // A window that its action closed is not there for the second click.
        if (window && window->isVisible())
            systemClick(window, at, kSlowDoubleClickMs);
        break;
    }
    }
    spend();

    QCOMPARE(stored() - before, expected);
    // Told once for each save (the customer windows ask about the stored telephone instead);
    // the lines' buttons tell nothing.
    QCOMPARE(home.prompts->asked.size(), c.onTheGrid ? 0 : expected);
}

QTEST_MAIN(TestSaveOnce)
#include "tst_saveonce.moc"
