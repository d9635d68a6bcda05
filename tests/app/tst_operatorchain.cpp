// An operator's chain of work with the program's real file dialogs, on an X display of its
// own under openbox (scripts/with-openbox.sh): a dialog opened and the tavio folder shown,
// then another process opens and closes the database (a backup, `sqlite3 tavio.tvd`, another
// PC). The program's locks hold throughout, so that process never takes the file for unused:
// the log and its index stay the same files, and everything saved afterwards is in the file,
// which SQLite finds whole. This test plays the program; the other process and the ring are
// real processes beside it.
#include "../customers/ImportFixture.h"
#include "TestHome.h"

#include "callerid/CallIntake.h"
#include "callerid/RingCommand.h"
#include "core/AppPaths.h"
#include "core/Database.h"
#include "core/ProgramExit.h"
#include "core/Seams.h"
#include "core/SingleInstance.h"
#include "core/WorkThreads.h"
#include "ui/core/RealServices.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"
#include "ui/customers/frmCustAdd.h"
#include "ui/customers/inpordat.h"
#include "ui/customers/inpordatnex.h"
#include "ui/mainwindow/ClickLabel.h"
#include "ui/mainwindow/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>

#include <sqlite3.h>
#include <sys/stat.h>

namespace
{
const char *const kRole = "TAVDESK_TEST_CHAIN_ROLE";
const char *const kFile = "TAVDESK_TEST_CHAIN_FILE";

// ---- The other processes ---------------------------------------------------------------

// `sqlite3 tavio.tvd 'select count(*) from company'`: opens, reads, closes.
int runVisitor(const QString &file)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 2;
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "select count(*) from company", -1, &stmt, nullptr);
    if (rc == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        QTextStream(stdout) << sqlite3_column_int(stmt, 0) << Qt::endl;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rc == SQLITE_OK ? 0 : 3;
}

// A fresh process's verdict on the file once the program has ended.
int runReader(const QString &file)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 2;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "pragma integrity_check", -1, &stmt, nullptr) == SQLITE_OK)
        while (sqlite3_step(stmt) == SQLITE_ROW)
            QTextStream(stdout) << reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)) << Qt::endl;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return 0;
}

// ---- The program's side ----------------------------------------------------------------

QString runChild(const char *role, const QString &file, const QString &runtime)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kRole), QString::fromLatin1(role));
    env.insert(QString::fromLatin1(kFile), file);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QString programPath()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../tavdesk"));
}

quint64 inodeOf(const QString &path)
{
    struct stat st {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

template <class T> T *child(QObject *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no %s", name);
    return c;
}

// The operator's part in a file dialog the program shows, run once it is up: the tavio
// folder opened by a double click in its list, every entry shown; then another process
// opens and closes the database while the dialog is up; then 取消. `visited` gets what that
// process printed.
void browseIntoTavioThenVisit(QString *visited, const QString &home, const QString &runtime)
{
    *visited = QStringLiteral("the dialog was not browsed");
    // Whatever happens here, the dialog goes, so that the click that opened it returns.
    const auto closeDialog = qScopeGuard([] {
        if (auto *open = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()))
            open->reject();
    });
    QPointer<QFileDialog> dialog;
    QTRY_VERIFY_WITH_TIMEOUT(
        (dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) != nullptr, 10000);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto *list = dialog->findChild<QListView *>(QStringLiteral("listView"));
    QVERIFY(list);
    auto *model = qobject_cast<QFileSystemModel *>(list->model());
    QVERIFY(model);
    dialog->setDirectory(home);
    const QModelIndex homeIndex = model->index(home);
    QModelIndex tavio;
    QTRY_VERIFY_WITH_TIMEOUT((tavio = model->index(AppPaths::dataFolder())).isValid() && list->rootIndex() == homeIndex
            && list->visualRect(tavio).isValid(),
        10000);
    list->scrollTo(tavio);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(tavio).center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(tavio).center());
    QTRY_COMPARE_WITH_TIMEOUT(
        QDir(dialog->directory()).canonicalPath(), QDir(AppPaths::dataFolder()).canonicalPath(), 10000);
    QTest::qWait(500); // every entry listed and asked of, as the operator looks
    *visited = runChild("visitor", AppPaths::localMainDatabase(), runtime);
}

}

class TestOperatorChain : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void exportDialogThenAnotherOpener();
    void importBrowsedCancelledThenQuit();

private:
    QTemporaryDir m_runtime;
};

