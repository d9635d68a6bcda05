#pragma once
// Every change notice sent while it lives, as "signal:argument" texts in order
// ("customerAdded:K1", "orderSaved:7", "callLogged:3", "reminderSettingsChanged").

#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <functional>

class TestHome;

class NoticeLog : public QObject
{
public:
    NoticeLog();
    ~NoticeLog() override;
    QStringList seen;
    // The notices of one kind ("orderSaved"), their arguments in order.
    QStringList of(const QString &kind) const;

    // As each notice arrives, reads `sql` (one value) through a connection of its own to
    // the main database and keeps the answer in `lookedAt`, one a notice: a change that
    // has not committed yet cannot be seen there.
    void lookAt(const QString &sql);
    QStringList lookedAt;
    // What that query gives now, through that connection.
    QString look() const;
    // That connection (open once lookAt ran): a test may hold the write lock on it.
    QSqlDatabase other() const;

private:
    QString m_connection;
    QString m_sql;
};

// One rule that writes, as a table of notice cases runs it in a fresh home.
struct RuleNoticeCase {
    const char *name;
    std::function<void(TestHome &home)> prepare; // the rows the rule needs (may be empty)
    // Runs the rule on this connection; true when it reports its change stored.
    std::function<bool(const QSqlDatabase &db)> run;
    // Runs it with input it refuses; empty when the rule refuses nothing.
    std::function<bool(const QSqlDatabase &db)> refused;
    // One value that the change alters.
    QString look;
    // The notices of the success, read once it is done (the new row's id, say).
    std::function<QStringList(TestHome &home)> expected;
};

// Runs a case three times: with refused input, while another connection holds the write
// lock, and for real. The first two report a failure, change nothing and send nothing;
// the last sends exactly the expected notices, each when the change is already visible
// from another connection (committed). Fails the running test otherwise.
void checkRuleNotices(const RuleNoticeCase &c);
