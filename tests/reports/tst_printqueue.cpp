// A report handed to the system's print queue as the running program hands it over. A
// print server of the test's own (cupsd in a temporary folder, on a local socket, with no
// network and nothing of the machine's own set-up) has one queue, "tavtest", that writes
// each job it takes to a file; the program's printers find it as they find any queue.
#include "ManyCustomers.h"
#include "TestHome.h"

#include "core/Seams.h"
#include "ui/core/DocumentPrint.h"
#include "ui/core/DocumentPrinter.h"
#include "ui/core/PrintQueue.h"
#include "ui/core/RealServices.h"
#include "ui/reports/CustomerReports.h"
#include "ui/reports/DataReport2.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <csignal>
#include <cstdio>
#include <cups/cups.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace
{

const QString kQueue = QStringLiteral("tavtest");

QString systemProgram(const QString &name)
{
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty() ? QStandardPaths::findExecutable(name, { "/usr/sbin", "/sbin" }) : found;
}

bool writeText(const QString &path, const QString &text, QFile::Permissions permissions = {})
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text.toUtf8()) < 0)
        return false;
    f.close();
    return permissions == QFile::Permissions {} || f.setPermissions(permissions);
}

// cupsd in a folder of its own, listening on a socket there alone. Its one queue passes
// each document on unchanged to a file: a raw queue would do that with a backend, but
// the file device has none, so the queue's driver names a filter of the test's that
// copies the document and notes the job's title and options beside it.
class PrintServer
{
public:
    ~PrintServer() { stop(); }

    // "" once the queue takes jobs, else why not.
    QString start()
    {
        const QString cupsd = systemProgram("cupsd");
        if (cupsd.isEmpty() || systemProgram("lpadmin").isEmpty())
            return QStringLiteral("no cupsd or lpadmin (Debian's cups-daemon and cups-client)");
        if (!m_dir.isValid())
            return QStringLiteral("no temporary folder");
        const QString root = m_dir.path();
        // The filter runs as the server's own unprivileged user when the server runs as
        // root: it reaches the folder, and writes its notes in one open to it.
        const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
            | QFile::ReadOther | QFile::ExeOther;
        if (!QFile::setPermissions(root, open) || !QDir(root).mkpath("spool") || !QDir(root).mkpath("notes")
            || !QFile::setPermissions(notes(), open | QFile::WriteGroup | QFile::WriteOther))
            return QStringLiteral("the server's folder cannot be set up");
        const QString conf = QStringLiteral(R"(Listen %1
Browsing No
WebInterface No
LogLevel info
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
)")
                                 .arg(socket());
        const QString files = QStringLiteral(R"(ServerRoot %1
RequestRoot %1/spool
TempDir %1/spool
CacheDir %1/cache
StateDir %1/state
Printcap %1/printcap
AccessLog %1/access_log
ErrorLog %1/error_log
PageLog %1/page_log
SystemGroup root
FileDevice Yes
)")
                                  .arg(root);
        const QString filter
            = QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$3\" \"$4\" \"$5\" > \"%1/job-$1\"\nexec cat \"$6\"\n")
                  .arg(notes());
        const QString driver = QStringLiteral(R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "TAVTEST.PPD"
*Manufacturer: "Tavdesk"
*Product: "(File)"
*ModelName: "Tavdesk file"
*ShortNickName: "Tavdesk file"
*NickName: "Tavdesk file"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsFilter: "application/pdf 0 %1/passon"
*OpenUI *PageSize: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4: "595 842"
*OpenUI *Duplex: PickOne
*OrderDependency: 10 AnySetup *Duplex
*DefaultDuplex: None
*Duplex None: ""
*Duplex DuplexNoTumble: ""
*Duplex DuplexTumble: ""
*CloseUI: *Duplex
)ppd")
                                   .arg(root);
        const auto readable = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        if (!writeText(root + "/cupsd.conf", conf) || !writeText(root + "/cups-files.conf", files)
            || !writeText(root + "/passon", filter, readable | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther)
            || !writeText(root + "/tavtest.ppd", driver))
            return QStringLiteral("the server's files cannot be written");

