// The program's locks on its database files hold while the operator browses and names
// files: a POSIX lock belongs to the process and ends at any close() of the file in it, so
// neither a file dialog that guesses a file's type by reading it nor a library handed one
// of the program's own files (libmdb, the image reader, the recording player's check) may
// open one. The locks are read from /proc/locks, as another process sees them.
#include "TestHome.h"

#include "core/AppPaths.h"
#include "core/OwnFiles.h"
#include "core/PartFile.h"
#include "core/ProcessRecordingPlayer.h"
#include "customers/ImportSource.h"
#include "settings/RecordingSettings.h"
#include "ui/core/FormSkin.h"
#include "ui/core/OwnFileDialog.h"

#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// How many locks this process holds on `file`, as /proc/locks lists them
// ("1: POSIX  ADVISORY  READ 1234 08:02:5678 1073741826 1073742335").
int locksHeld(const QString &file)
{
    struct stat st {
    };
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return -1;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return -1;
    int held = 0;
    const QList<QByteArray> lines = locks.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // A waiter's line ("1: -> POSIX …") is no lock held.
        if (fields.size() < 6 || fields.at(1) == "->")
            continue;
        if (fields.at(4).toLongLong() == ::getpid() && fields.at(5).split(':').value(2).toULongLong() == st.st_ino)
            ++held;
    }
    return held;
}

quint64 inodeOf(const QString &path)
{
    struct stat st {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

// The program's connections as while it runs: each has read its file and keeps its lock.
void openConnections(const TestHome &home)
{
    QVERIFY(home.count(QStringLiteral("company")) >= 0);
    QSqlQuery sms(home.smsDb());
    QVERIFY(sms.exec(QStringLiteral("select count(*) from sqlite_master")) && sms.next());
    sms.finish();
}

QModelIndex rowNamed(const QFileSystemModel *model, const QModelIndex &parent, const QString &name)
{
    for (int r = 0; r < model->rowCount(parent); ++r)
        if (model->fileName(model->index(r, 0, parent)) == name)
            return model->index(r, 0, parent);
    return {};
}

QStringList namesIn(const QFileSystemModel *model, const QModelIndex &parent)
{
    QStringList names;
    for (int r = 0; r < model->rowCount(parent); ++r)
        names << model->fileName(model->index(r, 0, parent));
    names.sort();
    return names;
}

}

class TestOwnFiles : public QObject
{
    Q_OBJECT
private slots:
    void dialogsKeepTheLocks_data();
    void dialogsKeepTheLocks();
    void namedOwnFilesAreRefused_data();
    void namedOwnFilesAreRefused();
};

void TestOwnFiles::dialogsKeepTheLocks_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("open a file") << int(OwnFileDialog::Kind::OpenFile);
    QTest::newRow("save a file") << int(OwnFileDialog::Kind::SaveFile);
    QTest::newRow("choose a folder") << int(OwnFileDialog::Kind::Folder);
}

