/*
 * Builds a home in a temporary folder and points the program's global state at it, then offers
 * short SQL helpers on its main database. The constructor first clears what came before, then
 * makes the files, puts the doubles in services() and sets the session values; the destructor
 * clears again. The row helpers all go through insert() to exec(), which ends the test program
 * with the SQL text on an error. Since services(), app() and the connections are program-wide, two
 * homes cannot be used at the same time.
 */
#include "TestHome.h"

#include "callerid/CallIntake.h"
#include "core/AppState.h"
#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "core/HomeSetup.h"
#include "core/IntegrityWatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSqlError>
#include <QSqlRecord>
#include <QTest>

TestHome::TestHome()
    : TestHome(Options {})
{
}

namespace
{
// What one test leaves behind never reaches the next: its windows, the receivers of the
// change notices, the connections and the program-wide values go.
void clearGlobals()
{
    // The background check of the last home's files ends before they go.
    IntegrityWatch::instance().stop();
    if (TestHome::windowHooks().closeWindows)
        TestHome::windowHooks().closeWindows();
    // Events still queued by the closed windows run here, while the connections and the session
    // are still in place.
    QCoreApplication::processEvents();
    notices().disconnect();
    CallIntake::instance().reset();
    Db::closeAll();
    app().resetSession();
}
}

TestHome::TestHome(const Options &options)
{
    // As the program at its start: SQLite's sleeps for a lock are the program's.
    static const bool configured = [] {
        // Runs for the first home of the process only, and before this constructor opens any
        // connection.
        Db::configureLibrary();
        return true;
    }();
    Q_UNUSED(configured);
    if (windowHooks().desktop)
        windowHooks().desktop();
    auto rec = std::make_shared<RecordingPlayerDouble>();
    player = rec;
    // Must come before the services, the connection string and the login below, which set up the
    // state anew after this reset.
    clearGlobals();
    if (windowHooks().registerWindows)
        windowHooks().registerWindows();
    const Status s = HomeSetup::ensureHome(m_dir.path(), { options.mobilDatabase });
    if (!s)
        qFatal("test home: %s", qPrintable(s.error()));
    Services &sv = services();
    // The program gets the very objects the test holds, so an answer queued on the home's prompts
    // reaches the program, and what the program asks shows up in the test.
    sv.prompts = prompts;
    sv.fileDialogs = fileDialogs;
    sv.printers = printers;
    sv.clipboard = clipboard;
    sv.clock = clock;
    sv.random = random;
    sv.player = player;
    sv.launcher = launcher;
    sv.settings = settings;
    // For a home in /tmp/h the text ends in "Data source =/tmp/h/tavio/tavio.tvd;Jet
    // OLEDB:Database", with the path between the equals sign and the next semicolon.
    app().ConnectionString
        = QStringLiteral("provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data source =")
        + QDir(m_dir.path()).filePath(QStringLiteral("tavio/tavio.tvd")) + QStringLiteral(";Jet OLEDB:Database");
    app().RecordingFolder = QDir(m_dir.path()).filePath(QStringLiteral("WavFile"));
    if (options.login)
        loginAs(QStringLiteral("system"), allRights());
}

TestHome::WindowHooks &TestHome::windowHooks()
{
    // Made at the first call and shared by every home, so the window support can fill it in before
    // any home exists, whatever the order of static initialisation.
    static WindowHooks hooks;
    return hooks;
}

// The body runs before the members are destroyed, so the connections are closed by the time m_dir
// deletes the folder with their files.
TestHome::~TestHome()
{
    // Windows of this test go before its database does.
    clearGlobals();
}

QString TestHome::file(const QString &relative) const
{
    return QDir(m_dir.path()).filePath(relative);
}
QSqlDatabase TestHome::db() const
{
    return Db::main();
}
QSqlDatabase TestHome::smsDb() const
{
    return Db::sms();
}

qint64 TestHome::exec(const QString &sql, const QVariantList &values) const
{
    QSqlQuery q(db());
    if (!q.prepare(sql))
        qFatal("prepare failed: %s [%s]", qPrintable(q.lastError().text()), qPrintable(sql));
    // Values are bound by position: the first goes to the first "?" in the statement.
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        qFatal("exec failed: %s [%s]", qPrintable(q.lastError().text()), qPrintable(sql));
    // Only after an insert does this number say anything about the statement just run.
    return q.lastInsertId().toLongLong();
}