        // In the foreground (-f), so that it stays the child that the death signal reaches.
        m_cupsd.setProgram(cupsd);
        m_cupsd.setArguments({ "-f", "-c", root + "/cupsd.conf", "-s", root + "/cups-files.conf" });
        m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
        // The server ends with the test however the test ends (a timeout's kill, a crash):
        // the kernel kills it when the thread that started it goes, and this is the test's
        // main thread. A test already gone before the signal was set ends it at once.
        const pid_t test = ::getpid();
        m_cupsd.setChildProcessModifier([test] {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != test)
                ::_exit(1);
        });
        QFile::remove(socket()); // a stopped server's, if it left it
        m_cupsd.start();
        if (!m_cupsd.waitForStarted(5000))
            return QStringLiteral("cupsd did not start: ") + m_cupsd.errorString();
        const QDeadlineTimer up(10000);
        while (!QFile::exists(socket()) && m_cupsd.state() == QProcess::Running && !up.hasExpired())
            QTest::qWait(20);
        if (!QFile::exists(socket()))
            return QStringLiteral("cupsd is not listening (exit %1): ").arg(m_cupsd.exitCode())
                + QString::fromLocal8Bit(m_cupsd.readAll()) + log();

        if (const QString why = addQueue(kQueue); !why.isEmpty())
            return QStringLiteral("the queue was not added: ") + why + log();
        return {};
    }

    // Another queue like the first, writing to the same file; "" once it takes jobs.
    QString addQueue(const QString &name) const
    {
        return admin("lpadmin",
            { "-p", name, "-v", QUrl::fromLocalFile(output()).toString(), "-P", m_dir.filePath("tavtest.ppd"), "-E" });
    }

    void stop()
    {
        if (m_cupsd.state() == QProcess::NotRunning)
            return;
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(5000)) {
            m_cupsd.kill();
            m_cupsd.waitForFinished(5000);
        }
    }

    // Runs one of CUPS's administration programs on this server: "" when it did its
    // work, else what it said.
    QString admin(const QString &program, const QStringList &arguments) const
    {
        QProcess tool;
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(systemProgram(program), QStringList { "-h", socket() } + arguments);
        if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
            return program + QStringLiteral(": ") + QString::fromLocal8Bit(tool.readAll()) + tool.errorString();
        return {};
    }

    // The server's own folder: its configuration, spool, logs and socket.
    QString folder() const { return m_dir.path(); }
    QString socket() const { return m_dir.filePath("cups.sock"); }
    // The file that the queue writes each job to.
    QString output() const { return m_dir.filePath("printed.pdf"); }
    QString notes() const { return m_dir.filePath("notes"); }
    QString log() const
    {
        QFile f(m_dir.filePath("error_log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The title, the copies and the options of job `id` as the queue's filter was given them.
    QStringList jobNotes(int id) const
    {
        QFile f(QDir(notes()).filePath(QStringLiteral("job-%1").arg(id)));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir { QDir::temp().filePath("tavcups-XXXXXX") };
    QProcess m_cupsd;
};

struct QueuedJob {
    int id = 0;
    ipp_jstate_t state = IPP_JSTATE_PENDING;
};

// The queue's jobs, oldest first, once none is waiting or printing any more (within 10 s).
QList<QueuedJob> settledJobs()
{
    const QDeadlineTimer deadline(10000);
    for (;;) {
        cups_job_t *jobs = nullptr;
        const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "tavtest", 0, CUPS_WHICHJOBS_ALL);
        QList<QueuedJob> out;
        bool busy = count < 0;
        for (int i = 0; i < count; ++i) {
            out.append({ jobs[i].id, jobs[i].state });
            busy = busy || jobs[i].state < IPP_JSTATE_STOPPED;
        }
        cupsFreeJobs(count, jobs);
        std::sort(out.begin(), out.end(), [](const QueuedJob &a, const QueuedJob &b) { return a.id < b.id; });
        if (!busy || deadline.hasExpired())
            return out;
        QTest::qWait(50);
    }
}

int pdfPages(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return int(QString::fromLatin1(f.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

QByteArray head(const QString &path, int size)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(size) : QByteArray();
}

// The program's own printing, with a hook run on the printing thread after each sheet.
class PausablePrinter : public DocumentPrinter
{
public:
    std::shared_ptr<DocumentPrinter> real = realDocumentPrinter();
    std::function<void(int drawn)> onSheet;

    bool printDocument(const QString &printerName, QTextDocument &document) override
    {
        return real->printDocument(printerName, document);
    }
    Status printSheets(const QString &printerName, const QString &title, const QSizeF &paperPoints, int pages,
        const SheetPainter &paint) override
    {
        return real->printSheets(
            printerName, title, paperPoints, pages, [&](QPainter &painter, const QRectF &sheet, int index) {
                const SheetStep step = paint(painter, sheet, index);
                if (onSheet)
                    onSheet(index + 1);
                return step;
            });
    }
};

bool settled(const ReportPreview *w)
{
    return w && QTest::qWaitFor([w] { return w->isSetUp() && !w->busy(); }, 30000);
}

template <class T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

}

class TestPrintQueue : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cancelledPrintSendsNoJobAndTheNextArrivesWhole();
    void queueNamesAndOptions_data();
    void queueNamesAndOptions();
    void printFailureTellsWhy_data();
    void printFailureTellsWhy();
    void printServerEndsWithTheTest();

private:
    PrintServer m_server;
};

void TestPrintQueue::initTestCase()
{
    // CI installs the server: only a machine set up without it may go without this test.
    if (systemProgram("cupsd").isEmpty() && qEnvironmentVariableIsEmpty("CI"))
        QSKIP("no cupsd on this machine (Debian's cups-daemon)");
    const QString why = m_server.start();
    QVERIFY2(why.isEmpty(), qPrintable(why));
    // Every CUPS call of the process, the printers' list and the print queue's among them,
    // goes to this server: each thread reads the variable at its first call.
    qputenv("CUPS_SERVER", QFile::encodeName(m_server.socket()));
}

void TestPrintQueue::cleanupTestCase()
{
    m_server.stop();
}

// The customer list printed on the queue as an operator prints it: 取消 in the progress box
// with sheets drawn sends the queue no job, and the print left to run next arrives whole,
// as the one job, a PDF of every page, under the report's title and on its paper.
void TestPrintQueue::cancelledPrintSendsNoJobAndTheNextArrivesWhole()
{
    TestHome home;
    addManyCustomers(home, 300); // 301 rows: seven pages
    services().printers = realPrinters();
    auto printer = std::make_shared<PausablePrinter>();
    installDocumentPrinter(printer);
    const QList<QueuedJob> before = settledJobs();

    DataReport2 *w = CustomerReports::openCustomerList("CustList");
    QVERIFY(settled(w));
    auto *printers = child<QComboBox>(w, "printerBox");
    QVERIFY(printers->findText(kQueue) >= 0);
    printers->setCurrentIndex(printers->findText(kQueue));
    QSignalSpy printed(w, &ReportPreview::printed);

    // The job waits after its third sheet until the operator has cancelled.
    QSemaphore atThird, goOn;
    printer->onSheet = [&](int drawn) {
        if (drawn == 3) {
            atThird.release();
            goOn.acquire();
        }
    };
    const auto goesOn = qScopeGuard([&] { goOn.release(); });
    QTest::mouseClick(child<QToolButton>(w, "printButton"), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return atThird.tryAcquire(); }));
    QProgressDialog *box = nullptr;
    QTRY_VERIFY([&] {
        for (QProgressDialog *b : w->findChildren<QProgressDialog *>(QStringLiteral("progressBox")))
            if (b->isVisible())
                box = b;
        return box != nullptr;
    }());
    QTest::mouseClick(box->findChild<QPushButton *>(), Qt::LeftButton);
    goOn.release();
    QVERIFY(settled(w));
    QCOMPARE(home.prompts->texts(), QStringList { ReportPreview::cancelledPrintMessage() });
    QCOMPARE(printed.size(), 1);
    QCOMPARE(printed.first().first().toBool(), false);

    printer->onSheet = {};
    QTest::mouseClick(child<QToolButton>(w, "printButton"), Qt::LeftButton);
    QVERIFY(settled(w));
    QCOMPARE(home.prompts->asked.size(), 1);
    QCOMPARE(printed.last().first().toBool(), true);
    // The job queued after the cancel is the only one since: the cancelled print sent none.
    const QList<QueuedJob> after = settledJobs();
    QCOMPARE(after.size(), before.size() + 1);
    QVERIFY2(after.last().state == IPP_JSTATE_COMPLETED, qPrintable(m_server.log()));
    QCOMPARE(head(m_server.output(), 5), QByteArray("%PDF-"));
    QCOMPARE(pdfPages(m_server.output()), 7);
    const QStringList notes = m_server.jobNotes(after.last().id);
    QCOMPARE(notes.value(0), QString("列表打印"));
    QCOMPARE(notes.value(1), QString("1"));
    const QStringList options = notes.value(2).split(QLatin1Char(' '));
    QVERIFY2(options.contains("media=A4") && options.contains("sides=one-sided"), qPrintable(notes.value(2)));
}

