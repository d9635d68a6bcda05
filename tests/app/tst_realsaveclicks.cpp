// The save buttons under real input, on an X display of the test's own with openbox (see
// scripts/with-openbox.sh): the X server's double click, quick and slow (300 ms between its
// clicks, long after a quick action has ended), the same with its message answered before
// the second click comes, and a click with Enter at once after it. The program's own
// message boxes are up and are answered from the X server's keyboard as soon as they have
// it. Each activation stores once and tells once. (A message that is up drops the input
// sent to the window it covers; the double click whose message was answered at once is the
// one that saved twice.) The order windows' 删除 and 选择 the same: one line removed, one
// portion added. And 新增客户资料's 保存, double-clicked over the main window's customer
// list: the form closes at the first click, and the second, sent once the form has left the
// screen at the X server, opens no customer beneath it. Each piece of input is waited for
// until it has reached the program, never for a time.
#include "SaveWindows.h"
#include "ShownWindows.h"
#include "XDisplay.h"

#include "core/AppState.h"
#include "ui/core/ListGrid.h"
#include "ui/core/PromptBox.h"
#include "ui/core/WindowOpeners.h"
#include "ui/customers/frmCustAdd.h"
#include "ui/mainwindow/frmMain.h"

#include <QAbstractButton>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <xcb/xproto.h>

namespace
{

using XDisplay::run;
using XDisplay::waitFor;

// Input from the X server's own devices, as a person's, sent by xdotool while the program
// goes on. `send` returns once the tool has ended and all of its input has reached the
// program: the tool's last step names a window of the test's own that is never shown, and
// the X server tells the program of that after the input it made before, in order. (The
// window's icon name: a property Qt never sets itself.)
class XInput : public QAbstractNativeEventFilter
{
public:
    static XInput &instance()
    {
        static XInput input;
        return input;
    }
    // False when the tool failed, or its input had not reached the program within `ms`.
    bool send(QStringList arguments, int ms = 30000)
    {
        QWindow mark;
        mark.create();
        const WId id = mark.winId();
        m_pending.insert(id);
        arguments << QStringLiteral("set_window") << QStringLiteral("--icon-name") << QStringLiteral("input spent")
                  << QString::number(id);
        QProcess tool;
        tool.start(QStringLiteral("xdotool"), arguments);
        const bool reached = tool.waitForStarted()
            && waitFor([&] { return tool.state() == QProcess::NotRunning && !m_pending.contains(id); }, ms);
        m_pending.remove(id);
        return reached && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    }

protected:
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto *changed = static_cast<const xcb_property_notify_event_t *>(message);
            if (changed->atom == XCB_ATOM_WM_ICON_NAME)
                m_pending.remove(WId(changed->window));
        }
        return false;
    }

private:
    XInput() { qApp->installNativeEventFilter(this); }
    QSet<WId> m_pending; // the marks not seen yet
};

// The program's message boxes, each answered by Enter from the X server's keyboard once it
// has the keyboard. One that Enter did not close is closed by the test, so that it goes on
// and fails.
class BoxPrompts : public Prompts
{
public:
    QStringList told;
    int closedByTest = 0;
    PromptAnswer ask(const PromptRequest &r) override
    {
        told.append(r.text);
        const std::unique_ptr<QMessageBox> box = PromptBox::build(r, PromptBox::ownerWindow());
        QTimer::singleShot(0, box.get(), [this, b = box.get()] {
            const QPointer<QMessageBox> alive(b);
            waitFor([alive] { return !alive || alive->isActiveWindow(); }, 30000);
            if (!alive)
                return;
            XInput::instance().send({ QStringLiteral("key"), QStringLiteral("Return") });
            if (!waitFor([alive] { return !alive || !alive->isVisible(); }, 5000) && alive) {
                ++closedByTest;
                alive->done(QMessageBox::Ok);
            }
        });
        return PromptBox::answerOf(box->exec());
    }
};

enum class Shape { DoubleClick, SlowDoubleClick, DoubleClickAnsweredBetween, ClickAndEnter };

// Qt's double-click time in these tests: a loaded machine may stretch xdotool's gap between
// the clicks past the desktop's 400 ms, which would make two clicks of the double click.
constexpr int kDoubleClickMs = 800;
// The same where the second click waits for a window to leave the screen first, which a
// loaded machine may take seconds to do.
constexpr int kWaitedDoubleClickMs = 20000;

// The presses that reach the program's windows, and those of them that Qt makes a double
// click's second.
class PressCount : public QObject
{
public:
    int presses = 0;
    int seconds = 0;
    PressCount() { qApp->installEventFilter(this); }
    // Two presses came, and Qt made no double click of them.
    bool twoClicks() const { return presses >= 2 && seconds == 0; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress && watched->isWindowType()) {
            ++presses;
            if (static_cast<QMouseEvent *>(event)->flags() & Qt::MouseEventCreatedDoubleClick)
                ++seconds;
        }
        return false;
    }
};