QVariant TestHome::value(const QString &sql, const QVariantList &values) const
{
    QSqlQuery q(db());
    if (!q.prepare(sql))
        qFatal("prepare failed: %s [%s]", qPrintable(q.lastError().text()), qPrintable(sql));
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        qFatal("exec failed: %s [%s]", qPrintable(q.lastError().text()), qPrintable(sql));
    // No row gives an invalid QVariant, which toInt() and toString() turn into 0 and "". A test
    // that must tell a missing row from a NULL in the column has to check isValid().
    return q.next() ? q.value(0) : QVariant();
}

int TestHome::count(const QString &table, const QString &where, const QVariantList &values) const
{
    // Only the values are bound; table and condition go into the SQL as they stand. Table
    // "company" with the condition "id > ?" becomes "select count(*) from company where id > ?".
    return value(
        QStringLiteral("select count(*) from %1%2").arg(table, where.isEmpty() ? QString() : " where " + where), values)
        .toInt();
}

qint64 TestHome::insert(const QString &table, const QVariantMap &columns) const
{
    QStringList names, marks;
    QVariantList values;
    // One walk fills all three lists, so each "?" lines up with its column. The map is sorted by
    // key: price 2 and product "A" give "(price,product) values(?,?)". An empty map makes SQL that
    // SQLite rejects, which ends the test program.
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        names.append(it.key());
        marks.append(QStringLiteral("?"));
        values.append(it.value());
    }
    return exec(QStringLiteral("insert into %1(%2) values(%3)").arg(table, names.join(','), marks.join(',')), values);
}

qint64 TestHome::addCustomer(const QString &name, const QVariantMap &columns) const
{
    // Works on a copy. The name argument replaces a company_name given in the columns, while a
    // company_key or KH_CZZ given there is kept.
    QVariantMap c = columns;
    c.insert(QStringLiteral("company_name"), name);
    // The key follows the highest id: K8 when that is 7, and K1 in an empty table, where coalesce
    // turns the NULL of max() into 0.
    if (!c.contains(QStringLiteral("company_key")))
        c.insert(QStringLiteral("company_key"),
            QStringLiteral("K%1").arg(value(QStringLiteral("select coalesce(max(id),0)+1 from company")).toLongLong()));
    // A home made without a login has no current user, hence the fixed name.
    if (!c.contains(QStringLiteral("KH_CZZ")))
        c.insert(QStringLiteral("KH_CZZ"),
            app().CurrentUserName.isEmpty() ? QStringLiteral("system") : app().CurrentUserName);
    return insert(QStringLiteral("company"), c);
}

qint64 TestHome::addCall(const QDateTime &when, const QString &number, const QVariantMap &columns) const
{
    QVariantMap c = columns;
    // Milliseconds are dropped. Text in this form sorts in order of time.
    c.insert(QStringLiteral("DateTime"), when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    c.insert(QStringLiteral("CallerID"), number);
    return insert(QStringLiteral("Tv_Cidlist"), c);
}

qint64 TestHome::addProduct(const QString &name, double price, const QVariantMap &columns) const
{
    QVariantMap c = columns;
    c.insert(QStringLiteral("product"), name);
    c.insert(QStringLiteral("price"), price);
    return insert(QStringLiteral("product"), c);
}

qint64 TestHome::addUser(const QString &name, const QString &password, const QVariantMap &columns) const
{
    QVariantMap c = columns;
    c.insert(QStringLiteral("user_name"), name);
    c.insert(QStringLiteral("user_pwd"), password);
    return insert(QStringLiteral("sys_user"), c);
}

void TestHome::loginAs(const QString &userName, const QString &rights) const
{
    app().CurrentUserName = userName;
    app().UserRights = rights;
}

QString TestHome::allRights()
{
    return QStringLiteral("per=1;Uright=1;e_cust=1;e_conn=1;e_acti=1;e_chan=1;e_sals=1;e_serv=1;d_cust=1;d_conn=1;"
                          "d_acti=1;d_chan=1;d_sals=1;d_serv=1;b_rept=1;b_work=1;");
}

QString fixturePath(const QString &name)
{
    // The environment variable wins when it is set and not empty; otherwise the path starts from
    // the source folder, and cleanPath() folds the ".." away.
    QString dir = qEnvironmentVariable("TAVDESK_FIXTURES");
    if (dir.isEmpty())
        dir = QDir(QStringLiteral(TAVDESK_SOURCE_DIR)).filePath(QStringLiteral("../shared/fixtures"));
    return QDir::cleanPath(QDir(dir).filePath(name));
}

QString missingFixture(const QString &name)
{
    const QString path = fixturePath(name);
    if (QFileInfo::exists(path))
        return {};
    return QStringLiteral("sample file %1 not found (the shared samples go in ../shared/fixtures beside the "
                          "checkout, or TAVDESK_FIXTURES names their folder)")
        .arg(path);
}