// The queue's name as the printer list gives it (an instance of it is the queue itself),
// and the options that a printer's set-up gives the job, as the queue is given them; a
// queue that is not there takes nothing, and the queue takes the next job as before.
void TestPrintQueue::queueNamesAndOptions_data()
{
    QTest::addColumn<QString>("printer");
    QTest::addColumn<int>("copies");
    QTest::addColumn<QPrinter::DuplexMode>("duplex");
    QTest::addColumn<QPageLayout::Orientation>("orientation");
    QTest::addColumn<QStringList>("given"); // in the queue's options (empty: no job)
    QTest::addColumn<QString>("refusal"); // why there is no job

    QTest::newRow("queue") << kQueue << 1 << QPrinter::DuplexNone << QPageLayout::Portrait
                           << QStringList { "media=A4", "sides=one-sided" } << QString();
    QTest::newRow("instance, copies, both sides, landscape")
        << kQueue + "/draft" << 2 << QPrinter::DuplexLongSide << QPageLayout::Landscape
        << QStringList { "media=A4", "Collate", "sides=two-sided-long-edge", "landscape" } << QString();
    QTest::newRow("no such queue") << "nosuchqueue" << 1 << QPrinter::DuplexNone << QPageLayout::Portrait
                                   << QStringList {}
                                   << "打印机“nosuchqueue”已不在系统的打印机里（可能已被删除或改名）。";
    QTest::newRow("no name") << "" << 1 << QPrinter::DuplexNone << QPageLayout::Portrait << QStringList {}
                             << "没有选打印机，系统也没有设默认打印机。";
}

