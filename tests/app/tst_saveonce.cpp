// One activation of a save button stores once and tells once: the new customer, the
// delivery and dine-in orders, the settings windows, the SMS account windows and the SMS
// send. The input of each case is queued back to back before the program sees any of it,
// as it is while the program is busy: two clicks, a double click, a click with Enter and
// its repeats or Space after it, a second click that arrives while the first one's message
// is up (in the message's own event loop), or while the save waits for another PC's lock.
// A click made once the first action has ended stores again.
#include "../sms/LocalGateway.h"
#include "OtherPcProcess.h"
#include "TestHome.h"

#include "core/AppPaths.h"
#include "core/AppState.h"
#include "core/Database.h"
#include "ui/core/OnceAction.h"
#include "ui/core/WindowOpeners.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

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
};

// What a save stores (rows, writes of a settings row, requests to the gateway), counted.
using Count = std::function<int()>;

struct SaveWindow {
    QString name;
    QString button;
    QString writtenFile; // under the home
    // Makes what the save needs; gives what counts its stores. `keep` holds what must live
    // as long as the case (the gateway).
    std::function<Count(TestHome &, std::shared_ptr<QObject> &keep)> prepare;
    std::function<void(QWidget *)> fill; // the boxes, as the operator types them
    // The window stays open after its save, and the next save of its boxes stores again.
    bool again = false;
};

template <class T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

int countIn(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        qFatal("cannot count: %s", qPrintable(q.lastError().text()));
    return q.value(0).toInt();
}

// Each write of `table` (insert or update) leaves a row in test_writes.
Count writesOf(const TestHome &home, const QString &table)
{
    home.exec(QStringLiteral("create table if not exists test_writes (tbl text)"));
    for (const char *kind : { "insert", "update" })
        home.exec(QStringLiteral("create trigger test_%1_%2 after %1 on %2 begin "
                                 "insert into test_writes values ('%2'); end")
                      .arg(QString::fromLatin1(kind), table));
    return [&home, table] { return home.count(QStringLiteral("test_writes"), QStringLiteral("tbl = ?"), { table }); };
}

