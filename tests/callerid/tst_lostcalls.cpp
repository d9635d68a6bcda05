// Calls whose row cannot be written at once (another PC holds the file): the call is
// shown, kept, written later with its own moment and recording, and the operator is told
// while it waits and at the end of the run if it never could be written.
#include "MainWindowSpy.h"
#include "NoticeLog.h"
#include "TestHome.h"

#include "callerid/CallIntake.h"
#include "core/AppState.h"
#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "ui/mainwindow/frmMain.h"

#include <QLabel>
#include <QSqlError>
#include <QTest>
#include <QTreeWidget>
#include <QUuid>

namespace
{
// Another PC's connection to the same file, holding its write lock until released.
class OtherPc
{
public:
    explicit OtherPc(const QString &path)
        : m_name("other-pc-" + QUuid::createUuid().toString(QUuid::Id128))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", m_name);
        db.setDatabaseName(path);
        db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY2(q.exec("begin immediate"), qPrintable(q.lastError().text()));
    }
    ~OtherPc()
    {
        release();
        QSqlDatabase::removeDatabase(m_name);
    }
    void release()
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen()) {
            QSqlQuery(db).exec("rollback");
            db.close();
        }
    }

private:
    QString m_name;
};

struct Waiting {
    QList<int> counts;
    QStringList reasons;
    Waiting()
    {
        QObject::connect(&notices(), &ChangeNotices::callLogWaiting, &notices(), [this](int n, const QString &why) {
            counts.append(n);
            reasons.append(why);
        });
    }
};
}

class TestLostCalls : public QObject
{
    Q_OBJECT
private slots:
    void callsWaitWhileTheFileIsHeldAndAreWrittenInOrder();
    void recordingOfAWaitingCallIsKept();
    void callsThatNeverGetWrittenAreNamedAtTheEnd();
};

void TestLostCalls::callsWaitWhileTheFileIsHeldAndAreWrittenInOrder()
{
    TestHome home;
    home.addCustomer("张三", { { "company_key", "K-ZS" }, { "company_mobil", "13812345678" } });
    MainWindowSpy main;
    QLabel *banner = main.window()->findChild<QLabel *>("CallLogWaiting");
    QVERIFY(banner);
    QVERIFY(banner->isHidden());
    NoticeLog log;
    Waiting waiting;
    CallIntake &intake = CallIntake::instance();

    auto other = std::make_unique<OtherPc>(Db::mainPath());
    const IntakeOutcome first = intake.take("13812345678");
    home.clock->moment = QDateTime(QDate(2026, 12, 14), QTime(12, 31, 5));
    const IntakeOutcome second = intake.take("02088886666");

    // Both calls are shown, none is written, and the operator sees why.
    QVERIFY(first.waiting && second.waiting);
    QVERIFY(!first.rowWritten && !second.rowWritten);
    QCOMPARE(first.match->name, QString("张三")); // reading still works
    QCOMPARE(log.of("callLogged").size(), 2);
    QCOMPARE(main.window()->RecTel->text(), QString("02088886666"));
    QCOMPARE(intake.waitingCalls(), 2);
    QCOMPARE(waiting.counts, QList<int>({ 1, 2 }));
    QVERIFY2(waiting.reasons.last().contains("另一台电脑"), qPrintable(waiting.reasons.last()));
    QVERIFY(!banner->isHidden());
    QVERIFY2(banner->text().contains("2 个来电") && banner->text().contains("另一台电脑"), qPrintable(banner->text()));

    // Still held: a retry changes nothing.
    intake.retryNow();
    QCOMPARE(intake.waitingCalls(), 2);

    // The other PC lets go: the retry writes both, in the order and at the moments they came.
    other.reset();
    intake.retryNow();
    QCOMPARE(intake.waitingCalls(), 0);
    QCOMPARE(home.count("Tv_Cidlist"), 2);
    QSqlQuery q(home.db());
    QVERIFY(q.exec("select DateTime, CallerID, UserNO, CidName from Tv_Cidlist order by ID"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("2026-12-14 12:30:00"));
    QCOMPARE(q.value(1).toString(), QString("13812345678"));
    QCOMPARE(q.value(2).toString(), QString("张三"));
    QCOMPARE(q.value(3).toString(), app().CurrentUserName);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("2026-12-14 12:31:05"));
    QCOMPARE(q.value(1).toString(), QString("02088886666"));
    QVERIFY(q.value(2).isNull());
    q.finish();
    // The lists of calls hear of the late rows; the banner goes.
    QCOMPARE(log.of("callChanged").size(), 2);
    QCOMPARE(waiting.counts.last(), 0);
    QVERIFY(banner->isHidden());
    QCOMPARE(main.window()->ListView3->topLevelItemCount(), 2);

    // The next call goes straight in.
    const IntakeOutcome third = intake.take("13900001111");
    QVERIFY(third.rowWritten && !third.waiting);
    QCOMPARE(home.count("Tv_Cidlist"), 3);
}

void TestLostCalls::recordingOfAWaitingCallIsKept()
{
    TestHome home;
    CallIntake &intake = CallIntake::instance();
    auto other = std::make_unique<OtherPc>(Db::mainPath());
    QVERIFY(intake.take("13812345678").waiting);
    QVERIFY(intake.nameWaitingRecording("13812345678", "261214123000-13812345678-0.wav"));
    QVERIFY(!intake.nameWaitingRecording("13900000000", "x.wav"));
    other.reset();
    // The next call writes the waiting one before itself.
    const IntakeOutcome next = intake.take("13900001111");
    QVERIFY(next.rowWritten);
    QCOMPARE(next.lateRows.size(), 1);
    QCOMPARE(home.value("select WavFile from Tv_Cidlist where ID=?", { next.lateRows.first() }).toString(),
        QString("261214123000-13812345678-0.wav"));
    QVERIFY(next.lateRows.first() < next.rowId);
}

void TestLostCalls::callsThatNeverGetWrittenAreNamedAtTheEnd()
{
    TestHome home;
    CallIntake &intake = CallIntake::instance();
    OtherPc other(Db::mainPath());
    QVERIFY(intake.take("13812345678").waiting);
    // The end of the run tries once more, waiting as a save waits; the call that still
    // cannot be written is named for the operator.
    QCOMPARE(intake.finish(), QStringList({ "2026-12-14 12:30:00 13812345678" }));
}

QTEST_MAIN(TestLostCalls)
#include "tst_lostcalls.moc"