void TestPrintQueue::queueNamesAndOptions()
{
    QFETCH(QString, printer);
    QFETCH(int, copies);
    QFETCH(QPrinter::DuplexMode, duplex);
    QFETCH(QPageLayout::Orientation, orientation);
    QFETCH(QStringList, given);
    QFETCH(QString, refusal);
    QTemporaryDir dir;
    const QString file = dir.filePath("page.pdf");
    {
        QPdfWriter pdf(file);
        QPainter painter(&pdf);
        painter.drawText(QPointF(100, 100), "一页");
    }
    // Set up on the queue, which prints on both sides.
    QPrinter setUp;
    setUp.setPrinterName(kQueue);
    QVERIFY(setUp.isValid());
    setUp.setPageSize(QPageSize(QPageSize::A4));
    setUp.setPageOrientation(orientation);
    setUp.setCopyCount(copies);
    setUp.setCollateCopies(true);
    setUp.setDuplex(duplex);

    const QList<QueuedJob> before = settledJobs();
    const Status queued = PrintQueue::submit(printer, file, "一页", DocumentPrint::queueOptions(setUp));
    const bool taken = queued.ok();
    QCOMPARE(taken, !given.isEmpty());
    QCOMPARE(queued.error(), refusal);
    const QList<QueuedJob> after = settledJobs();
    QCOMPARE(after.size(), before.size() + (taken ? 1 : 0));
    if (!taken)
        return;
    QVERIFY2(after.last().state == IPP_JSTATE_COMPLETED, qPrintable(m_server.log()));
    QCOMPARE(QFile(m_server.output()).size(), QFile(file).size());
    const QStringList notes = m_server.jobNotes(after.last().id);
    QCOMPARE(notes.value(0), QString("一页"));
    QCOMPARE(notes.value(1), QString::number(copies));
    const QStringList queueOptions = notes.value(2).split(QLatin1Char(' '));
    for (const QString &option : given)
        QVERIFY2(queueOptions.contains(option), qPrintable(notes.value(2)));
}