void TestOperatorChain::initTestCase()
{
    if (qEnvironmentVariable("TAVDESK_WINDOW_MANAGER").isEmpty())
        QSKIP("runs on a display under a window manager (scripts/with-openbox.sh)");
    QVERIFY(QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
}

void TestOperatorChain::init()
{
    ProgramExit::setHandler({});
}

void TestOperatorChain::exportDialogThenAnotherOpener()
{
    if (!QFileInfo(programPath()).isExecutable())
        QSKIP(qPrintable("the program is not built: " + programPath()));
    TestHome home;
    services().fileDialogs = realFileDialogs();
    for (int i = 0; i < 20; ++i)
        home.addCustomer(QStringLiteral("客户%1").arg(i), { { "company_tel", QStringLiteral("0518-55%1").arg(i) } });
    // The program's socket, so that `tavdesk --ring` hands its call to this process.
    SingleInstance instance(SingleInstance::defaultName());
    QVERIFY(instance.claim());
    SingleInstance::setCurrent(&instance);
    RingCommand::installSimulatedBox(instance);
    auto *main = qobject_cast<frmMain *>(WindowOpeners::open(QStringLiteral("frmMain")));
    QVERIFY(main);
    QVERIFY(QTest::qWaitForWindowExposed(main));
    const QString file = AppPaths::localMainDatabase();
    const quint64 wal = inodeOf(file + QStringLiteral("-wal"));
    const quint64 shm = inodeOf(file + QStringLiteral("-shm"));
    QVERIFY(wal != 0 && shm != 0);

    // 标签打印 → 导出: the dialog on the home, into the tavio folder, another opener, 取消.
    const QSet<QWidget *> before = [] {
        const QWidgetList all = QApplication::topLevelWidgets();
        return QSet<QWidget *>(all.cbegin(), all.cend());
    }();
    emit child<ClickLabel>(main, "Label11")->clicked();
    QPointer<QWidget> preview;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (!before.contains(w) && w->isVisible() && w->objectName() == QLatin1String("DataReport1"))
                    preview = w;
            return !preview.isNull();
        }(),
        10000);
    auto *exportButton = child<QToolButton>(preview, "exportButton");
    QTRY_VERIFY_WITH_TIMEOUT(exportButton->isEnabled(), 10000);
    QString visited;
    QTimer::singleShot(0, [&] { browseIntoTavioThenVisit(&visited, home.path(), m_runtime.path()); });
    exportButton->click();
    QCOMPARE(visited, QString::number(home.count(QStringLiteral("company"))));
    preview->close();

    // The log and its index are the ones the program writes into.
    QCOMPARE(inodeOf(file + QStringLiteral("-wal")), wal);
    QCOMPARE(inodeOf(file + QStringLiteral("-shm")), shm);

    // A new customer saved, and a call rung from another process: both stored.
    auto *add = qobject_cast<frmCustAdd *>(WindowOpeners::open(QStringLiteral("frmCustAdd")));
    QVERIFY(add);
    child<QLineEdit>(add, "companyname")->setText(QStringLiteral("新客户"));
    child<QLineEdit>(add, "tel")->setText(QStringLiteral("0518-8888999"));
    child<QLineEdit>(add, "company_address")->setText(QStringLiteral("幸福路8号"));
    add->command1->click();
    QVERIFY2(
        home.count(QStringLiteral("company"), QStringLiteral("company_name = ?"), { QStringLiteral("新客户") }) == 1,
        qPrintable(home.prompts->texts().join(QLatin1Char('|'))));
    QCOMPARE(
        home.count(QStringLiteral("company"), QStringLiteral("company_name = ?"), { QStringLiteral("新客户") }), 1);
    QProcess ring;
    ring.start(programPath(), { QStringLiteral("--ring"), QStringLiteral("13911112222") });
    QTRY_VERIFY_WITH_TIMEOUT(ring.state() == QProcess::NotRunning, 20000);
    QCOMPARE(ring.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(
        home.count(QStringLiteral("Tv_Cidlist"), QStringLiteral("CallerID = ?"), { QStringLiteral("13911112222") }), 1,
        10000);
    QCOMPARE(inodeOf(file + QStringLiteral("-wal")), wal);
    QCOMPARE(inodeOf(file + QStringLiteral("-shm")), shm);
    for (const PromptRequest &asked : std::as_const(home.prompts->asked))
        QVERIFY2(asked.icon != PromptIcon::Critical, qPrintable(asked.text));

    // The program ends as it does at 退出系统; SQLite finds the file whole, all of it there.
    WorkThreads::endAll();
    QVERIFY(CallIntake::instance().finish().isEmpty());
    Db::checkpointAndCloseAll();
    SingleInstance::setCurrent(nullptr);
    QCOMPARE(runChild("reader", file, m_runtime.path()), QStringLiteral("ok"));
    QSqlQuery q(Db::main());
    QVERIFY(q.exec(QStringLiteral("select count(*) from company where company_name = '新客户'")) && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
}

void TestOperatorChain::importBrowsedCancelledThenQuit()
{
    TestHome home;
    services().fileDialogs = realFileDialogs();
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("old.mdb"));
    ImportFixture::makeOwnFormatSource(dir.path(), source);
    QList<QPair<QString, QVariantList>> more { { QStringLiteral("begin"), {} } };
    for (int i = 0; i < 10000; ++i)
        more.append({ QStringLiteral("insert into company(company_key, company_name, company_tel) values(?, ?, ?)"),
            { QStringLiteral("M-%1").arg(i), QStringLiteral("客户%1").arg(i), QStringLiteral("0518-6%1").arg(i) } });
    more.append({ QStringLiteral("commit"), {} });
    ImportFixture::runOn(source, more);
    // Each customer written costs a little more in this home alone, so that the run is
    // still writing them when it hears its first progress.
    home.exec(QStringLiteral("create table slow_down(x integer)"));
    home.exec(QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < 1000) "
                             "insert into slow_down select x from c"));
    home.exec(QStringLiteral("create trigger slow_customers before insert on company begin "
                             "select count(*) from slow_down a, slow_down b where a.x <= 20; end"));
    auto *main = qobject_cast<frmMain *>(WindowOpeners::open(QStringLiteral("frmMain")));
    QVERIFY(main && QTest::qWaitForWindowExposed(main));
    const QString file = AppPaths::localMainDatabase();
    const quint64 wal = inodeOf(file + QStringLiteral("-wal"));
    const int customers = home.count(QStringLiteral("company"));

    // 导入数据 → 浏览: into the tavio folder, another opener, 取消; then the source typed.
    auto *step1 = qobject_cast<inpordat *>(WindowOpeners::open(QStringLiteral("inpordat")));
    QVERIFY(step1);
    QString visited;
    QTimer::singleShot(0, [&] { browseIntoTavioThenVisit(&visited, home.path(), m_runtime.path()); });
    child<QPushButton>(step1, "Command1")->click();
    QCOMPARE(visited, QString::number(customers));
    child<QLineEdit>(step1, "Text1")->setText(source);
    child<QPushButton>(step1, "command2")->click();
    QPointer<inpordatnex> step2 = WindowRegistry::instance().find<inpordatnex>();
    QVERIFY(step2);

    // 数据库对导 (the source is a shop file of our own), 开始导入, cancelled at its first
    // progress, while it writes the customers.
    child<QCheckBox>(step2, "Check2")->click();
    auto *bar = child<QProgressBar>(step2, "ProgressBar1");
    auto *cancel = child<QPushButton>(step2, "command3");
    qint64 cancelledAt = -1;
    QObject::connect(bar, &QProgressBar::valueChanged, cancel, [&](int value) {
        if (cancelledAt < 0 && value > 0) {
            cancelledAt = value;
            cancel->click();
        }
    });
    child<QPushButton>(step2, "command1")->click();
    QTRY_VERIFY_WITH_TIMEOUT(step2.isNull() || !step2->running(), 60000);

    QVERIFY2(cancelledAt > 0, qPrintable(home.prompts->texts().join(QLatin1Char('|'))));
    QCOMPARE(home.prompts->lastText(), QStringLiteral("导入已取消，没有导入任何数据。"));
    QCOMPARE(inodeOf(file + QStringLiteral("-wal")), wal);

    // 退出系统, and what the program does at its end.
    bool ended = false;
    ProgramExit::setHandler([&ended] { ended = true; });
    child<QAction>(main, "nududsfsadfasdf")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(ended, 10000);
    QVERIFY(CallIntake::instance().finish().isEmpty());
    Db::checkpointAndCloseAll();
    for (const QString &text : home.prompts->texts())
        QVERIFY2(!text.contains(QStringLiteral("数据库文件已损坏")) && !text.contains(QStringLiteral("disk I/O")),
            qPrintable(text));
    QCOMPARE(runChild("reader", file, m_runtime.path()), QStringLiteral("ok"));
    QCOMPARE(home.count(QStringLiteral("company")), customers);
}

int main(int argc, char **argv)
{
    const QString role = qEnvironmentVariable(kRole);
    if (!role.isEmpty()) {
        QCoreApplication a(argc, argv);
        const QString file = qEnvironmentVariable(kFile);
        if (role == QLatin1String("visitor"))
            return runVisitor(file);
        if (role == QLatin1String("reader"))
            return runReader(file);
        return 1;
    }
    QApplication a(argc, argv);
    TestOperatorChain test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_operatorchain.moc"
