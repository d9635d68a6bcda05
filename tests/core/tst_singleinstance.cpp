// One running copy per user, and the one-line messages that reach it over its socket.
#include "core/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <atomic>
#include <chrono>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void firstHoldsLaterFinds();
    void leftoverSocketFileIsTakenOver();
    void messagesReachTheRunningCopy();
    void nameIsPerUser();
    void socketFolderIsTheUsersOwn_data();
    void socketFolderIsTheUsersOwn();
    void answersComeBackToTheAsker();
    void heardWhileThisThreadIsBusy();
    void quietAndSurplusConnectionsAreNotKept();
    void overlongLineIsCutOff();
};

static QString freshName()
{
    return QDir(QDir::tempPath()).filePath("tavdesk-test-" + QUuid::createUuid().toString(QUuid::Id128));
}

void TestSingleInstance::firstHoldsLaterFinds()
{
    const QString name = freshName();
    {
        SingleInstance first(name);
        QVERIFY(!first.anotherCopyRunning());
        QVERIFY(first.claim());
        QVERIFY(first.mayRunMainWindow());

        SingleInstance second(name);
        QVERIFY(second.anotherCopyRunning());
        QVERIFY(!second.claim());
        QVERIFY(!second.mayRunMainWindow());
        QVERIFY(first.holdsSocket());
    }
    // Once the running copy has ended, a later one goes on and holds the socket itself.
    SingleInstance later(name);
    QVERIFY(later.mayRunMainWindow());
    QVERIFY(later.holdsSocket());
}

void TestSingleInstance::leftoverSocketFileIsTakenOver()
{
    const QString name = freshName();
    {
        QFile stale(name);
        QVERIFY(stale.open(QIODevice::WriteOnly));
    }
    SingleInstance copy(name);
    QVERIFY(!copy.anotherCopyRunning());
    QVERIFY(copy.mayRunMainWindow());
    QVERIFY(copy.holdsSocket());
}

void TestSingleInstance::messagesReachTheRunningCopy()
{
    const QString name = freshName();
    SingleInstance running(name);
    QVERIFY(running.claim());
    // Heard on the socket's thread, told to this one.
    QStringList got;
    connect(&running, &SingleInstance::messageReceived, this, [&](const QString &line) { got.append(line); });
    QVERIFY(SingleInstance::send(name, "ring 13812345678"));
    QVERIFY(SingleInstance::send(name, "ring 02012345678 1"));
    QTRY_COMPARE(got, QStringList({ "ring 13812345678", "ring 02012345678 1" }));
    QVERIFY(!SingleInstance::send(freshName(), "ring 1", 200));
}

void TestSingleInstance::nameIsPerUser()
{
    QString error;
    const QString name = SingleInstance::defaultName(&error);
    QVERIFY2(!name.isEmpty(), qPrintable(error));
    QVERIFY(QFileInfo(name).fileName().startsWith("tavdesk-"));
    QVERIFY(QFileInfo(name).fileName().size() > QString("tavdesk-").size());
}

void TestSingleInstance::socketFolderIsTheUsersOwn_data()
{
    QTest::addColumn<QString>("runtime"); // "private", "open" (0777), "none"
    QTest::addColumn<QString>("leftover"); // what lies at the folder's place in the temporary folder
    QTest::addColumn<QString>("expected"); // "runtime", "own", "refused"
    QTest::newRow("the user's runtime folder") << "private"
                                               << "none"
                                               << "runtime";
    QTest::newRow("no runtime folder: one of its own") << "none"
                                                       << "none"
                                                       << "own";
    QTest::newRow("runtime folder others may enter") << "open"
                                                     << "none"
                                                     << "own";
    QTest::newRow("its own folder from an earlier run") << "none"
                                                        << "private"
                                                        << "own";
    QTest::newRow("a folder anyone may write") << "none"
                                               << "open"
                                               << "refused";
    QTest::newRow("a link to a private folder") << "none"
                                                << "link"
                                                << "refused";
    QTest::newRow("a file") << "none"
                            << "file"
                            << "refused";
    QTest::newRow("another user's folder") << "none"
                                           << "other user"
                                           << "refused";
}

