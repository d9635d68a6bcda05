/*
 * Turns change notices into texts and pairs them with what a second database connection sees at
 * that moment. The constructor hooks up the signals; lookAt sets the query and opens the
 * connection, and notices from then on come with a fresh read. checkRuleNotices uses this to tell
 * committed changes from uncommitted ones: it runs a rule with refused input if the case has any,
 * then locked out, then freely, comparing notices and the value read after each run.
 */
#include "NoticeLog.h"

#include "TestHome.h"

#include "core/ChangeNotices.h"
#include "core/Database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

NoticeLog::NoticeLog()
{
    ChangeNotices &n = notices();
    auto add = [this](const QString &notice) {
        // The look comes first, and only once a query is set. With a query in place before the
        // first notice, seen and lookedAt match entry for entry.
        if (!m_sql.isEmpty())
            lookedAt.append(look());
        seen.append(notice);
    };
    auto text = [add](const char *kind) {
        // Both values go into one arg call, so a %1 or %2 inside the argument is left as it
        // stands.
        return [add, kind](const auto &argument) { add(QStringLiteral("%1:%2").arg(QLatin1String(kind), argument)); };
    };
    auto number = [add](const char *kind) {
        return [add, kind](qint64 id) { add(QStringLiteral("%1:%2").arg(QLatin1String(kind)).arg(id)); };
    };
    // With this as context, the connections end with the log and no handler runs on a destroyed
    // one.
    connect(&n, &ChangeNotices::customerAdded, this, text("customerAdded"));
    connect(&n, &ChangeNotices::customerChanged, this, text("customerChanged"));
    connect(&n, &ChangeNotices::customerDeleted, this, text("customerDeleted"));
    connect(&n, &ChangeNotices::orderSaved, this, number("orderSaved"));
    connect(&n, &ChangeNotices::orderChanged, this, number("orderChanged"));
    connect(&n, &ChangeNotices::orderDeleted, this, number("orderDeleted"));
    connect(&n, &ChangeNotices::interactionAdded, this, number("interactionAdded"));
    connect(&n, &ChangeNotices::interactionChanged, this, number("interactionChanged"));
    connect(&n, &ChangeNotices::interactionDeleted, this, number("interactionDeleted"));
    connect(&n, &ChangeNotices::serviceAdded, this, number("serviceAdded"));
    connect(&n, &ChangeNotices::serviceChanged, this, number("serviceChanged"));
    connect(&n, &ChangeNotices::serviceDeleted, this, number("serviceDeleted"));
    connect(&n, &ChangeNotices::redemptionAdded, this, number("redemptionAdded"));
    connect(&n, &ChangeNotices::redemptionDeleted, this, number("redemptionDeleted"));
    connect(&n, &ChangeNotices::callLogged, this,
        [add](const LoggedCall &call) { add(QStringLiteral("callLogged:%1").arg(call.rowId)); });
    connect(&n, &ChangeNotices::callChanged, this, number("callChanged"));
    connect(&n, &ChangeNotices::callWritten, this,
        [add](const LoggedCall &call) { add(QStringLiteral("callWritten:%1").arg(call.rowId)); });
    connect(&n, &ChangeNotices::callDeleted, this, number("callDeleted"));
    connect(&n, &ChangeNotices::recordingFinished, this, number("recordingFinished"));
    connect(&n, &ChangeNotices::lookupListChanged, this, text("lookupListChanged"));
    connect(&n, &ChangeNotices::operatorRenamed, this,
        [add](const QString &from, const QString &to) { add(QStringLiteral("operatorRenamed:%1>%2").arg(from, to)); });
    connect(
        &n, &ChangeNotices::reminderSettingsChanged, this, [add] { add(QStringLiteral("reminderSettingsChanged")); });
}

NoticeLog::~NoticeLog()
{
    if (m_connection.isEmpty())
        return;
    // The false keeps a closed connection from being reopened just to close it.
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

QStringList NoticeLog::of(const QString &kind) const
{
    QStringList out;
    for (const QString &s : seen)
        if (s.startsWith(kind + QLatin1Char(':')))
            out.append(s.mid(kind.size() + 1));
    return out;
}

void NoticeLog::lookAt(const QString &sql)
{
    m_sql = sql;
    if (!m_connection.isEmpty())
        return;
    // The object's address keeps the connections of logs alive at the same time apart.
    m_connection = QStringLiteral("noticeLog-%1").arg(quintptr(this));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(Db::mainPath());
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(Db::kBusyMs));
    if (!db.open())
        qFatal("notice log: %s", qPrintable(db.lastError().text()));
}

QString NoticeLog::look() const
{
    // The query is local, so its read ends on return and does not linger into the rule's next
    // write. An error or an empty result comes back as text in parentheses.
    QSqlQuery q(other());
    if (!q.exec(m_sql) || !q.next())
        return QStringLiteral("(%1)").arg(q.lastError().text());
    return q.value(0).toString();
}

QSqlDatabase NoticeLog::other() const
{
    return QSqlDatabase::database(m_connection, false);
}

void checkRuleNotices(const RuleNoticeCase &c)
{
    TestHome home;
    if (c.prepare)
        c.prepare(home);
    // A wait of a few milliseconds: the locked run fails at once instead of after the
    // usual busy timeout.
    const QSqlDatabase db = Db::open(Db::mainPath(), Db::Wait::Brief);
    // Created after prepare, so notices about the setup rows are not counted.
    NoticeLog log;
    log.lookAt(c.look);
    const QString before = log.look();

    if (c.refused) {
        QVERIFY2(!c.refused(db), "a refused input is reported as stored");
        QCOMPARE(log.seen, QStringList());
        QCOMPARE(log.look(), before);
    }

    // Another PC holds the write lock: nothing can be stored.
    QSqlQuery lock(log.other());
    QVERIFY2(lock.exec(QStringLiteral("BEGIN IMMEDIATE")), qPrintable(lock.lastError().text()));
    // The result is kept and checked only after the rollback, so the lock is released before a
    // failed check can leave the function.
    const bool storedWhileLocked = c.run(db);
    QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
    QVERIFY2(!storedWhileLocked, "reported as stored while the database was locked");
    QCOMPARE(log.seen, QStringList());
    QCOMPARE(log.look(), before);

    QVERIFY2(c.run(db), "the rule did not store its change");
    const QString after = log.look();
    // The comparison of lookedAt below rests on this: if both values were equal, a read before the
    // commit would look like one after it.
    QVERIFY2(after != before, "the change is not to be seen");
    QCOMPARE(log.seen, c.expected(home));
    // Each notice came when the change was committed already.
    QCOMPARE(log.lookedAt, QStringList(log.seen.size(), after));
}