// The window under the pointer as the X server has it now, among those at the top (a
// window manager's frame, where there is one); 0 when none is known.
WId windowUnderPointer()
{
    const QString shell
        = run(QStringLiteral("xdotool"), { QStringLiteral("getmouselocation"), QStringLiteral("--shell") });
    for (const QString &line : shell.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("WINDOW=")))
            return WId(line.mid(7).trimmed().toULongLong());
    return 0;
}

// The window at the top that holds `window`: the window manager's frame around it.
WId topOf(WId window)
{
    for (int depth = 0; depth < 10; ++depth) {
        const QString tree = run(
            QStringLiteral("xwininfo"), { QStringLiteral("-tree"), QStringLiteral("-id"), QString::number(window) });
        const QRegularExpression id(QStringLiteral("(Root|Parent) window id: (0x[0-9a-f]+)"));
        WId root = 0;
        WId parent = 0;
        for (auto m = id.globalMatch(tree); m.hasNext();) {
            const QRegularExpressionMatch found = m.next();
            (found.captured(1) == QLatin1String("Root") ? root : parent)
                = WId(found.captured(2).toULongLong(nullptr, 16));
        }
        if (!parent || parent == root)
            return parent ? window : 0;
        window = parent;
    }
    return 0;
}

// The X server's double click at `at`, `delayMs` between its clicks.
QStringList doubleClickAt(const QPoint &at, int delayMs)
{
    // (No --sync: it waits for a move that never comes when the pointer is there already.)
    return { QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
        QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"), QString::number(delayMs),
        QStringLiteral("1") };
}

}

Q_DECLARE_METATYPE(Shape)

class TestRealSaveClicks : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void storesOnce_data();
    void storesOnce();
    void newCustomerOverTheList_data();
    void newCustomerOverTheList();

private:
    QElapsedTimer m_sinceRow;
};

void TestRealSaveClicks::initTestCase()
{
    const XDisplay::Unusable display = XDisplay::unusable({ QStringLiteral("xdotool"), QStringLiteral("xwininfo") });
    if (display.failure)
        QFAIL(qPrintable(display.why));
    if (!display.why.isEmpty())
        QSKIP(qPrintable(display.why));
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(kDoubleClickMs);
}

// A row's first click is a person's next one, not the second of the last row's double
// click: it comes after Qt's double-click time.
void TestRealSaveClicks::init()
{
    if (m_sinceRow.isValid() && m_sinceRow.elapsed() <= kDoubleClickMs)
        QTest::qWait(int(kDoubleClickMs + 1 - m_sinceRow.elapsed()));
}

void TestRealSaveClicks::cleanup()
{
    m_sinceRow.start();
}

void TestRealSaveClicks::storesOnce_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<Shape>("shape");
    const QList<std::pair<Shape, const char *>> shapes { { Shape::DoubleClick, "double click" },
        { Shape::SlowDoubleClick, "slow double click" },
        { Shape::DoubleClickAnsweredBetween, "double click, its message answered before the second click" },
        { Shape::ClickAndEnter, "click and Enter at once" } };
    const QList<SaveWindows::SaveWindow> windows = SaveWindows::underRealInput();
    for (int i = 0; i < windows.size(); ++i)
        for (const auto &[shape, name] : shapes)
            if (!windows[i].onTheGrid || shape != Shape::DoubleClickAnsweredBetween)
                QTest::addRow("%s %s: %s", qPrintable(windows[i].name), qPrintable(windows[i].button), name)
                    << i << shape;
}

void TestRealSaveClicks::storesOnce()
{
    QFETCH(int, window);
    QFETCH(Shape, shape);
    const SaveWindows::SaveWindow c = SaveWindows::underRealInput().at(window);
    TestHome home;
    for (qint64 r = 11111; r < 11200; ++r)
        home.random->values.enqueue(r); // a key of its own for each customer
    app().PhoneID = QStringLiteral("02088886666");
    std::shared_ptr<QObject> keep;
    const SaveWindows::Count stored = c.prepare(home, keep);
    auto prompts = std::make_shared<BoxPrompts>();
    services().prompts = prompts;

    QPointer<QWidget> w = WindowOpeners::open(c.name);
    QVERIFY(w && QTest::qWaitForWindowActive(w));
    if (c.fill)
        c.fill(w);
    auto *button = w->findChild<QAbstractButton *>(c.button);
    QVERIFY(button);
    const int before = stored();
    const QPoint at = button->mapToGlobal(button->rect().center());
    QStringList input;
    switch (shape) {
    case Shape::DoubleClick:
        input = doubleClickAt(at, 80);
        break;
    case Shape::SlowDoubleClick:
        input = doubleClickAt(at, 300);
        break;
    case Shape::DoubleClickAnsweredBetween:
        // Inside the double-click time; the message is up and answered within it.
        input = doubleClickAt(at, 250);
        break;
    case Shape::ClickAndEnter:
        input = QStringList { QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
            QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("key"), QStringLiteral("Return") };
        break;
    }
    const PressCount presses;
    // Until the input has reached the program and every message is answered.
    QVERIFY(XInput::instance().send(input));
    QVERIFY(waitFor([] { return !QApplication::activeModalWidget(); }, 30000));

    qInfo().noquote()
        << QStringLiteral("stored %1, told: %2").arg(stored() - before).arg(prompts->told.join(QStringLiteral(" | ")));
    if (shape != Shape::ClickAndEnter)
        QVERIFY2(!presses.twoClicks(), "the X server's clicks came too far apart for a double click");
    QCOMPARE(stored() - before, 1);
    QCOMPARE(prompts->told.size(), c.onTheGrid ? 0 : 1);
    QCOMPARE(prompts->closedByTest, 0);
    if (w)
        w->close();
}

