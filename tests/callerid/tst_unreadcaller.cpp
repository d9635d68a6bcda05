// A caller whose customer cannot be read when the call comes (another PC holds the shared
// file longer than the intake waits) is never taken for an unknown caller: the call is
// shown as such, with the reason, and written with its customer once the file is free; a
// new order for it reads the customer by the number and never makes a second customer.
#include "MainWindowSpy.h"
#include "NoticeLog.h"
#include "OtherPcLock.h"
#include "OtherPcProcess.h"
#include "TestHome.h"

#include "callerid/CallIntake.h"
#include "callerid/CallJournal.h"
#include "callerid/SimulatedTelephoneBox.h"
#include "callerid/TelephoneBox.h"
#include "core/AppState.h"
#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "ui/core/WindowOpeners.h"
#include "ui/mainwindow/frmMain.h"
#include "ui/orders/OrderLineEditor.h"
#include "ui/orders/SalesAdd.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <sqlite3.h>

namespace
{
const char *const kHolder = "TAVDESK_TEST_HOLDER_FILE";

// The other PC, a process of its own: it saves again and again on the shared file, each
// save holding the file's exclusive lock 100 ms, until its input ends.
int holdAgainAndAgain(const QString &file)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 2;
    sqlite3_busy_timeout(db, 5000);
    QTextStream out(stdout);
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return 3;
    bool told = false;
    std::atomic_bool ended { false };
    // The input ends when the test is done with this PC.
    std::unique_ptr<QThread> watch(QThread::create([&in, &ended] {
        in.readLine();
        ended = true;
    }));
    watch->start();
    while (!ended) {
        if (sqlite3_exec(db, "begin exclusive", nullptr, nullptr, nullptr) != SQLITE_OK)
            continue;
        if (!told) {
            out << "holding" << Qt::endl;
            told = true;
        }
        QThread::msleep(100);
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        QThread::msleep(30);
    }
    watch->wait();
    sqlite3_close(db);
    return 0;
}

void addCaller(TestHome &home)
{
    home.addCustomer(QStringLiteral("张三"),
        { { "company_key", "K-ZS" }, { "company_mobil", "13812345678" }, { "company_address", "东风路1号" },
            { "company_field1", 100 } });
    home.addProduct(QStringLiteral("宫保鸡丁"), 12.5, { { "Product_no", "001" }, { "kcl", 50 } });
}
}

class TestUnreadCaller : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void callIsShownUnreadAndWrittenWithItsCustomer();
    void newOrderReadsTheCustomerByNumber();
    void ringsBesideAnotherPcsSavesAllKeepTheirCustomer();
    void handedOverCallKeepsItsCustomerAcrossAnEnd();
    void callDuringAHoldOfTheLogIndexIsShownAtOnce();
    void endOfTheProgramWaitsForNoLock();
};

void TestUnreadCaller::init()
{
    // A file that several PCs share keeps a rollback journal: another PC's save locks readers out.
    Db::setJournal(Db::Journal::Rollback);
}

void TestUnreadCaller::cleanup()
{
    Db::setJournal(Db::Journal::Wal);
}

void TestUnreadCaller::callIsShownUnreadAndWrittenWithItsCustomer()
{
    TestHome home;
    addCaller(home);
    MainWindowSpy main;
    NoticeLog log;
    CallIntake &intake = CallIntake::instance();
    QLabel *name = main.window()->Label14;
    {
        OtherPcLock otherPc(home);
        const IntakeOutcome call = intake.take("13812345678");
        QVERIFY(call.waiting);
        QVERIFY(!call.match);
        QVERIFY2(call.customerNotRead.contains("另一台电脑使用（已锁定）"), qPrintable(call.customerNotRead));
        // Not "未知": the customer is there and could not be read.
        QCOMPARE(name->text(), LoggedCall::kCustomerNotRead);
        QCOMPARE(name->toolTip(), call.customerNotRead);
        QCOMPARE(app().CurrentCustomerKey, QString());
        QCOMPARE(app().UnreadCallerNumber, QString("13812345678"));
        intake.retryNow();
        QCOMPARE(intake.waitingCalls(), 1);
    }
    // The file free, the retry writes the call with its customer, and the labels show it.
    intake.retryNow();
    QCOMPARE(intake.waitingCalls(), 0);
    QCOMPARE(home.value("select coalesce(UserNO, 'NULL') from Tv_Cidlist").toString(), QString("张三"));
    QCOMPARE(name->text(), QString("张三"));
    QCOMPARE(name->toolTip(), QString());
    QCOMPARE(app().CurrentCustomerKey, QString("K-ZS"));
    QCOMPARE(app().UnreadCallerNumber, QString());
    QCOMPARE(log.of("callWritten").size(), 1);

    // A caller with no customer, read once the file is free, is the unknown caller it is.
    {
        OtherPcLock otherPc(home);
        QVERIFY(!intake.take("02088886666").customerNotRead.isEmpty());
    }
    intake.retryNow();
    QCOMPARE(name->text(), QString("未知"));
    QCOMPARE(app().CurrentCustomerKey, QString());
    QCOMPARE(home.count("Tv_Cidlist", "UserNO is null"), 1);
}