// A print that the queue cannot take tells why, in the words of what went wrong; no job
// is queued, and once the fault is mended the same window prints. Each fault comes after
// the window listed its queue, as it comes to a running program: before the print, or
// while its sheets are drawn (the queue is asked again when they are handed over).
void TestPrintQueue::printFailureTellsWhy_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("whileDrawn");
    QTest::addColumn<QString>("told"); // then CUPS's own text on a line of its own, if any

    QTest::newRow("queue taken away") << "gone" << false
                                      << "报表没有打印：打印机“tavgone”已不在系统的打印机里（可能已被删除或改名）。";
    QTest::newRow("queue stopped") << "stopped" << false
                                   << "报表没有打印：打印机“tavtest”已停止，要先在系统的打印机设置里重新启用它。\n"
                                      "打印机的说明：卡纸";
    QTest::newRow("queue stopped while the sheets are drawn")
        << "stopped" << true
        << "报表没有打印：打印机“tavtest”已停止，要先在系统的打印机设置里重新启用它。\n打印机的说明：卡纸";
    QTest::newRow("queue refusing jobs") << "refusing" << false
                                         << "报表没有打印：打印机“tavtest”现在不接收打印任务。\n打印机的说明：盘点中";
    QTest::newRow("no print server") << "no server" << false
                                     << "报表没有打印：连接不上系统的打印服务（CUPS），它可能没有运行。";
}