// Each kind of dialog opened on the home, the operator's double click into the tavio folder,
// every entry listed with its icon and type: the locks on both databases stay, and the
// dialog still names files and folders with an icon by kind.
void TestOwnFiles::dialogsKeepTheLocks()
{
    QFETCH(int, kind);
    TestHome home;
    openConnections(home);
    const QString mainFile = home.file(QStringLiteral("tavio/tavio.tvd"));
    const QString smsFile = home.file(QStringLiteral("tavio/SMS.mdb"));
    // How many ranges are listed varies with what the connections do; a close() of the
    // file anywhere in the process ends them all.
    QVERIFY(locksHeld(mainFile) > 0);
    QVERIFY(locksHeld(smsFile) > 0);

    const std::unique_ptr<QFileDialog> dialog = OwnFileDialog::make(
        OwnFileDialog::Kind(kind), nullptr, QStringLiteral("导出"), home.path(), QStringLiteral("所有文件 (*)"));
    // Qt's own widget dialog, never the desktop's, and names alone tell the types.
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
    QCOMPARE(dialog->iconProvider(), OwnFileDialog::iconProvider());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    auto *list = dialog->findChild<QListView *>(QStringLiteral("listView"));
    QVERIFY(list);
    auto *model = qobject_cast<QFileSystemModel *>(list->model());
    QVERIFY(model);

    QTRY_VERIFY(rowNamed(model, list->rootIndex(), QStringLiteral("tavio")).isValid());
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    const QModelIndex tavio = rowNamed(model, list->rootIndex(), QStringLiteral("tavio"));
    list->scrollTo(tavio);
    const QPoint onIt = list->visualRect(tavio).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onIt);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, onIt);
    QTRY_COMPARE(QDir(dialog->directory()).canonicalPath(), QDir(home.file(QStringLiteral("tavio"))).canonicalPath());
    const QModelIndex folder = model->index(home.file(QStringLiteral("tavio")));
    // Listed whole (the folder dialog shows folders only; its model lists the files all the same).
    QTRY_VERIFY(std::any_of(loaded.cbegin(), loaded.cend(), [&](const QList<QVariant> &args) {
        return QDir(args.value(0).toString()).canonicalPath()
            == QDir(home.file(QStringLiteral("tavio"))).canonicalPath();
    }));
    if (OwnFileDialog::Kind(kind) != OwnFileDialog::Kind::Folder) {
        QTRY_VERIFY(namesIn(model, folder).contains(QStringLiteral("tavio.tvd")));
        QTRY_VERIFY(namesIn(model, folder).contains(QStringLiteral("SMS.mdb")));
        // What the view shows of each: its icon and its type, asked as the view asks.
        for (const char *name : { "tavio.tvd", "SMS.mdb" }) {
            const QModelIndex file = rowNamed(model, folder, QString::fromLatin1(name));
            QTRY_COMPARE(model->fileIcon(file).cacheKey(),
                OwnFileDialog::iconProvider()->icon(QAbstractFileIconProvider::File).cacheKey());
            QVERIFY(!model->type(file).isEmpty());
        }
        QCOMPARE(model->type(rowNamed(model, folder, QStringLiteral("tavio.tvd"))), QStringLiteral("TVD 文件"));
    }
    // And the home's folders with the folder icon.
    const QModelIndex homeIndex = model->index(home.path());
    QTRY_COMPARE(model->fileIcon(rowNamed(model, homeIndex, QStringLiteral("tavio"))).cacheKey(),
        OwnFileDialog::iconProvider()->icon(QAbstractFileIconProvider::Folder).cacheKey());
    QCOMPARE(model->type(rowNamed(model, homeIndex, QStringLiteral("tavio"))), QStringLiteral("文件夹"));
    QTest::qWait(300); // whatever the model still had to ask of its provider

    QVERIFY(locksHeld(mainFile) > 0);
    QVERIFY(locksHeld(smsFile) > 0);
    dialog->reject();
}

void TestOwnFiles::namedOwnFilesAreRefused_data()
{
    QTest::addColumn<QString>("chosen"); // under the home
    QTest::addColumn<QString>("own"); // the program's file it is, under the home; "" none
    for (const char *file :
        { "tavio/tavio.tvd", "tavio/tavio.tvd-wal", "tavio/tavio.tvd-shm", "tavio/tavio.tvd-journal", "tavio/SMS.mdb",
            "tavio/SMS.mdb-journal", "MobilDB.mdb", "calls.journal", "tavdesk.ini" })
        QTest::newRow(file) << QString::fromLatin1(file) << QString::fromLatin1(file);
    QTest::newRow("a symbolic link elsewhere") << "elsewhere/customers.mdb"
                                               << "tavio/tavio.tvd";
    QTest::newRow("a hard link elsewhere") << "elsewhere/MobilDB.mdb"
                                           << "tavio/SMS.mdb";
    QTest::newRow("a linked folder") << "linked/SMS.mdb"
                                     << "tavio/SMS.mdb";
    QTest::newRow("a way round in the path") << "elsewhere/../tavio/tavio.tvd"
                                             << "tavio/tavio.tvd";
    QTest::newRow("a file of the operator's") << "elsewhere/客户资料.mdb"
                                              << "";
}