void TestUnreadCaller::newOrderReadsTheCustomerByNumber()
{
    TestHome home;
    addCaller(home);
    CallIntake &intake = CallIntake::instance();
    const int customers = home.count("company");
    QPointer<SalesAdd> w;
    {
        OtherPcLock otherPc(home);
        QVERIFY(!intake.take("13812345678").customerNotRead.isEmpty());
        w = qobject_cast<SalesAdd *>(WindowOpeners::open(QStringLiteral("SalesAdd")));
        QVERIFY(w);
        // Told why, in one message with the other reads that failed under the lock.
        const QString told = home.prompts->lastText();
        QCOMPARE(home.prompts->asked.last().icon, PromptIcon::Critical);
        QVERIFY2(told.contains("客户资料暂时读不出") && told.contains("13812345678")
                && told.contains("另一台电脑使用（已锁定）"),
            qPrintable(told));
        QCOMPARE(w->KH_ID->text(), QString());
        QCOMPARE(w->mobil->text(), QString("13812345678"));
    }
    // What the operator types for a new customer.
    w->companyname->setText(QStringLiteral("来电"));
    w->Custadd->setEditText(QStringLiteral("东风路1号"));
    QTest::keyClicks(w->Text2, QStringLiteral("001"));
    QTest::keyClick(w->Text2, Qt::Key_Return);
    w->lines()->RecalcOrderTotals();
    {
        // Saved while the other PC holds the file again: refused, nothing made.
        OtherPcLock otherPc(home);
        home.prompts->clear();
        w->command1->click();
        QCOMPARE(home.prompts->asked.size(), 1);
        QCOMPARE(home.prompts->asked.last().icon, PromptIcon::Critical);
    }
    QCOMPARE(home.count("company"), customers);
    QCOMPARE(home.count("sales"), 0);
    // The file free: the order is the stored customer's; no second customer of that number.
    home.prompts->clear();
    w->command1->click();
    QCOMPARE(home.prompts->texts().value(0), QStringLiteral("订单录入操作成功！"));
    QCOMPARE(home.count("company"), customers);
    QCOMPARE(home.value("select company_key from sales").toString(), QString("K-ZS"));
    QVERIFY(home.value("select company_field1 from company where company_key = 'K-ZS'").toDouble() != 100);

    // Once the customer reads again, a new order opens with the customer, as a call's would.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    {
        OtherPcLock otherPc(home);
        QVERIFY(!intake.take("13812345678").customerNotRead.isEmpty());
    }
    home.prompts->clear();
    auto *next = qobject_cast<SalesAdd *>(WindowOpeners::open(QStringLiteral("SalesAdd")));
    QVERIFY(next);
    QVERIFY2(home.prompts->asked.isEmpty(), qPrintable(home.prompts->texts().join('\n')));
    QCOMPARE(next->KH_ID->text(), QString("K-ZS"));
    QCOMPARE(next->companyname->text(), QString("张三"));
}

