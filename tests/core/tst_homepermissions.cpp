// The home holds customers' names, telephones, addresses and the mail password: whatever
// the user's file mask, its folders are the owner's alone (0700) and its files 0600, a
// home made earlier is tightened at start, and a folder other users share is left alone.
#include "TestHome.h"

#include "callerid/SimulatedTelephoneBox.h"
#include "core/AppPaths.h"
#include "core/Database.h"
#include "core/HomeSetup.h"
#include "core/Seams.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace
{
int modeOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// The file mask of a typical desktop session while a test runs.
class Umask
{
public:
    explicit Umask(mode_t mask)
        : m_old(::umask(mask))
    {
    }
    ~Umask() { ::umask(m_old); }

private:
    mode_t m_old;
};
}

class TestHomePermissions : public QObject
{
    Q_OBJECT
private slots:
    void homeIsPrivate_data();
    void homeIsPrivate();
    void sharedFolderIsLeftAlone();
};

void TestHomePermissions::homeIsPrivate_data()
{
    QTest::addColumn<bool>("existing"); // made earlier with the open modes of an old version
    QTest::newRow("new home") << false;
    QTest::newRow("existing home tightened") << true;
}

void TestHomePermissions::homeIsPrivate()
{
    QFETCH(bool, existing);
    Umask mask(022);
    TestHome test; // only for its seams; the home under test is made here
    QTemporaryDir parent;
    const QString home = QDir(parent.path()).filePath("tavdesk");
    if (existing) {
        QVERIFY(HomeSetup::ensureHome(home, { false }));
        Db::closeAll();
        for (const QString &folder : { home, home + "/tavio", home + "/WavFile" })
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        for (const QString &file : { home + "/tavio/tavio.tvd", home + "/tavio/SMS.mdb", home + "/tavdesk.ini" })
            QVERIFY(::chmod(QFile::encodeName(file).constData(), 0644) == 0);
    }
    QVERIFY(HomeSetup::ensureHome(home, { false }));
    // The program writes its settings and opens its database as it does at every start.
    installSetting("DatabasePassword", "Marble7364");
    Db::open(AppPaths::localMainDatabase());
    Db::exec(Db::open(AppPaths::localMainDatabase()), "update DriveInfo set kh_name = '店'");
    // And the telephone box records a call.
    SimulatedTelephoneBox box(1, 0);
    box.GX_InitializeSystem();
    const QString recording = home + "/WavFile/261214093000-13812345678-0.wav";
    QCOMPARE(box.GX_StartRecordWaveFile(0, recording, 0, -1, 0), qint16(0));
    box.GX_StopRecordVoice(0);

    const QList<QPair<QString, int>> expected {
        { home, 0700 },
        { home + "/tavio", 0700 },
        { home + "/WavFile", 0700 },
        { home + "/tavio/tavio.tvd", 0600 },
        { home + "/tavio/tavio.tvd-wal", 0600 },
        { home + "/tavio/tavio.tvd-shm", 0600 },
        { home + "/tavio/SMS.mdb", 0600 },
        { home + "/tavdesk.ini", 0600 },
        { recording, 0600 },
    };
    for (const auto &[path, mode] : expected)
        QVERIFY2(modeOf(path) == mode,
            qPrintable(QStringLiteral("%1: %2 instead of %3").arg(path).arg(modeOf(path), 0, 8).arg(mode, 0, 8)));
    Db::closeAll();
}

void TestHomePermissions::sharedFolderIsLeftAlone()
{
    TestHome test;
    QTemporaryDir parent;
    const QString shared = QDir(parent.path()).filePath("shared");
    QVERIFY(QDir().mkpath(shared));
    QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
    HomeSetup::makePrivate(shared);
    QCOMPARE(modeOf(shared), 01777);
}

QTEST_MAIN(TestHomePermissions)
#include "tst_homepermissions.moc"