void keyIn(QWidget *box, const QString &text)
{
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

std::shared_ptr<LocalGateway> gateway(const QByteArray &answer)
{
    auto server = std::make_shared<LocalGateway>();
    server->configureHome(AppPaths::settingsFile());
    server->body = answer;
    return server;
}

QList<SaveWindow> saveWindows()
{
    const QString mainFile = QStringLiteral("tavio/tavio.tvd");
    const QString smsFileName = QStringLiteral("tavio/SMS.mdb");
    const auto settings = [mainFile](const QString &name, const QString &button, const QString &table,
                              std::function<void(QWidget *)> fill = nullptr, bool again = false) {
        return SaveWindow { name, button, mainFile,
            [table](TestHome &home, std::shared_ptr<QObject> &) { return writesOf(home, table); }, std::move(fill),
            again };
    };
    const auto customer = [](TestHome &home, std::shared_ptr<QObject> &) -> Count {
        // A customer with the caller's telephone: each save asks whether to store another.
        home.addCustomer(QStringLiteral("老客户"), { { "company_tel", app().PhoneID } });
        return [&home] { return home.count(QStringLiteral("company")); };
    };
    const auto typeAddress
        = [](QWidget *w) { child<QLineEdit>(w, "company_address")->setText(QStringLiteral("幸福路1号")); };
    const auto dishes = [](TestHome &home) {
        home.addProduct(QStringLiteral("宫保鸡丁"), 12.5, { { "Product_no", "001" }, { "kcl", 50 } });
        home.addProduct(QStringLiteral("可乐"), 3.5, { { "Product_no", "002" }, { "kcl", 20 } });
    };
    return {
        { QStringLiteral("frmCustAdd"), QStringLiteral("command1"), mainFile, customer, typeAddress },
        { QStringLiteral("frmCustAdd"), QStringLiteral("command2"), mainFile, customer, typeAddress, true },
        { QStringLiteral("SalesAdd"), QStringLiteral("command1"), mainFile,
            [dishes](TestHome &home, std::shared_ptr<QObject> &) -> Count {
                dishes(home);
                home.addCustomer(
                    QStringLiteral("张三"), { { "company_key", "K1" }, { "company_address", "东风路1号" } });
                app().CurrentCustomerKey = QStringLiteral("K1");
                return [&home] { return home.count(QStringLiteral("sales")); };
            },
            [](QWidget *w) {
                keyIn(child<QLineEdit>(w, "Text2"), QStringLiteral("001"));
                keyIn(child<QLineEdit>(w, "Text2"), QStringLiteral("002"));
            } },
        { QStringLiteral("Tangchi"), QStringLiteral("command1"), mainFile,
            [dishes](TestHome &home, std::shared_ptr<QObject> &) -> Count {
                dishes(home);
                return [&home] { return home.count(QStringLiteral("sales")); };
            },
            [](QWidget *w) {
                keyIn(child<QLineEdit>(w, "Text2"), QStringLiteral("001"));
                child<QLineEdit>(w, "receivemoney")->setText(QStringLiteral("20"));
            } },
        settings(QStringLiteral("CompanySet"), QStringLiteral("command2"), QStringLiteral("DriveInfo")),
        settings(QStringLiteral("sysOther"), QStringLiteral("command1"), QStringLiteral("DriveInfo"),
            [](QWidget *w) {
                child<QLineEdit>(w, "Text4")
                    ->setText(AppPaths::join(AppPaths::programFolder(), QStringLiteral("WavFile")));
            }),
        settings(QStringLiteral("frmNetSet"), QStringLiteral("command2"), QStringLiteral("DriveInfo"), nullptr, true),
        SaveWindow { QStringLiteral("changePwd"), QStringLiteral("command2"), mainFile,
            [](TestHome &home, std::shared_ptr<QObject> &) { return writesOf(home, QStringLiteral("sys_user")); },
            [](QWidget *w) {
                child<QLineEdit>(w, "Text1")->setText(QStringLiteral("system"));
                child<QLineEdit>(w, "Text3")->setText(QStringLiteral("n1"));
                child<QLineEdit>(w, "Text4")->setText(QStringLiteral("n1"));
            } },
        settings(QStringLiteral("SetJiFen"), QStringLiteral("command1"), QStringLiteral("JSQ")),
        settings(QStringLiteral("SetMoneyType"), QStringLiteral("command1"), QStringLiteral("smtp"), nullptr, true),
        { QStringLiteral("SMSSet"), QStringLiteral("command1"), smsFileName,
            [](TestHome &, std::shared_ptr<QObject> &keep) -> Count {
                auto server = gateway("1");
                keep = server;
                return [s = server.get()] { return int(s->requests.size()); };
            },
            [](QWidget *w) {
                child<QLineEdit>(w, "Text1")->setText(QStringLiteral("acc"));
                child<QLineEdit>(w, "Text2")->setText(QStringLiteral("pw"));
            } },
        { QStringLiteral("SMSeditpas"), QStringLiteral("command1"), smsFileName,
            [](TestHome &home, std::shared_ptr<QObject> &keep) -> Count {
                Db::exec(home.smsDb(), QStringLiteral("insert into SMSSET(RegNO, RegPass) values(?, ?)"),
                    { QStringLiteral("acc"), QStringLiteral("pw") });
                auto server = gateway("1");
                keep = server;
                return [s = server.get()] { return int(s->requests.size()); };
            },
            [](QWidget *w) {
                child<QLineEdit>(w, "Text3")->setText(QStringLiteral("pw"));
                child<QLineEdit>(w, "Text1")->setText(QStringLiteral("new"));
                child<QLineEdit>(w, "Text2")->setText(QStringLiteral("new"));
            } },
        { QStringLiteral("SMSsend"), QStringLiteral("command1"), smsFileName,
            [](TestHome &home, std::shared_ptr<QObject> &) -> Count {
                return [&home] { return countIn(home.smsDb(), QStringLiteral("select count(*) from sms")); };
            },
            [](QWidget *w) {
                child<QPlainTextEdit>(w, "Text1")->setPlainText(QStringLiteral("13900000001;13900000002"));
                child<QPlainTextEdit>(w, "Text2")->setPlainText(QStringLiteral("午市套餐八折"));
            },
            true },
    };
}

// Input as the window system hands it on: queued, delivered once the program turns to it.
void postMouse(QWidget *target, QEvent::Type type)
{
    const QPointF at = QRectF(target->rect()).center();
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QCoreApplication::postEvent(
        target, new QMouseEvent(type, at, target->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier));
}

void postClick(QWidget *target)
{
    postMouse(target, QEvent::MouseButtonPress);
    postMouse(target, QEvent::MouseButtonRelease);
}

void postKey(QWidget *target, QEvent::Type type, int key, bool repeat = false)
{
    const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
    QCoreApplication::postEvent(target, new QKeyEvent(type, key, Qt::NoModifier, text, repeat));
}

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
        { Shape::NewClickAfterTheEnd, "new click after the end" } };
    const QList<SaveWindow> windows = saveWindows();
    for (int i = 0; i < windows.size(); ++i)
        for (const auto &[shape, name] : shapes)
            if (shape != Shape::NewClickAfterTheEnd || windows[i].again)
                QTest::addRow("%s %s: %s", qPrintable(windows[i].name), qPrintable(windows[i].button), name)
                    << i << shape;
}

void TestSaveOnce::oneActivationStoresOnce()
{
    QFETCH(int, window);
    QFETCH(Shape, shape);
    const SaveWindow c = saveWindows().at(window);
    const bool locked = shape == Shape::SecondClickWhileTheSaveWaitsForALock;
    if (locked)
        Db::setJournal(Db::Journal::Rollback); // a shared file, which another PC's save locks
    const auto journal = qScopeGuard([] { Db::setJournal(Db::Journal::Wal); });
    TestHome home;
    for (qint64 r = 11111; r < 11200; ++r)
        home.random->values.enqueue(r); // a key of its own for each customer
    app().PhoneID = QStringLiteral("02088886666");
    std::shared_ptr<QObject> keep;
    const Count stored = c.prepare(home, keep);
    const int before = stored();

    QPointer<QWidget> w = WindowOpeners::open(c.name);
    QVERIFY(w && QTest::qWaitForWindowExposed(w));
    if (c.fill)
        c.fill(w);
    auto *button = w->findChild<QAbstractButton *>(c.button);
    QVERIFY(button);
    home.prompts->clear();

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
        std::thread late([button, at, global] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            for (const QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease })
                QCoreApplication::postEvent(button,
                    new QMouseEvent(type, at, global, Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier));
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
    }
    spend();

    QCOMPARE(stored() - before, expected);
    // Told once for each save (the customer windows ask about the stored telephone instead).
    QCOMPARE(home.prompts->asked.size(), expected);
}

QTEST_MAIN(TestSaveOnce)
#include "tst_saveonce.moc"
