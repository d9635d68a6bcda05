// Another program holds the shop's file, in one of the two shapes such a lock takes: another
// PC in the middle of its save on a shared file (its exclusive lock, with a rollback
// journal), or a program holding the index of the write-ahead log of a file in WAL mode
// (as one stopped in the middle of a recovery or a checkpoint does), where SQLite retries
// the log's read lock with sleeps of its own rather than calling its busy handler. Either
// way the window's thread, where the telephone box is polled and its calls are taken, never
// waits on it for long. A window whose reads at its open meet the lock says so at once, and
// a call that rings meanwhile is taken within a second; the customer reports read their
// pages, print and PDF beside the window, which answers calls while they wait, and their
// progress box tells the lock; 退出系统 ends the program while a progress box is up. Once
// the other program is done, the same windows read as usual.
#include "OtherPcProcess.h"
#include "PrintedSheets.h"
#include "TestHome.h"

#include "callerid/CallIntake.h"
#include "callerid/SimulatedTelephoneBox.h"
#include "callerid/TelephoneBox.h"
#include "core/AppState.h"
#include "core/Database.h"
#include "core/DbErrorText.h"
#include "core/ProgramExit.h"
#include "core/WorkThreads.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"
#include "ui/mainwindow/frmMain.h"
#include "ui/reports/AnalySalesGc.h"
#include "ui/reports/CustomerReports.h"
#include "ui/reports/DataReport1.h"
#include "ui/reports/DataReport2.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

namespace
{
// How long the window's thread may keep a call waiting, and a window its message.
constexpr qint64 kAnswerMs = 1000;
constexpr qint64 kToldMs = 2000;

// The program as an operator has it: logged in, the main window up with its telephone box
// polled, on a file that other PCs share.
struct Shop {
    std::shared_ptr<SimulatedTelephoneBox> box = std::make_shared<SimulatedTelephoneBox>(4, 1);
    QElapsedTimer rang;
    qint64 answeredMs = -1;

    explicit Shop(TestHome &home)
    {
        home.addCustomer("张三", { { "company_key", "K1" }, { "company_mobil", "13812345678" } });
        home.exec("with recursive n(i) as (select 0 union all select i + 1 from n where i < 199) "
                  "insert into company(company_key, company_name, company_address) "
                  "select 'C' || i, '客户' || i, '人民路' || i || '号' from n");
        installTelephoneBox(box);
        QObject::connect(&CallIntake::instance(), &CallIntake::taken, box.get(), [this] {
            if (answeredMs < 0)
                answeredMs = rang.elapsed();
        });
    }
    ~Shop() { installTelephoneBox(nullptr); }
    bool openMainWindow() { return WindowOpeners::open(QStringLiteral("frmMain")) && box->isOpen(); }
    // A call comes in on the box that the main window polls.
    bool ring()
    {
        answeredMs = -1;
        rang.start();
        return box->incomingCall(1, QStringLiteral("13900001111"));
    }
    bool answered() const { return answeredMs >= 0; }
};

bool settled(const ReportPreview *w)
{
    return w && QTest::qWaitFor([w] { return w->isSetUp() && !w->busy(); }, 30000);
}

// The lock's two shapes, and the journal the shop's file keeps for each (set before the
// home is made): a shared file keeps a rollback journal, a PC that runs alone WAL.
OtherPcProcess::Hold holdOf(const QString &shape)
{
    return shape == QLatin1String("log index") ? OtherPcProcess::Hold::LogIndex : OtherPcProcess::Hold::Exclusive;
}

void addShapes(const std::function<void(const QString &shape, const QString &tag)> &rows)
{
    rows(QStringLiteral("exclusive"), QStringLiteral("another PC's save"));
    rows(QStringLiteral("log index"), QStringLiteral("the log's index held"));
}

int pdfPages(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return int(QString::fromLatin1(f.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}
}

class TestWindowWaits : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void detailWindowTellsTheLockAndTheCallIsTaken_data();
    void detailWindowTellsTheLockAndTheCallIsTaken();
    void customerReportReadsBesideTheWindow_data();
    void customerReportReadsBesideTheWindow();
    void waitingPreviewShowsItsProgressAndCancels_data();
    void waitingPreviewShowsItsProgressAndCancels();
    void exitEndsTheProgramWhileAProgressBoxIsUp_data();
    void exitEndsTheProgramWhileAProgressBoxIsUp();

private:
    TestHome &homeFor(const QString &shape)
    {
        Db::setJournal(shape == QLatin1String("log index") ? Db::Journal::Wal : Db::Journal::Rollback);
        m_home = std::make_unique<TestHome>();
        return *m_home;
    }
    std::unique_ptr<TestHome> m_home;
};

void TestWindowWaits::cleanup()
{
    m_home.reset();
    Db::setJournal(Db::Journal::Wal);
}

void TestWindowWaits::detailWindowTellsTheLockAndTheCallIsTaken_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("table"); // of the row it shows ("" for the settings row)
    QTest::addColumn<QVariantMap>("row");
    addShapes([](const QString &shape, const QString &tag) {
        const auto row
            = [&](const char *name) -> QTestData & { return QTest::addRow("%s: %s", qPrintable(tag), name) << shape; };
        row("customer detail") << "frmCustDetail"
                               << "company" << QVariantMap { { "company_key", "K2" }, { "company_name", "李四" } };
        row("new order") << "SalesAdd"
                         << "" << QVariantMap {};
        row("order detail") << "SalesDetail"
                            << "sales"
                            << QVariantMap { { "company_key", "K1" }, { "orderno", "261214-00001" },
                                   { "indexflag", "X1" }, { "salesdate", "2026-12-14 12:00:00" } };
        row("interaction") << "ActionDetal"
                           << "KH_ACT" << QVariantMap { { "company_key", "K1" }, { "ActionTitle", "回访" } };
        row("service feedback") << "ServiceDetal"
                                << "service" << QVariantMap { { "company_key", "K1" }, { "service_title", "送晚了" } };
        row("call content") << "frmComeing"
                            << "Tv_Cidlist"
                            << QVariantMap { { "CallerID", "88886666" }, { "DateTime", "2026-12-14 09:00:00" } };
        row("ticket print settings") << "CompanySet"
                                     << "" << QVariantMap {};
        row("recording settings") << "sysOther"
                                  << "" << QVariantMap {};
        row("work mode") << "frmNetSet"
                         << "" << QVariantMap {};
        row("points rule") << "SetJiFen"
                           << "" << QVariantMap {};
    });
}