void TestRealSaveClicks::newCustomerOverTheList_data()
{
    QTest::addColumn<int>("delay"); // at least this long between the clicks
    QTest::newRow("double click") << 80;
    QTest::newRow("slow double click") << 300;
}

void TestRealSaveClicks::newCustomerOverTheList()
{
    QFETCH(int, delay);
    TestHome home;
    for (qint64 r = 11111; r < 11200; ++r)
        home.random->values.enqueue(r);
    // Enough for a row halfway down the screen, where the whole form fits around it.
    constexpr int kCustomers = 20;
    for (int i = 1; i <= kCustomers; ++i)
        home.addCustomer(QStringLiteral("客户%1").arg(i), { { "company_address", "东风路1号" } });
    const int customers = home.count(QStringLiteral("company"));
    app().PhoneID = QStringLiteral("02088886666");
    auto prompts = std::make_shared<BoxPrompts>();
    services().prompts = prompts;

    auto *main = qobject_cast<frmMain *>(WindowOpeners::open(QStringLiteral("frmMain")));
    QVERIFY(main && QTest::qWaitForWindowExposed(main));
    QVERIFY(waitFor([main] { return main->isMaximized() && main->width() > 1300; }));
    ListGrid *list = main->DataGrid1;
    QVERIFY(waitFor([list] { return list->model() && list->model()->rowCount() == kCustomers; }));
    list->setCurrentIndex(list->model()->index(0, 1));
    int row = 0;
    const auto rowAt = [list](int r) {
        return list->viewport()->mapToGlobal(list->visualRect(list->model()->index(r, 1)).center());
    };
    while (row + 1 < kCustomers && rowAt(row).y() < main->screen()->geometry().height() / 2)
        ++row;

    QPointer<frmCustAdd> add = qobject_cast<frmCustAdd *>(WindowOpeners::open(QStringLiteral("frmCustAdd")));
    QVERIFY(add && QTest::qWaitForWindowActive(add));
    add->company_address->setText(QStringLiteral("幸福路1号"));
    // Its 保存 over that row.
    const QPoint at = rowAt(row);
    const auto saveAt = [add] { return add->command1->mapToGlobal(add->command1->rect().center()); };
    add->move(add->pos() + at - saveAt());
    QVERIFY2(waitFor([&] { return QApplication::widgetAt(at) == add->command1; }),
        "the window manager did not move the window");
    QSet<QWidget *> expected = shownWindows();
    expected.remove(add);

    const PressCount presses;
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    QVERIFY(XInput::instance().send({ QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
        QStringLiteral("click"), QStringLiteral("1") }));
    // The second click comes only once the form has left the screen at the X server, which
    // a loaded machine may take a while to do: from the first click on, Qt's double-click
    // time is stretched for it.
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(kWaitedDoubleClickMs);
    const auto interval
        = qScopeGuard([] { QGuiApplication::styleHints()->setMouseDoubleClickInterval(kDoubleClickMs); });
    QVERIFY(waitFor([add] { return !add || !add->isVisible(); }));
    // Gone from the X server: the pointer is over the main window's frame there.
    const WId mainFrame = topOf(main->winId());
    QVERIFY(mainFrame);
    QVERIFY2(waitFor([mainFrame] { return windowUnderPointer() == mainFrame; }, 30000),
        "the form is still under the pointer at the X server");
    if (const qint64 early = delay - sinceFirst.elapsed(); early > 0)
        QTest::qWait(int(early));
    QVERIFY(XInput::instance().send({ QStringLiteral("click"), QStringLiteral("1") }));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    // Both presses came to the program, the second to the main window as a double click's.
    QCOMPARE(presses.presses, 2);
    QCOMPARE(presses.seconds, 1);
    QCOMPARE(home.count(QStringLiteral("company")), customers + 1);
    QVERIFY(prompts->told.isEmpty());
    QStringList opened;
    for (const QWidget *w : shownWindows() - expected)
        opened.append(w->objectName());
    QVERIFY2(opened.isEmpty(), qPrintable(opened.join(QLatin1Char(' '))));
    QCOMPARE(list->currentIndex().row(), 0);
}

QTEST_MAIN(TestRealSaveClicks)
#include "tst_realsaveclicks.moc"
