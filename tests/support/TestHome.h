#pragma once
// A fresh home in a temporary folder: new database files with their seed rows, the
// program-wide values reset, every seam replaced by a double, and nothing left of an
// earlier test (its windows, the receivers of change notices, its connections). One per
// test. A test of windows (linked with the window support) also gets the desktop look
// and the program's windows registered under their names.

#include "TestDoubles.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariantList>
#include <memory>

class TestHome
{
public:
    struct Options {
        bool mobilDatabase = false; // copy the number-to-place file (30 MB) only when a test needs it
        bool login = true; // log in as `system` with every right
    };
    TestHome();
    explicit TestHome(const Options &options);
    ~TestHome();

    QString path() const { return m_dir.path(); }
    QString file(const QString &relative) const; // a path under the home
    QSqlDatabase db() const; // the main database
    QSqlDatabase smsDb() const;

    // Runs one statement with bound values; fails the test on error. Gives the new row id for inserts.
    qint64 exec(const QString &sql, const QVariantList &values = {}) const;
    QVariant value(const QString &sql, const QVariantList &values = {}) const; // first column of first row
    int count(const QString &table, const QString &where = {}, const QVariantList &values = {}) const;

    // Short ways to add rows; each gives the new row id.
    qint64 addCustomer(const QString &name, const QVariantMap &columns = {}) const;
    qint64 addCall(const QDateTime &when, const QString &number, const QVariantMap &columns = {}) const;
    qint64 addProduct(const QString &name, double price, const QVariantMap &columns = {}) const;
    qint64 addUser(const QString &name, const QString &password, const QVariantMap &columns = {}) const;
    qint64 insert(const QString &table, const QVariantMap &columns) const;

    // Logs in as this operator: sets CurrentUserName and UserRights as the login does.
    void loginAs(const QString &userName, const QString &rights) const;
    static QString allRights();

    std::shared_ptr<RecordingPrompts> prompts = std::make_shared<RecordingPrompts>();
    std::shared_ptr<ScriptedFileDialogs> fileDialogs = std::make_shared<ScriptedFileDialogs>();
    std::shared_ptr<RecordingPrinters> printers = std::make_shared<RecordingPrinters>();
    std::shared_ptr<MemoryClipboard> clipboard = std::make_shared<MemoryClipboard>();
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>();
    std::shared_ptr<ScriptedRandom> random = std::make_shared<ScriptedRandom>();
    std::shared_ptr<::RecordingPlayer> player;
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
    std::shared_ptr<MemorySettings> settings = std::make_shared<MemorySettings>();

    // What the window support adds to every home (nothing in a test of rules).
    struct WindowHooks {
        void (*desktop)() = nullptr; // the program's locale, translations and fonts
        void (*closeWindows)() = nullptr; // an earlier test's windows go
        void (*registerWindows)() = nullptr; // the program's windows, and no other
    };
    static WindowHooks &windowHooks();

private:
    QTemporaryDir m_dir;
};

// The folder of the shared sample files (read in place, never copied).
QString fixturePath(const QString &name);
// Why the sample file cannot be read ("" when it is there).
QString missingFixture(const QString &name);

// Skips the test when a shared sample file is not at hand (a clone without the samples).
#define SKIP_WITHOUT_FIXTURE(name)                                                                                     \
    do {                                                                                                               \
        const QString why_ = missingFixture(QStringLiteral(name));                                                     \
        if (!why_.isEmpty())                                                                                           \
            QSKIP(qPrintable(why_));                                                                                   \
    } while (false)