void TestWindowWaits::detailWindowTellsTheLockAndTheCallIsTaken()
{
    QFETCH(QString, shape);
    QFETCH(QString, window);
    QFETCH(QString, table);
    QFETCH(QVariantMap, row);
    TestHome &home = homeFor(shape);
    Shop shop(home);
    if (!table.isEmpty())
        app().CurrentRecordId = int(home.insert(table, row));
    app().CurrentCustomerKey = QStringLiteral("K1");
    app().SelectedCallerNumber.clear();
    QVERIFY(shop.openMainWindow());
    home.prompts->clear();

    {
        OtherPcProcess otherPc(home.file("tavio/tavio.tvd"), holdOf(shape));
        QVERIFY2(otherPc.held(), qPrintable(otherPc.failure()));
        // The call rings as the window opens: the box is polled once the open is done.
        QVERIFY(shop.ring());
        QElapsedTimer opening;
        opening.start();
        QPointer<QWidget> w = WindowOpeners::open(window);
        QTRY_VERIFY_WITH_TIMEOUT(!home.prompts->asked.isEmpty(), 10000);
        const qint64 toldMs = opening.elapsed();
        const PromptRequest told = home.prompts->asked.last();
        QCOMPARE(told.icon, PromptIcon::Critical);
        QVERIFY2(told.text.contains(QStringLiteral("另一个程序或另一台电脑使用（已锁定）")), qPrintable(told.text));
        QVERIFY2(toldMs <= kToldMs, qPrintable(QStringLiteral("told after %1 ms").arg(toldMs)));
        QTRY_VERIFY_WITH_TIMEOUT(shop.answered(), 10000);
        QVERIFY2(shop.answeredMs <= kAnswerMs, qPrintable(QStringLiteral("answered after %1 ms").arg(shop.answeredMs)));
        if (w)
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The other PC is done: the window reads its row and says nothing.
    home.prompts->clear();
    QPointer<QWidget> again = WindowOpeners::open(window);
    QVERIFY(again);
    QVERIFY2(home.prompts->asked.isEmpty(), qPrintable(home.prompts->texts().join('\n')));
}

void TestWindowWaits::customerReportReadsBesideTheWindow_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<bool>("labels");
    QTest::addColumn<QString>("action"); // what the operator does while the other PC holds the file
    addShapes([](const QString &shape, const QString &tag) {
        const auto row
            = [&](const char *name) -> QTestData & { return QTest::addRow("%s: %s", qPrintable(tag), name) << shape; };
        row("list opened") << false << "open";
        row("labels opened") << true << "open";
        row("list paged") << false << "next";
        row("list printed") << false << "print";
        row("labels printed") << true << "print";
        row("list exported") << false << "export";
    });
}

