// The settings row that cannot be read (another PC holds the shared file: a real second
// process) is never taken for "no row" by those who act on it: the ticket after a save,
// the main window's reminder checks and SMS sender, the login's choice of the file's
// journal. Each tells why and does nothing on the defaults; once the other PC lets go the
// row is read again and what it says is done.
#include "OtherPcProcess.h"
#include "TestHome.h"

#include "core/AppState.h"
#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "core/DbErrorText.h"
#include "core/ProgramExit.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"
#include "ui/login/frmLogin.h"
#include "ui/mainwindow/frmMain.h"
#include "ui/orders/OrderWindow.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <optional>

namespace
{
const QString kLocked = DbErrorText::sentence(DbErrorText::Kind::Locked);

// The shop's settings: a ticket with its header and footer, reminders every minute, the
// SMS sender started, and this PC the server whose file the workstations share.
const char *const kShopSettings = "update DriveInfo set kh_name = '好味快餐', kh_tel = '8888', des1 = '谢谢惠顾', "
                                  "Prtfontsize = '12', Serno = '2', StarSMS = '1', Sys_alert = '1', alertpl = '1', "
                                  "Workmodel = '2'";

QString journalMode()
{
    QSqlQuery q(Db::main());
    return q.exec(QStringLiteral("pragma journal_mode")) && q.next() ? q.value(0).toString() : q.lastError().text();
}
}

class TestUnreadSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void failedReadIsToldAndReadAgain_data();
    void failedReadIsToldAndReadAgain();

private:
    void ticketAfterSave(TestHome &home, const QString &window, bool print);
    void mainWindowAfterLogin(TestHome &home);
    void loginJournal(TestHome &home);

    std::optional<OtherPcProcess> m_otherPc;
    int m_ends = 0;
};

void TestUnreadSettings::initTestCase()
{
    ProgramExit::setHandler([this] { ++m_ends; });
}

void TestUnreadSettings::cleanup()
{
    m_ends = 0;
    m_otherPc.reset();
    Db::setOpenHook({});
    Db::setJournal(Db::Journal::Wal);
}

void TestUnreadSettings::failedReadIsToldAndReadAgain_data()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<bool>("print"); // the order window's 打印 ticked
    QTest::newRow("ticket after a delivery save") << "SalesAdd" << true;
    QTest::newRow("ticket after a dine-in save") << "Tangchi" << true;
    QTest::newRow("ticket after a dispatch") << "SalesDetail dispatch" << true;
    // No ticket asked for printed: told that it is not on the clipboard either (the edit's
    // save puts none there and tells nothing).
    QTest::newRow("delivery save, print unticked") << "SalesAdd" << false;
    QTest::newRow("dine-in save, print unticked") << "Tangchi" << false;
    QTest::newRow("order edit save, print unticked") << "SalesDetail" << false;
    QTest::newRow("order dispatch, print unticked") << "SalesDetail dispatch" << false;
    QTest::newRow("reminders and SMS sender after login") << "frmMain" << false;
    QTest::newRow("login's journal on the server PC") << "frmLogin" << false;
}

void TestUnreadSettings::failedReadIsToldAndReadAgain()
{
    QFETCH(QString, caller);
    QFETCH(bool, print);
    // A shared file keeps a rollback journal, under which another PC's save keeps readers out.
    Db::setJournal(Db::Journal::Rollback);
    TestHome home({ .login = caller != QLatin1String("frmLogin") });
    home.exec(QString::fromUtf8(kShopSettings));
    if (caller == QLatin1String("frmMain"))
        mainWindowAfterLogin(home);
    else if (caller == QLatin1String("frmLogin"))
        loginJournal(home);
    else
        ticketAfterSave(home, caller, print);
}