void TestUnreadCaller::ringsBesideAnotherPcsSavesAllKeepTheirCustomer()
{
    TestHome home;
    addCaller(home);
    home.addCustomer(QStringLiteral("李四"), { { "company_key", "K-LS" }, { "company_tel", "02584561234" } });
    CallIntake &intake = CallIntake::instance();
    // The intake's own connection is open before the other PC begins.
    QVERIFY(!intake.take("13812345678").waiting);

    QProcess otherPc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kHolder, home.file("tavio/tavio.tvd"));
    otherPc.setProcessEnvironment(env);
    otherPc.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(otherPc.waitForStarted());
    const auto stop = qScopeGuard([&otherPc] {
        otherPc.closeWriteChannel();
        otherPc.waitForFinished(10000);
    });
    QVERIFY(otherPc.waitForReadyRead(10000));
    QVERIFY(otherPc.readAll().contains("holding"));

    // Twenty rings of known numbers beside the other PC's saves, the retry running as it
    // does in the program.
    int unread = 0;
    for (int ring = 0; ring < 20; ++ring) {
        const IntakeOutcome call = intake.take(ring % 2 ? "13812345678" : "02584561234");
        if (!call.customerNotRead.isEmpty())
            ++unread;
        QTest::qWait(45);
    }
    otherPc.closeWriteChannel();
    QVERIFY(otherPc.waitForFinished(10000));
    QCOMPARE(otherPc.exitCode(), 0);
    QVERIFY2(unread > 0, "no ring met the other PC's lock");
    QTRY_COMPARE_WITH_TIMEOUT(intake.waitingCalls(), 0, 5000);

    // Every logged call ends with its customer.
    QCOMPARE(home.count("Tv_Cidlist"), 21);
    QCOMPARE(home.count("Tv_Cidlist", "UserNO is null"), 0);
    QCOMPARE(home.count("Tv_Cidlist", "CallerID = '13812345678' and UserNO = '张三'"), 11);
    QCOMPARE(home.count("Tv_Cidlist", "CallerID = '02584561234' and UserNO = '李四'"), 10);
}

void TestUnreadCaller::handedOverCallKeepsItsCustomerAcrossAnEnd()
{
    // A call handed over while the window was busy is in the journal before its customer
    // is read; the program ends (a crash, a power cut) before the window takes it. The
    // next start writes it with its customer, not as an unknown caller.
    TestHome home;
    addCaller(home);
    CallIntake &intake = CallIntake::instance();
    intake.resume();
    const CallIntake::HandOver kept = intake.keepHandedOver("13812345678", 0);
    QCOMPARE(kept.state, CallIntake::HandOver::Kept);
    QCOMPARE(home.count("Tv_Cidlist"), 0);
    intake.reset(); // what the next start finds: the journal alone
    intake.resume();
    QTRY_COMPARE(intake.waitingCalls(), 0);
    QCOMPARE(home.value("select coalesce(UserNO, 'NULL') from Tv_Cidlist").toString(), QString("张三"));
    QVERIFY(CallJournal::callsIn(CallJournal::defaultPath()).isEmpty());
}

