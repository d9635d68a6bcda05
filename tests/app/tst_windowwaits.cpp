// Another PC holds the shared file (a process of its own, in the middle of its save): the
// window's thread, where the telephone box is polled and its calls are taken, never waits
// on it for long. A window whose reads at its open meet the lock says so at once, and a
// call that rings meanwhile is taken within a second; the customer reports read their
// pages, print and PDF beside the window, which answers calls while they wait. Once the
// other PC is done, the same windows read as usual.
#include "OtherPcProcess.h"
#include "PrintedSheets.h"
#include "TestHome.h"

#include "callerid/CallIntake.h"
#include "callerid/SimulatedTelephoneBox.h"
#include "callerid/TelephoneBox.h"
#include "core/AppState.h"
#include "core/Database.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"
#include "ui/reports/CustomerReports.h"
#include "ui/reports/DataReport1.h"
#include "ui/reports/DataReport2.h"

#include <QElapsedTimer>
#include <QFile>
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
    void init();
    void cleanup();
    void detailWindowTellsTheLockAndTheCallIsTaken_data();
    void detailWindowTellsTheLockAndTheCallIsTaken();
    void customerReportReadsBesideTheWindow_data();
    void customerReportReadsBesideTheWindow();
    void waitingPreviewShowsItsProgressAndCancels();

private:
    std::unique_ptr<TestHome> m_home;
};

void TestWindowWaits::init()
{
    // A shared file keeps a rollback journal, under which another PC's save keeps readers out.
    Db::setJournal(Db::Journal::Rollback);
    m_home = std::make_unique<TestHome>();
}

void TestWindowWaits::cleanup()
{
    m_home.reset();
    Db::setJournal(Db::Journal::Wal);
}

void TestWindowWaits::detailWindowTellsTheLockAndTheCallIsTaken_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("table"); // of the row it shows ("" for the settings row)
    QTest::addColumn<QVariantMap>("row");
    QTest::newRow("customer detail") << "frmCustDetail"
                                     << "company"
                                     << QVariantMap { { "company_key", "K2" }, { "company_name", "李四" } };
    QTest::newRow("new order") << "SalesAdd"
                               << "" << QVariantMap {};
    QTest::newRow("order detail") << "SalesDetail"
                                  << "sales"
                                  << QVariantMap { { "company_key", "K1" }, { "orderno", "261214-00001" },
                                         { "indexflag", "X1" }, { "salesdate", "2026-12-14 12:00:00" } };
    QTest::newRow("interaction") << "ActionDetal"
                                 << "KH_ACT" << QVariantMap { { "company_key", "K1" }, { "ActionTitle", "回访" } };
    QTest::newRow("service feedback") << "ServiceDetal"
                                      << "service"
                                      << QVariantMap { { "company_key", "K1" }, { "service_title", "送晚了" } };
    QTest::newRow("call content") << "frmComeing"
                                  << "Tv_Cidlist"
                                  << QVariantMap { { "CallerID", "88886666" }, { "DateTime", "2026-12-14 09:00:00" } };
    QTest::newRow("ticket print settings") << "CompanySet"
                                           << "" << QVariantMap {};
    QTest::newRow("recording settings") << "sysOther"
                                        << "" << QVariantMap {};
    QTest::newRow("work mode") << "frmNetSet"
                               << "" << QVariantMap {};
    QTest::newRow("points rule") << "SetJiFen"
                                 << "" << QVariantMap {};
}

void TestWindowWaits::detailWindowTellsTheLockAndTheCallIsTaken()
{
    QFETCH(QString, window);
    QFETCH(QString, table);
    QFETCH(QVariantMap, row);
    TestHome &home = *m_home;
    Shop shop(home);
    if (!table.isEmpty())
        app().CurrentRecordId = int(home.insert(table, row));
    app().CurrentCustomerKey = QStringLiteral("K1");
    app().SelectedCallerNumber.clear();
    QVERIFY(shop.openMainWindow());
    home.prompts->clear();

    {
        OtherPcProcess otherPc(home.file("tavio/tavio.tvd"));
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
        QVERIFY2(told.text.contains(QStringLiteral("另一台电脑使用（已锁定）")), qPrintable(told.text));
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
    QTest::addColumn<bool>("labels");
    QTest::addColumn<QString>("action"); // what the operator does while the other PC holds the file
    QTest::newRow("list opened") << false << "open";
    QTest::newRow("labels opened") << true << "open";
    QTest::newRow("list paged") << false << "next";
    QTest::newRow("list printed") << false << "print";
    QTest::newRow("labels printed") << true << "print";
    QTest::newRow("list exported") << false << "export";
}

void TestWindowWaits::customerReportReadsBesideTheWindow()
{
    QFETCH(bool, labels);
    QFETCH(QString, action);
    TestHome &home = *m_home;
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

    OtherPcProcess otherPc(home.file("tavio/tavio.tvd"));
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

// A job that waits for the other PC shows the program's progress box over its preview, and
// its cancel stops the job: a page asked for leaves the page shown as it was, a report
// that was opening goes.
void TestWindowWaits::waitingPreviewShowsItsProgressAndCancels()
{
    TestHome &home = *m_home;
    Shop shop(home);
    QPointer<ReportPreview> list = CustomerReports::openCustomerList(QStringLiteral("CustList"));
    QVERIFY(settled(list));
    const auto shownBox = [](ReportPreview *w) {
        auto *box = w ? w->findChild<QProgressDialog *>(QStringLiteral("progressBox")) : nullptr;
        return box && box->isVisible() ? box : nullptr;
    };
    OtherPcProcess otherPc(home.file("tavio/tavio.tvd"));
    QVERIFY2(otherPc.held(), qPrintable(otherPc.failure()));

    QTest::mouseClick(list->findChild<QToolButton *>("nextButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(shownBox(list), 3000);
    QCOMPARE(shownBox(list)->labelText(), QStringLiteral("正在读取……"));
    QCOMPARE(list->findChild<QSpinBox *>("pageBox")->value(), 2);
    QTest::mouseClick(shownBox(list)->findChild<QPushButton *>(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!list->busy(), 3000);
    QCOMPARE(list->currentPage(), 0);
    QCOMPARE(list->findChild<QSpinBox *>("pageBox")->value(), 1);
    QVERIFY(!list->findChild<QProgressDialog *>(QStringLiteral("progressBox")));

    QPointer<ReportPreview> labels = CustomerReports::openMailLabels(QStringLiteral("CustList"));
    QTRY_VERIFY_WITH_TIMEOUT(shownBox(labels), 3000);
    QCOMPARE(shownBox(labels)->labelText(), QStringLiteral("正在读取报表……"));
    QTest::mouseClick(shownBox(labels)->findChild<QPushButton *>(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(labels.isNull(), 3000);
    QVERIFY2(home.prompts->asked.isEmpty(), qPrintable(home.prompts->texts().join('\n')));

    // The other PC done, the page is read when asked for again.
    otherPc.release();
    QTest::mouseClick(list->findChild<QToolButton *>("nextButton"), Qt::LeftButton);
    QVERIFY(settled(list));
    QCOMPARE(list->currentPage(), 1);
}

QTEST_MAIN(TestWindowWaits)
#include "tst_windowwaits.moc"
