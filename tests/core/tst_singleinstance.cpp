// One running copy per user, and the one-line messages that reach it over its socket.
#include "core/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QUuid>

class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void firstHoldsLaterFinds();
    void leftoverSocketFileIsTakenOver();
    void messagesReachTheRunningCopy();
    void nameIsPerUser();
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
    QStringList got;
    running.setMessageHandler([&](const QString &line) { got.append(line); });
    QVERIFY(SingleInstance::send(name, "ring 13812345678"));
    QVERIFY(SingleInstance::send(name, "ring 02012345678 1"));
    QTRY_COMPARE(got, QStringList({ "ring 13812345678", "ring 02012345678 1" }));
    QVERIFY(!SingleInstance::send(freshName(), "ring 1", 200));
}

void TestSingleInstance::nameIsPerUser()
{
    const QString name = SingleInstance::defaultName();
    QVERIFY(QFileInfo(name).fileName().startsWith("tavdesk-"));
    QVERIFY(QFileInfo(name).fileName().size() > QString("tavdesk-").size());
}

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