// Another program holds the index of the write-ahead log for forty seconds (as one stopped
// in the middle of a recovery or a checkpoint does): SQLite would retry the log's read
// lock ten seconds for each read. A call rung meanwhile is shown at once, with its customer
// told unread, the window answers all the while, and the intake goes on with the settings
// it read last; once the other program lets go, the call is logged once, with its customer.
void TestUnreadCaller::callDuringAHoldOfTheLogIndexIsShownAtOnce()
{
    Db::setJournal(Db::Journal::Wal); // a PC that runs alone
    TestHome home;
    addCaller(home);
    home.exec("update DriveInfo set OutLine = '9', isPop = '0'");
    auto box = std::make_shared<SimulatedTelephoneBox>(4, 1);
    installTelephoneBox(box);
    const auto uninstall = qScopeGuard([] { installTelephoneBox(nullptr); });
    QPointer<QWidget> opened = WindowOpeners::open(QStringLiteral("frmMain"));
    auto *main = qobject_cast<frmMain *>(opened.data());
    QVERIFY(main && box->isOpen());
    CallIntake &intake = CallIntake::instance();
    // A call before the hold: the settings are read (the outside-line digit 9).
    QVERIFY(box->incomingCall(1, QStringLiteral("02000001111")));
    QTRY_COMPARE(home.count("Tv_Cidlist"), 1);

    constexpr int kHoldMs = 40000;
    OtherPcProcess other(home.file("tavio/tavio.tvd"), OtherPcProcess::Hold::LogIndex, kHoldMs);
    QVERIFY2(other.held(), qPrintable(other.failure()));
    QElapsedTimer held;
    held.start();
    // How long the window's thread goes without turning its event loop.
    qint64 longestGapMs = 0;
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer ticks;
    ticks.setInterval(20);
    connect(&ticks, &QTimer::timeout, this, [&] { longestGapMs = qMax(longestGapMs, sinceTick.restart()); });
    ticks.start();

    QTest::qWait(300);
    QElapsedTimer rang;
    rang.start();
    QVERIFY(box->incomingCall(2, QStringLiteral("913812345678")));
    QTRY_VERIFY_WITH_TIMEOUT(main->Label14->text() == LoggedCall::kCustomerNotRead, 5000);
    const qint64 shownMs = rang.elapsed();
    QVERIFY2(shownMs <= 1000, qPrintable(QStringLiteral("shown after %1 ms").arg(shownMs)));
    QCOMPARE(main->RecTel->text(), QString("913812345678"));
    QCOMPARE(main->Label15->text(), QStringLiteral("来电时间:") + home.clock->now().toString("HH:mm"));
    QVERIFY2(main->Label14->toolTip().contains("（已锁定）"), qPrintable(main->Label14->toolTip()));
    QCOMPARE(intake.waitingCalls(), 1);

    // The window turns all the while, the intake trying again and again.
    QVERIFY(held.elapsed() < kHoldMs);
    QVERIFY(other.waitReleased(kHoldMs + 10000));
    const qint64 heldMs = held.elapsed();
    QVERIFY2(longestGapMs < 1000, qPrintable(QStringLiteral("the window did not turn for %1 ms").arg(longestGapMs)));
    QVERIFY2(heldMs >= kHoldMs - 1000, qPrintable(QString::number(heldMs)));

    // Let go: logged once, with its customer, the number cleaned by the settings read last.
    QTRY_COMPARE_WITH_TIMEOUT(intake.waitingCalls(), 0, 5000);
    QCOMPARE(home.count("Tv_Cidlist"), 2);
    QCOMPARE(home.count("Tv_Cidlist", "CallerID = '13812345678' and UserNO = '张三'"), 1);
    QTRY_COMPARE(main->Label14->text(), QString("张三"));
    QCOMPARE(app().CurrentCustomerKey, QString("K-ZS"));
}

// The program's end while another program holds the log's index and a call waits for the
// log: the call's last attempt and the checkpoint give up at once (the call is in the
// journal, written at the next start), so the end takes no wait of its own.
void TestUnreadCaller::endOfTheProgramWaitsForNoLock()
{
    Db::setJournal(Db::Journal::Wal);
    TestHome home;
    addCaller(home);
    CallIntake &intake = CallIntake::instance();
    intake.resume();
    QVERIFY(!intake.take("02000001111").waiting);
    {
        OtherPcProcess other(home.file("tavio/tavio.tvd"), OtherPcProcess::Hold::LogIndex);
        QVERIFY2(other.held(), qPrintable(other.failure()));
        QCoreApplication::processEvents();
        const IntakeOutcome call = intake.take("13812345678");
        QVERIFY(call.waiting && call.kept);
        QElapsedTimer ending;
        ending.start();
        QCOMPARE(intake.finish(), QStringList()); // kept: nothing for the operator to note
        Db::checkpointAndCloseAll();
        QVERIFY2(ending.elapsed() < 300, qPrintable(QString::number(ending.elapsed())));
        QCOMPARE(home.count("Tv_Cidlist"), 1);
    }
    // The next start writes it, with its customer.
    intake.reset();
    intake.resume();
    QTRY_COMPARE(intake.waitingCalls(), 0);
    QCOMPARE(home.count("Tv_Cidlist", "CallerID = '13812345678' and UserNO = '张三'"), 1);
}

int main(int argc, char **argv)
{
    if (const QString file = qEnvironmentVariable(kHolder); !file.isEmpty()) {
        QCoreApplication a(argc, argv);
        return holdAgainAndAgain(file);
    }
    QApplication a(argc, argv);
    TestUnreadCaller test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_unreadcaller.moc"