// Every place that takes a file name from the operator (an import source, a picture, a
// recording or the recordings' folder, an export's target) refuses the program's own files,
// naming them, before any library opens them; the locks and the log stay as they were.
void TestOwnFiles::namedOwnFilesAreRefused()
{
    QFETCH(QString, chosen);
    QFETCH(QString, own);
    TestHome home;
    openConnections(home);
    const QString mainFile = home.file(QStringLiteral("tavio/tavio.tvd"));
    QVERIFY(QDir().mkpath(home.file(QStringLiteral("elsewhere"))));
    QVERIFY(QFile::link(mainFile, home.file(QStringLiteral("elsewhere/customers.mdb"))));
    QCOMPARE(::link(QFile::encodeName(home.file(QStringLiteral("tavio/SMS.mdb"))).constData(),
                 QFile::encodeName(home.file(QStringLiteral("elsewhere/MobilDB.mdb"))).constData()),
        0);
    QVERIFY(QFile::link(home.file(QStringLiteral("tavio")), home.file(QStringLiteral("linked"))));
    QFile plain(home.file(QStringLiteral("elsewhere/客户资料.mdb")));
    QVERIFY(plain.open(QIODevice::WriteOnly) && plain.write("not a database") > 0);
    plain.close();
    for (const char *name : { "MobilDB.mdb", "calls.journal", "tavdesk.ini" }) {
        QFile f(home.file(QString::fromLatin1(name)));
        if (!f.exists())
            QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QString path = home.file(chosen);
    const quint64 wal = inodeOf(mainFile + QStringLiteral("-wal"));
    const quint64 shm = inodeOf(mainFile + QStringLiteral("-shm"));
    QVERIFY(locksHeld(mainFile) > 0);

    const QString named = own.isEmpty() ? QString() : QDir::toNativeSeparators(home.file(own));
    auto refusedNaming = [&](const QString &message) {
        return own.isEmpty() ? !message.contains(QStringLiteral("本程序自己"))
                             : message.contains(named) && message.contains(QStringLiteral("本程序自己"));
    };

    // An export's target.
    QString error;
    const QString part = PartFile::create(path, &error);
    QVERIFY2(refusedNaming(error), qPrintable(error));
    QCOMPARE(part.isEmpty(), !own.isEmpty());
    if (!part.isEmpty())
        QFile::remove(part);

    // An import source.
    const auto source = ImportSource::open(path);
    QVERIFY(!source); // the operator's file is no database either
    QVERIFY2(refusedNaming(source.error()), qPrintable(source.error()));

    // The recordings' folder, and a recording to play.
    const Status folder = RecordingSettings::check({ QString(), QString(), true, QString(), path });
    QVERIFY2(own.isEmpty() ? bool(folder) : refusedNaming(folder.error()), qPrintable(folder.error()));
    if (!own.isEmpty()) {
        ProcessRecordingPlayer player;
        player.play(path);
        QCOMPARE(player.state(), RecordingPlayer::State::Failed);
        QVERIFY2(refusedNaming(player.failure()), qPrintable(player.failure()));
    }

    // A picture of the home's bmp folder that leads to the file: the built-in one is shown.
    if (QFileInfo::exists(path)) {
        QVERIFY(QDir().mkpath(AppPaths::pictureFolder()));
        const QString picture = AppPaths::join(AppPaths::pictureFolder(), QStringLiteral("top.bmp"));
        QFile::remove(picture);
        QVERIFY(QFile::link(path, picture));
        const QPixmap shown = FormSkin::picture(QStringLiteral("top.bmp"));
        QVERIFY(!shown.isNull());
        QCOMPARE(shown.toImage(), QPixmap(QStringLiteral(":/bmp/top.bmp")).toImage());
    }

    QVERIFY(locksHeld(mainFile) > 0);
    QCOMPARE(inodeOf(mainFile + QStringLiteral("-wal")), wal);
    QCOMPARE(inodeOf(mainFile + QStringLiteral("-shm")), shm);
}

QTEST_MAIN(TestOwnFiles)
#include "tst_ownfiles.moc"