void TestWindowWaits::customerReportReadsBesideTheWindow()
{
    QFETCH(QString, shape);
    QFETCH(bool, labels);
    QFETCH(QString, action);
    TestHome &home = homeFor(shape);
    Shop shop(home);
    QVERIFY(shop.openMainWindow());
    home.prompts->clear();
    const auto open = [labels]() -> ReportPreview * {
        if (labels)
            return CustomerReports::openMailLabels(QStringLiteral("CustList"));
        return CustomerReports::openCustomerList(QStringLiteral("CustList"));
    };
    QPointer<ReportPreview> w;
    if (action != QLatin1String("open")) {
        w = open();
        QVERIFY(settled(w));
    }
    const QString pdf = home.file("report.pdf");

    OtherPcProcess otherPc(home.file("tavio/tavio.tvd"), holdOf(shape));
    QVERIFY2(otherPc.held(), qPrintable(otherPc.failure()));
    QVERIFY(shop.ring());
    if (action == QLatin1String("open")) {
        w = open();
        QVERIFY(w);
    } else if (action == QLatin1String("next")) {
        QTest::mouseClick(w->findChild<QToolButton *>("nextButton"), Qt::LeftButton);
    } else if (action == QLatin1String("print")) {
        QVERIFY(w->printReport(QString()));
    } else {
        QVERIFY(w->exportPdf(pdf));
    }
    // The window answers the call while the report's job waits for the other PC.
    QTRY_VERIFY_WITH_TIMEOUT(shop.answered(), 10000);
    QVERIFY2(shop.answeredMs <= kAnswerMs, qPrintable(QStringLiteral("answered after %1 ms").arg(shop.answeredMs)));
    QVERIFY(w->busy());

    // The other PC is done: the report reads what it was asked for.
    otherPc.release();
    QVERIFY(settled(w));
    QVERIFY2(home.prompts->asked.isEmpty(), qPrintable(home.prompts->texts().join('\n')));
    QVERIFY(w->pageFailure().isEmpty());
    const int rows = w->paginator().rowsOnFirstPage();
    if (action == QLatin1String("open")) {
        QCOMPARE(w->currentPage(), 0);
        QCOMPARE(w->pageRows().size(), rows);
        QCOMPARE(w->pageRows().first().value("company_name").toString(), QString("客户199"));
    } else if (action == QLatin1String("next")) {
        QCOMPARE(w->currentPage(), 1);
        QCOMPARE(w->pageRows().first().value("company_name").toString(), QStringLiteral("客户%1").arg(199 - rows));
    } else if (action == QLatin1String("print")) {
        QCOMPARE(home.printers->jobs.size(), 1);
        QCOMPARE(printedSheets().jobs, QList<int> { w->pageCount() });
    } else {
        QCOMPARE(pdfPages(pdf), w->pageCount());
    }
}

// A job that waits for the other program shows the program's progress box over its preview,
// which says after a moment what it waits for, and its cancel stops the job: a page asked
// for leaves the page shown as it was, a report that was opening goes.
void TestWindowWaits::waitingPreviewShowsItsProgressAndCancels_data()
{
    QTest::addColumn<QString>("shape");
    addShapes([](const QString &shape, const QString &tag) { QTest::addRow("%s", qPrintable(tag)) << shape; });
}

