// The save buttons under real input, on an X display of the test's own with openbox (see
// scripts/with-openbox.sh): the X server's double click, the same with its message
// answered before the second click comes, and a click with Enter at once after it. The
// program's own message boxes are up and are answered from the X server's keyboard as
// soon as they have it. Each activation stores once and tells once. (A message that is up
// drops the input sent to the window it covers; the double click whose message was
// answered at once is the one that saved twice.)
#include "SaveWindows.h"
#include "XDisplay.h"

#include "ui/core/PromptBox.h"
#include "ui/core/WindowOpeners.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

namespace
{

using XDisplay::run;
using XDisplay::waitFor;

// xdotool's input, as a person's: the program goes on meanwhile.
void xdotool(const QStringList &arguments)
{
    QProcess::startDetached(QStringLiteral("xdotool"), arguments);
}

// The program's message boxes, each answered by Enter from the X server's keyboard as soon
// as it has the keyboard. One that a loaded machine leaves unanswered is closed after a
// while, so that the test goes on (and says so).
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
            waitFor([alive] { return !alive || alive->isActiveWindow(); }, 5000);
            if (!alive)
                return;
            xdotool({ QStringLiteral("key"), QStringLiteral("Return") });
            if (!waitFor([alive] { return !alive || !alive->isVisible(); }, 5000) && alive) {
                ++closedByTest;
                alive->done(QMessageBox::Ok);
            }
        });
        return PromptBox::answerOf(box->exec());
    }
};

enum class Shape { DoubleClick, DoubleClickAnsweredBetween, ClickAndEnter };

}

Q_DECLARE_METATYPE(Shape)

class TestRealSaveClicks : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void storesOnce_data();
    void storesOnce();
};

void TestRealSaveClicks::initTestCase()
{
    const XDisplay::Unusable display = XDisplay::unusable({ QStringLiteral("xdotool") });
    if (display.failure)
        QFAIL(qPrintable(display.why));
    if (!display.why.isEmpty())
        QSKIP(qPrintable(display.why));
}

void TestRealSaveClicks::storesOnce_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<Shape>("shape");
    const QList<std::pair<Shape, const char *>> shapes { { Shape::DoubleClick, "double click" },
        { Shape::DoubleClickAnsweredBetween, "double click, its message answered before the second click" },
        { Shape::ClickAndEnter, "click and Enter at once" } };
    const QList<SaveWindows::SaveWindow> windows = SaveWindows::underRealInput();
    for (int i = 0; i < windows.size(); ++i)
        for (const auto &[shape, name] : shapes)
            QTest::addRow("%s %s: %s", qPrintable(windows[i].name), qPrintable(windows[i].button), name) << i << shape;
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
    const int before = stored();
    auto prompts = std::make_shared<BoxPrompts>();
    services().prompts = prompts;

    QPointer<QWidget> w = WindowOpeners::open(c.name);
    QVERIFY(w && QTest::qWaitForWindowActive(w));
    if (c.fill)
        c.fill(w);
    auto *button = w->findChild<QAbstractButton *>(c.button);
    QVERIFY(button);
    const QPoint at = button->mapToGlobal(button->rect().center());
    // (No --sync: it waits for a move that never comes when the pointer is there already.)
    QStringList input { QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
        QStringLiteral("click") };
    switch (shape) {
    case Shape::DoubleClick:
        input << QStringLiteral("--repeat") << QStringLiteral("2") << QStringLiteral("--delay") << QStringLiteral("80")
              << QStringLiteral("1");
        break;
    case Shape::DoubleClickAnsweredBetween:
        // Inside the double-click time; the message is up and answered within it.
        input << QStringLiteral("--repeat") << QStringLiteral("2") << QStringLiteral("--delay") << QStringLiteral("250")
              << QStringLiteral("1");
        break;
    case Shape::ClickAndEnter:
        input << QStringLiteral("1") << QStringLiteral("key") << QStringLiteral("Return");
        break;
    }
    xdotool(input);
    // Until the input is spent and every message answered.
    QTest::qWait(700);
    QVERIFY(waitFor([] { return !QApplication::activeModalWidget(); }, 8000));
    QTest::qWait(400);
    QVERIFY(!QApplication::activeModalWidget());

    qInfo().noquote()
        << QStringLiteral("stored %1, told: %2").arg(stored() - before).arg(prompts->told.join(QStringLiteral(" | ")));
    QCOMPARE(stored() - before, 1);
    QCOMPARE(prompts->told.size(), 1);
    if (w)
        w->close();
}

QTEST_MAIN(TestRealSaveClicks)
#include "tst_realsaveclicks.moc"