void TestSingleInstance::socketFolderIsTheUsersOwn()
{
    QFETCH(QString, runtime);
    QFETCH(QString, leftover);
    QFETCH(QString, expected);
    QTemporaryDir root;
    const QString runtimeDir = root.filePath("run");
    const QString tempDir = root.filePath("tmp");
    QVERIFY(QDir().mkpath(tempDir));
    ::chmod(QFile::encodeName(tempDir).constData(), 01777);
    if (runtime != "none") {
        QVERIFY(QDir().mkpath(runtimeDir));
        ::chmod(QFile::encodeName(runtimeDir).constData(), runtime == "private" ? 0700 : 0777);
    }
    const QString own = QDir(tempDir).filePath(QStringLiteral("tavdesk-%1").arg(::geteuid()));
    const QByteArray ownPath = QFile::encodeName(own);
    if (leftover == "private" || leftover == "open" || leftover == "other user") {
        QVERIFY(QDir().mkpath(own));
        ::chmod(ownPath.constData(), leftover == "open" ? 0777 : 0700);
        if (leftover == "other user") {
            if (::geteuid() != 0)
                QSKIP("only the superuser can give a folder to another user");
            QCOMPARE(::chown(ownPath.constData(), 65534, 65534), 0);
        }
    } else if (leftover == "link") {
        const QString target = root.filePath("elsewhere");
        QVERIFY(QDir().mkpath(target));
        ::chmod(QFile::encodeName(target).constData(), 0700);
        QVERIFY(QFile::link(target, own));
    } else if (leftover == "file") {
        QFile f(own);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    QString error;
    const QString folder = SingleInstance::privateFolder(runtime == "none" ? QString() : runtimeDir, tempDir, &error);
    if (expected == "refused") {
        QCOMPARE(folder, QString());
        QVERIFY2(error.contains(own) && error.contains("不能启动"), qPrintable(error));
        return;
    }
    QCOMPARE(folder, expected == "runtime" ? runtimeDir : own);
    struct stat st {
    };
    QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    QVERIFY(S_ISDIR(st.st_mode));
    QCOMPARE(st.st_uid, ::geteuid());
    QCOMPARE(int(st.st_mode & 0777), 0700);
}

void TestSingleInstance::answersComeBackToTheAsker()
{
    const QString name = freshName();
    SingleInstance running(name);
    QVERIFY(running.claim());
    running.setResponder(
        [](const QString &line) { return line == "ring 1 0" ? QString("taken") : QString("refused 不对"); });
    // The asker waits for its answer while the running copy serves it.
    auto askFromAnotherThread = [&](const QString &line) {
        std::optional<QString> got;
        std::atomic<bool> done { false };
        std::thread t([&] {
            got = SingleInstance::ask(name, line, 3000);
            done = true;
        });
        const bool finished = QTest::qWaitFor([&] { return done.load(); }, 5000);
        t.join();
        return finished ? got : std::nullopt;
    };
    QCOMPARE(askFromAnotherThread("ring 1 0"), std::optional<QString>("taken"));
    QCOMPARE(askFromAnotherThread("ring 2 0"), std::optional<QString>("refused 不对"));
    QCOMPARE(SingleInstance::ask(freshName(), "ring 1 0", 200), std::nullopt);
}

void TestSingleInstance::heardWhileThisThreadIsBusy()
{
    const QString name = freshName();
    SingleInstance running(name);
    QVERIFY(running.claim());
    // Answered on the socket's thread at once, or by this thread later: a reply given here
    // goes out on the socket's thread.
    running.setDeferredResponder([](const QString &line, SingleInstance::Reply reply) {
        if (line == "now")
            reply("at once");
        else
            QMetaObject::invokeMethod(
                qApp, [reply] { reply("once free"); }, Qt::QueuedConnection);
    });
    std::optional<QString> now, later;
    std::atomic<qint64> nowMs { -1 };
    std::atomic<bool> answeredNow { false }, done { false };
    std::thread asker([&] {
        QElapsedTimer took;
        took.start();
        now = SingleInstance::ask(name, "now", 1000);
        nowMs = took.elapsed();
        answeredNow = true;
        later = SingleInstance::ask(name, "later", 5000);
        done = true;
    });
    // This thread serves nothing meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    QVERIFY(answeredNow);
    QCOMPARE(now, std::optional<QString>("at once"));
    QVERIFY2(nowMs < 1000, qPrintable(QString::number(nowMs)));
    QVERIFY(QTest::qWaitFor([&] { return done.load(); }, 5000));
    asker.join();
    QCOMPARE(later, std::optional<QString>("once free"));
}

void TestSingleInstance::quietAndSurplusConnectionsAreNotKept()
{
    const QString name = freshName();
    SingleInstance running(name);
    QVERIFY(running.claim());
    running.setLimits(8, 300);
    std::atomic<int> answered { 0 };
    running.setResponder([&](const QString &) {
        ++answered;
        return QString("taken");
    });
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < 100; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(name);
        QCoreApplication::processEvents();
    }
    QTest::qWait(100);
    QVERIFY2(running.openConnections() <= 8, qPrintable(QString::number(running.openConnections())));
    // Those past the limit were turned away at once.
    const auto dropped = std::count_if(idle.begin(), idle.end(),
        [](const std::unique_ptr<QLocalSocket> &s) { return s->state() == QLocalSocket::UnconnectedState; });
    QVERIFY2(dropped >= 92, qPrintable(QString::number(dropped)));
    // Callers that say nothing are let go.
    QTRY_COMPARE_WITH_TIMEOUT(running.openConnections(), 0, 3000);
    idle.clear();
    // And a caller with something to say is served again.
    std::optional<QString> got;
    std::atomic<bool> done { false };
    std::thread t([&] {
        got = SingleInstance::ask(name, "ring 1 0", 3000);
        done = true;
    });
    QVERIFY(QTest::qWaitFor([&] { return done.load(); }, 5000));
    t.join();
    QCOMPARE(got, std::optional<QString>("taken"));
    QCOMPARE(int(answered), 1);
}

void TestSingleInstance::overlongLineIsCutOff()
{
    const QString name = freshName();
    SingleInstance running(name);
    QVERIFY(running.claim());
    QStringList got;
    connect(&running, &SingleInstance::messageReceived, this, [&](const QString &line) { got.append(line); });
    QLocalSocket flood;
    flood.connectToServer(name);
    QVERIFY(flood.waitForConnected(1000));
    // Megabytes with no end of line: the running copy never holds them, it hangs up.
    const QByteArray chunk(64 * 1024, 'x');
    for (int i = 0; i < 64 && flood.state() == QLocalSocket::ConnectedState; ++i) {
        flood.write(chunk);
        QCoreApplication::processEvents();
    }
    QTRY_COMPARE_WITH_TIMEOUT(flood.state(), QLocalSocket::UnconnectedState, 3000);
    QTRY_COMPARE(running.openConnections(), 0);
    QVERIFY(got.isEmpty());
    // A line of the allowed length still arrives.
    const QString longest(SingleInstance::kMaxLineBytes - 1, QLatin1Char('y'));
    QVERIFY(SingleInstance::send(name, longest));
    QTRY_COMPARE(got, QStringList { longest });
}

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