void TestWindowWaits::waitingPreviewShowsItsProgressAndCancels()
{
    QFETCH(QString, shape);
    TestHome &home = homeFor(shape);
    Shop shop(home);
    QPointer<ReportPreview> list = CustomerReports::openCustomerList(QStringLiteral("CustList"));
    QVERIFY(settled(list));
    const auto shownBox = [](ReportPreview *w) {
        auto *box = w ? w->findChild<QProgressDialog *>(QStringLiteral("progressBox")) : nullptr;
        return box && box->isVisible() ? box : nullptr;
    };
    const QString waiting = DbErrorText::lockWaitSentence();
    OtherPcProcess otherPc(home.file("tavio/tavio.tvd"), holdOf(shape));
    QVERIFY2(otherPc.held(), qPrintable(otherPc.failure()));

    QElapsedTimer asked;
    asked.start();
    QTest::mouseClick(list->findChild<QToolButton *>("nextButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(shownBox(list), 3000);
    QVERIFY(shownBox(list)->labelText().startsWith(QStringLiteral("正在读取……")));
    QCOMPARE(list->findChild<QSpinBox *>("pageBox")->value(), 2);
    // After a moment it says why it waits, with its 取消.
    QTRY_VERIFY_WITH_TIMEOUT(shownBox(list)->labelText() == QStringLiteral("正在读取……\n") + waiting, 3000);
    QVERIFY2(asked.elapsed() >= 900 && asked.elapsed() < 2000, qPrintable(QString::number(asked.elapsed())));
    auto *cancel = shownBox(list)->findChild<QPushButton *>();
    QVERIFY(cancel && cancel->isVisible());
    QCOMPARE(cancel->text(), QStringLiteral("取消"));
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!list->busy(), 3000);
    QCOMPARE(list->currentPage(), 0);
    QCOMPARE(list->findChild<QSpinBox *>("pageBox")->value(), 1);
    QVERIFY(!list->findChild<QProgressDialog *>(QStringLiteral("progressBox")));

    QPointer<ReportPreview> labels = CustomerReports::openMailLabels(QStringLiteral("CustList"));
    QTRY_VERIFY_WITH_TIMEOUT(shownBox(labels), 3000);
    QVERIFY(shownBox(labels)->labelText().startsWith(QStringLiteral("正在读取报表……")));
    QTRY_VERIFY_WITH_TIMEOUT(shownBox(labels)->labelText().endsWith(waiting), 3000);
    QTest::mouseClick(shownBox(labels)->findChild<QPushButton *>(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(labels.isNull(), 3000);
    QVERIFY2(home.prompts->asked.isEmpty(), qPrintable(home.prompts->texts().join('\n')));

    // The other program done, the page is read when asked for again.
    otherPc.release();
    QTest::mouseClick(list->findChild<QToolButton *>("nextButton"), Qt::LeftButton);
    QVERIFY(settled(list));
    QCOMPARE(list->currentPage(), 1);
}

void TestWindowWaits::exitEndsTheProgramWhileAProgressBoxIsUp_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("box"); // whose progress box is up
    QTest::addColumn<QString>("how"); // 退出系统 from the menu bar, or the main window's close
    addShapes([](const QString &shape, const QString &tag) {
        for (const char *box : { "analysis", "customer list", "customer export" }) {
            for (const char *how : { "menu", "close" })
                QTest::addRow("%s: %s, %s", qPrintable(tag), box, how) << shape << box << how;
        }
    });
}

// The operator ends the program while a window's work waits for the other program, its
// progress box up: through the window system, as a click or a close comes, so that what
// blocks input (a modal box) blocks it here too.
void TestWindowWaits::exitEndsTheProgramWhileAProgressBoxIsUp()
{
    QFETCH(QString, shape);
    QFETCH(QString, box);
    QFETCH(QString, how);
    TestHome &home = homeFor(shape);
    Shop shop(home);
    QVERIFY(shop.openMainWindow());
    auto *main = qobject_cast<frmMain *>(WindowRegistry::instance().mainWindow());
    QVERIFY(main);
    // As wide as a shop's screen: every command of the menu bar in sight.
    main->showNormal();
    main->resize(1366, 740);
    QVERIFY(QTest::qWaitForWindowExposed(main));
    QVERIFY(main->rect().contains(main->menuBar()->actionGeometry(main->nududsfsadfasdf)));
    QElapsedTimer ending;
    qint64 endedMs = -1;
    ProgramExit::setHandler([&] { endedMs = ending.elapsed(); });
    const auto restored = qScopeGuard([] { ProgramExit::setHandler({}); });

    OtherPcProcess otherPc(home.file("tavio/tavio.tvd"), holdOf(shape));
    QVERIFY2(otherPc.held(), qPrintable(otherPc.failure()));
    QPointer<QProgressDialog> progress;
    if (box == QLatin1String("analysis")) {
        auto *w = qobject_cast<AnalySalesGc *>(WindowOpeners::open(QStringLiteral("AnalySalesGc")));
        QVERIFY(w);
        w->command3->click();
        QTRY_VERIFY_WITH_TIMEOUT(
            (progress = w->findChild<QProgressDialog *>("analysisProgress")) && progress->isVisible(), 3000);
    } else if (box == QLatin1String("customer list")) {
        ReportPreview *w = CustomerReports::openCustomerList(QStringLiteral("CustList"));
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(
            (progress = w->findChild<QProgressDialog *>("progressBox")) && progress->isVisible(), 3000);
    } else {
        main->mnuExporttoexcel->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(
            (progress = main->findChild<QProgressDialog *>("ExportProgress")) && progress->isVisible(), 3000);
    }
    // The box waits on with the other program's lock.
    QTest::qWait(300);
    QVERIFY(progress && progress->isVisible());

    ending.start();
    if (how == QLatin1String("menu")) {
        QMenuBar *bar = main->menuBar();
        const QPoint at = bar->mapTo(main, bar->actionGeometry(main->nududsfsadfasdf).center());
        QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {}, at);
    } else {
        // The window system's close (the close box, Alt+F4) is dropped while a modal
        // window blocks the main window; here none may.
        QCOMPARE(QGuiApplication::modalWindow(), nullptr);
        main->windowHandle()->close();
    }
    QTRY_VERIFY_WITH_TIMEOUT(endedMs >= 0, 5000);
    QVERIFY2(endedMs < 1000, qPrintable(QStringLiteral("ended after %1 ms").arg(endedMs)));
    QCOMPARE(WorkThreads::count(), 0);
}

QTEST_MAIN(TestWindowWaits)
#include "tst_windowwaits.moc"