void TestPrintQueue::printFailureTellsWhy()
{
    QFETCH(QString, fault);
    QFETCH(bool, whileDrawn);
    QFETCH(QString, told);
    TestHome home;
    addManyCustomers(home, 20);
    services().printers = realPrinters();
    auto printer = std::make_shared<PausablePrinter>();
    installDocumentPrinter(printer);
    const QString queue = fault == "gone" ? QStringLiteral("tavgone") : kQueue;
    if (fault == "gone")
        QVERIFY2(m_server.addQueue(queue).isEmpty(), qPrintable(m_server.log()));
    const QList<QueuedJob> before = settledJobs();

    DataReport2 *w = CustomerReports::openCustomerList("CustList");
    QVERIFY(settled(w));
    auto *printers = child<QComboBox>(w, "printerBox");
    QVERIFY(printers->findText(queue) >= 0);
    printers->setCurrentIndex(printers->findText(queue));
    QSignalSpy printed(w, &ReportPreview::printed);

    const auto breakQueue = [&]() -> QString {
        if (fault == "gone")
            return m_server.admin("lpadmin", { "-x", queue });
        if (fault == "stopped")
            return m_server.admin("cupsdisable", { "-r", "卡纸", queue });
        if (fault == "refusing")
            return m_server.admin("cupsreject", { "-r", "盘点中", queue });
        m_server.stop();
        return QFile::exists(m_server.socket()) && !QFile::remove(m_server.socket()) ? "the socket stays" : "";
    };
    const auto mend = [&]() -> QString {
        if (fault == "stopped")
            return m_server.admin("cupsenable", { queue });
        if (fault == "refusing")
            return m_server.admin("cupsaccept", { queue });
        if (fault == "no server")
            return m_server.start();
        m_server.admin("lpadmin", { "-x", queue }); // gone already, unless the test stopped early
        return {};
    };
    auto mended = qScopeGuard([&] { mend(); });

    QString broken;
    if (whileDrawn)
        printer->onSheet = [&](int drawn) {
            if (drawn == 1)
                broken = breakQueue();
        };
    else
        broken = breakQueue();
    QVERIFY2(broken.isEmpty(), qPrintable(broken));
    QTest::mouseClick(child<QToolButton>(w, "printButton"), Qt::LeftButton);
    QVERIFY(settled(w));
    QVERIFY2(broken.isEmpty(), qPrintable(broken));
    QCOMPARE(home.prompts->asked.size(), 1);
    const PromptRequest said = home.prompts->asked.first();
    QCOMPARE(said.icon, PromptIcon::Warning);
    QVERIFY2(said.text == told || said.text.startsWith(told + "\n（CUPS："), qPrintable(said.text));
    QCOMPARE(printed.size(), 1);
    QCOMPARE(printed.first().first().toBool(), false);
    if (fault != "no server") // a server that was not there took nothing
        QCOMPARE(settledJobs().size(), before.size());

    // Mended, the window's next print arrives.
    mended.dismiss();
    const QString why = mend();
    QVERIFY2(why.isEmpty(), qPrintable(why));
    printer->onSheet = {};
    printers->setCurrentIndex(printers->findText(kQueue));
    home.prompts->clear();
    QTest::mouseClick(child<QToolButton>(w, "printButton"), Qt::LeftButton);
    QVERIFY(settled(w));
    QVERIFY2(home.prompts->asked.isEmpty(), qPrintable(home.prompts->texts().join('\n')));
    QCOMPARE(printed.last().first().toBool(), true);
    const QList<QueuedJob> after = settledJobs();
    QVERIFY(!after.isEmpty());
    QVERIFY2(after.last().state == IPP_JSTATE_COMPLETED, qPrintable(m_server.log()));
}

namespace
{
const char *const kHoldServer = "TAVDESK_TEST_HOLD_PRINT_SERVER";

// The processes whose command line names `folder` (a zombie has none: it has ended).
QList<pid_t> processesOf(const QString &folder)
{
    QList<pid_t> found;
    const QByteArray name = QFile::encodeName(folder);
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (number && pid != ::getpid() && cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(name))
            found.append(pid);
    }
    return found;
}

// The child of printServerEndsWithTheTest: a test process with its server up, which says
// where the server lives and waits to be killed.
int holdServer()
{
    PrintServer server;
    if (const QString why = server.start(); !why.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    std::printf("%s\n", QFile::encodeName(server.folder()).constData());
    std::fflush(stdout);
    for (;;)
        QThread::sleep(60);
}
}

// A test killed (a timeout, a crash, kill -9) takes its print server with it: a server left
// running would hold its folder and socket, and answer a later run that meets its name.
void TestPrintQueue::printServerEndsWithTheTest()
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kHoldServer, "1");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    QByteArray said;
    while (!said.contains('\n') && child.waitForReadyRead(30000))
        said += child.readAllStandardOutput();
    const QString folder = QFile::decodeName(said.trimmed());
    QVERIFY2(folder.startsWith(QDir::tempPath()), child.readAllStandardError().constData());
    const auto cleared = qScopeGuard([&] {
        for (const pid_t left : processesOf(folder))
            ::kill(left, SIGKILL); // what a failed check leaves
        QDir(folder).removeRecursively();
    });
    QVERIFY(!processesOf(folder).isEmpty()); // the child's server, running

    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished());
    QTRY_VERIFY_WITH_TIMEOUT(processesOf(folder).isEmpty(), 10000);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    if (qEnvironmentVariableIsSet(kHoldServer))
        return holdServer();
    TestPrintQueue test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_printqueue.moc"