void TestUnreadSettings::ticketAfterSave(TestHome &home, const QString &window, bool print)
{
    home.addCustomer(QStringLiteral("张三"),
        { { "company_key", "K1" }, { "company_tel", "12345678" }, { "company_address", "东风路1号" } });
    home.addProduct(QStringLiteral("宫保鸡丁"), 12, { { "Product_no", "A01" }, { "dw", "份" }, { "kcl", 10 } });
    app().CurrentCustomerKey = QStringLiteral("K1");
    const auto openWithDish = [](const QString &name) {
        QPointer<OrderWindow> w = qobject_cast<OrderWindow *>(WindowOpeners::open(name));
        if (!w || !QTest::qWaitForWindowExposed(w))
            return QPointer<OrderWindow>();
        w->Text2->setFocus();
        QTest::keyClicks(w->Text2, QStringLiteral("A01"));
        QTest::keyClick(w->Text2, Qt::Key_Return);
        w->lines()->RecalcOrderTotals();
        return w;
    };
    const bool edited = window.startsWith(QLatin1String("SalesDetail"));
    qint64 orderId = 0;
    QPointer<OrderWindow> w;
    if (edited) {
        // The order, saved and printed before the other PC comes.
        QObject added;
        connect(&notices(), &ChangeNotices::orderSaved, &added, [&](qint64 id) { orderId = id; });
        QPointer<OrderWindow> add = openWithDish(QStringLiteral("SalesAdd"));
        QVERIFY(add);
        add->findChild<QAbstractButton *>(QStringLiteral("command1"))->click();
        QTRY_VERIFY(add.isNull());
        QVERIFY(orderId > 0);
        home.prompts->clear();
        home.printers->jobs.clear();
        app().CurrentRecordId = qint32(orderId);
        w = qobject_cast<OrderWindow *>(WindowOpeners::open(QStringLiteral("SalesDetail")));
    } else
        w = openWithDish(window);
    QVERIFY(w);
    w->findChild<QCheckBox *>(QStringLiteral("ckflag"))->setChecked(print);
    // The other PC takes the file as soon as the order is committed, before the ticket
    // reads the shop's settings; once.
    QObject saved;
    const auto otherPcComes = [&](qint64 id) {
        if (m_otherPc)
            return;
        orderId = id;
        m_otherPc.emplace(home.file(QStringLiteral("tavio/tavio.tvd")));
    };
    if (edited)
        connect(&notices(), &ChangeNotices::orderChanged, &saved, otherPcComes);
    else
        connect(&notices(), &ChangeNotices::orderSaved, &saved, otherPcComes);
    home.clipboard->content = QStringLiteral("kept");
    const char *button = window.endsWith(QLatin1String("dispatch")) ? "Image6" : "command1";
    w->findChild<QAbstractButton *>(QString::fromLatin1(button))->click();
    QVERIFY2(m_otherPc && m_otherPc->held(), qPrintable(m_otherPc ? m_otherPc->failure() : QString()));

    // Saved and told so; then why there is no ticket: printed when one was asked for, else
    // on the clipboard, which the edit's save owes none. Nothing printed with blanks.
    const bool copies = window != QLatin1String("SalesDetail");
    QCOMPARE(home.prompts->texts().value(0),
        edited ? QStringLiteral("订单修改操作成功！") : QStringLiteral("订单录入操作成功！"));
    QCOMPARE(home.prompts->asked.size(), print || copies ? 2 : 1);
    if (print || copies) {
        const PromptRequest told = home.prompts->asked.last();
        QCOMPARE(told.icon, PromptIcon::Warning);
        // (The dispatch reads the order's customer before the settings, and meets the lock there.)
        const QString what
            = print ? QStringLiteral("单据没有打印") : QStringLiteral("单据没有复制到剪贴板，剪贴板已清空");
        QVERIFY2(told.text.startsWith(QStringLiteral("订单已保存")) && told.text.contains(what)
                && told.text.contains(kLocked),
            qPrintable(told.text));
    }
    QVERIFY(home.printers->jobs.isEmpty());
    // The earlier order's ticket is not left on the clipboard as this one's.
    QCOMPARE(home.clipboard->content, copies ? QString() : QStringLiteral("kept"));
    QTRY_VERIFY(w.isNull());

    // The other PC done, the order is there and prints from its window with the settings.
    m_otherPc->release();
    QCOMPARE(home.clipboard->content, copies ? QString() : QStringLiteral("kept"));
    QVERIFY(orderId > 0);
    QCOMPARE(home.count(QStringLiteral("sales"), QStringLiteral("id = ?"), { orderId }), 1);
    home.prompts->clear();
    app().CurrentRecordId = qint32(orderId);
    QPointer<QWidget> detail = WindowOpeners::open(QStringLiteral("SalesDetail"));
    QVERIFY(detail);
    detail->findChild<QAbstractButton *>(QStringLiteral("command1"))->click();
    QCOMPARE(home.prompts->texts(), QStringList { QStringLiteral("订单修改操作成功！") });
    QCOMPARE(home.printers->jobs.size(), 1);
    const QString printed = home.printers->jobs.first().text;
    QVERIFY2(printed.startsWith(QStringLiteral("\n 好味快餐\n电话:8888\n"))
            && printed.endsWith(QStringLiteral("谢谢惠顾\n")),
        qPrintable(printed));
}

void TestUnreadSettings::mainWindowAfterLogin(TestHome &home)
{
    QFile sender(home.file(QStringLiteral("Tvsms.exe")));
    QVERIFY(sender.open(QIODevice::WriteOnly));
    sender.close();
    m_otherPc.emplace(home.file(QStringLiteral("tavio/tavio.tvd")));
    QVERIFY2(m_otherPc->held(), qPrintable(m_otherPc->failure()));
    QPointer<frmMain> w = qobject_cast<frmMain *>(WindowOpeners::open(QStringLiteral("frmMain")));
    QVERIFY(w);

    // Told in the status strip that both wait; neither started nor switched off on a guess.
    QVERIFY(w->SettingsWaiting->isVisibleTo(w));
    const QString told = w->SettingsWaiting->text();
    QVERIFY2(told.contains(QStringLiteral("提醒检查和短信发送程序")) && told.contains(kLocked), qPrintable(told));
    QVERIFY(home.launcher->started.isEmpty());
    QVERIFY(!w->Timer1->isActive());
    QVERIFY2(!home.prompts->texts().join(QLatin1Char('\n')).contains(QStringLiteral("系统设置")),
        qPrintable(home.prompts->texts().join(QLatin1Char('\n'))));

    // The other PC done, the row is read again by itself: the sender starts once and the
    // reminder checks run every minute.
    m_otherPc->release();
    QTRY_VERIFY_WITH_TIMEOUT(home.launcher->started.size() == 1, 10000);
    QVERIFY(home.launcher->started.first().startsWith(home.file(QStringLiteral("Tvsms.exe"))));
    QVERIFY(w->Timer1->isActive());
    QCOMPARE(w->Timer1->interval(), 60000);
    QVERIFY(!w->SettingsWaiting->isVisibleTo(w));
    QVERIFY(w->SettingsWaiting->text().isEmpty());
}

void TestUnreadSettings::loginJournal(TestHome &home)
{
    // The other PC takes the file between the start-up check and the read of this PC's own
    // settings: at the first connection the login opens.
    const QString file = home.file(QStringLiteral("tavio/tavio.tvd"));
    Db::closeAll();
    bool held = false;
    Db::setOpenHook([this, file, &held](sqlite3 *) {
        if (m_otherPc)
            return;
        m_otherPc.emplace(file);
        held = m_otherPc->held();
    });
    Db::Journal whileAsked = Db::Journal::Wal;
    home.prompts->onAsk = [&](const PromptRequest &) {
        whileAsked = Db::journal();
        m_otherPc->release();
    };
    QPointer<frmLogin> w = WindowRegistry::instance().open<frmLogin>();
    QVERIFY(w);
    Db::setOpenHook({});
    QVERIFY2(held, qPrintable(m_otherPc ? m_otherPc->failure() : QStringLiteral("never opened")));

    // Told why, and asked whether to read again; no journal chosen meanwhile.
    QCOMPARE(home.prompts->asked.size(), 1);
    const PromptRequest told = home.prompts->asked.first();
    QCOMPARE(told.buttons, PromptButtons::YesNo);
    QCOMPARE(told.title, QStringLiteral("用户登录"));
    QVERIFY2(told.text.startsWith(QStringLiteral("本机的系统设置没有读出")) && told.text.contains(kLocked),
        qPrintable(told.text));
    QCOMPARE(whileAsked, Db::Journal::Unchanged);

    // Read again once the other PC let go: the server's file keeps its rollback journal.
    QVERIFY(!w->refused());
    QCOMPARE(Db::journal(), Db::Journal::Rollback);
    w->text1->setCurrentIndex(w->text1->findText(QStringLiteral("system")));
    QVERIFY(w->logIn());
    QCOMPARE(app().CurrentUserName, QStringLiteral("system"));
    QCOMPARE(journalMode(), QStringLiteral("delete"));
    QCOMPARE(m_ends, 0);
}

QTEST_MAIN(TestUnreadSettings)
#include "tst_unreadsettings.moc"
