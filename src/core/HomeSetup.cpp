/*
 * Prepares the program's home folder at start: folders first, then the databases that are missing,
 * then the settings file, file permissions and the leftovers of exports. ensureHome drives it all
 * and stops at the first folder or database that fails, except for the recordings' folder. Each
 * SQLite file is made by createDatabase under a temporary name, with seedMain adding the first
 * rows of the main one. Helpers that run SQL throw DbError, which createDatabase turns into a
 * Status, so callers see no exception from them.
 */
#include "HomeSetup.h"

#include "AppPaths.h"
#include "AppState.h"
#include "Database.h"
#include "MobilDbBuilder.h"
#include "PartFile.h"
#include "PasswordHash.h"
#include "RecordKey.h"
#include "Rights.h"
#include "SchemaScript.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <sys/stat.h>
#include <unistd.h>

namespace HomeSetup
{
namespace
{

    // Binds the values to the question marks in order and throws on failure, so a script stops at
    // its first bad statement.
    void exec(QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec())
            throw DbError(q.lastError());
    }

    // Runs inside createDatabase's transaction: a throw from any step here discards the schema
    // along with the rows.
    void seedMain(QSqlDatabase &db)
    {
        exec(db,
            QStringLiteral("insert into DriveInfo(Workmodel, WorkPath, DelRecDay, RecPath, RecordFlag, OutLine, "
                           "FlterChar, isPop, kh_name, kh_add, kh_tel, des1, des2, Prtfontsize, Serno, Sys_alert, "
                           "alertpl, StarSMS) values('3', '', '30', '', '0', '', '', '0', '', '', '', '', '', '', "
                           "'', '0', '', '0')"));
        QStringList columns { QStringLiteral("user_name"), QStringLiteral("user_pwd"), QStringLiteral("permission"),
            QStringLiteral("Uright") };
        // Every right after the record scope, in their stored order.
        const QStringList rights = RightKeys().mid(1);
        // These four values answer the four columns above, in the same order.
        QVariantList values { QStringLiteral("system"), PasswordHash::hash(QString()), QStringLiteral("1"),
            QStringLiteral("1") };
        // Column and value are appended together, which keeps both lists equally long.
        for (const QString &r : rights) {
            columns.append(r);
            values.append(QStringLiteral("1"));
        }
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks.append(QStringLiteral("?"));
        // Column names cannot be bound, so they are joined into the text, while the values go
        // through question marks. With two rights there would be six columns and "?,?,?,?,?,?".
        exec(db, QStringLiteral("insert into sys_user(%1) values(%2)").arg(columns.join(','), marks.join(',')), values);
        exec(db, QStringLiteral("insert into JSQ(NoTitle, Today, LSH, isJiFen, JFDW) values('', '', 0, '0', '10')"));
        // The customers counted from the first one: the count's triggers before the dine-in row.
        for (const QString &statement : SchemaScript::statements(QStringLiteral(":/schema/customercount.sql")))
            exec(db, statement);
        exec(db, QStringLiteral("insert into company(company_key, company_name) values(?, ?)"),
            { kDineInCustomer, kDineInCustomer });
        // The sales kept per day and the orders without their customer come with a new file
        // as with an upgraded one.
        for (const QString &statement : SchemaScript::statements(QStringLiteral(":/schema/salestotals.sql")))
            exec(db, statement);
        for (const QString &statement : SchemaScript::statements(QStringLiteral(":/schema/customerless.sql")))
            exec(db, statement);
        for (const QString &statement : SchemaScript::statements(QStringLiteral(":/schema/importruns.sql")))
            exec(db, statement);
    }

    // mkpath also succeeds on a folder that exists already, so an older home passes through here
    // and is tightened too.
    Status ensureFolder(const QString &path)
    {
        if (!QDir().mkpath(path))
            return Status::failure(QStringLiteral("无法创建文件夹：%1").arg(QDir::toNativeSeparators(path)));
        makePrivate(path);
        return {};
    }

}

// The target's name appears only once the file is complete. Until then all work goes to path +
// ".new", and a failure at any step removes that file and returns a message naming the target.
Status createDatabase(const QString &path, const QString &schemaResource, void (*seed)(QSqlDatabase &))
{
    const QString temp = path + QStringLiteral(".new");
    // A half-built file from an interrupted run would make the schema's statements collide with
    // tables already there.
    QFile::remove(temp);
    const QString name = Db::privateConnectionName(QStringLiteral("create"));
    Status status;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(temp);
        if (!db.open()) {
            status = Status::failure(DbErrorText::describe(db.lastError()));
        } else {
            try {
                // Schema and seed rows share one transaction. After an exception COMMIT is not
                // reached, closing the connection drops the work, and the temporary file is
                // removed below.
                exec(db, QStringLiteral("BEGIN"));
                for (const QString &s : SchemaScript::statements(schemaResource))
                    exec(db, s);
                if (seed)
                    seed(db);
                exec(db, QStringLiteral("COMMIT"));
            } catch (const DbError &e) {
                status = Status::failure(e.message());
            }
            db.close();
        }
    }
    // The connection may be removed only after every QSqlDatabase and query using it is gone,
    // which is why db lives in the inner block.
    QSqlDatabase::removeDatabase(name);
    // Private before it takes its name.
    if (status)
        QFile::setPermissions(temp, QFile::ReadOwner | QFile::WriteOwner);
    // QFile::rename does not overwrite: if a file has taken the target's name in the meantime, it
    // stays and this call fails.
    if (status && !QFile::rename(temp, path))
        status = Status::failure(QStringLiteral("无法写入文件夹。"));
    if (!status) {
        QFile::remove(temp);
        status = Status::failure(
            QStringLiteral("无法建立数据库文件 %1：\n%2").arg(QDir::toNativeSeparators(path), status.error()));
    }
    return status;
}

QString prebuiltMobilDatabase()
{
    // The first candidate that is a regular file wins: beside the program, then one folder up,
    // then the path set at build time.
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString &candidate : { QDir(dir).filePath(QStringLiteral("MobilDB.mdb")),
             QDir(dir).filePath(QStringLiteral("../MobilDB.mdb")), QStringLiteral(TAVDESK_PREBUILT_MOBILDB) }) {
        if (!candidate.isEmpty() && QFileInfo(candidate).isFile())
            return QFileInfo(candidate).absoluteFilePath();
    }
    return {};
}

void makePrivate(const QString &path)
{
    // lstat looks at a link itself, not at its target, so a symbolic link is neither folder nor
    // regular file and is left alone. A path that does not exist returns here, which lets callers
    // pass names that may be absent.
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || st.st_uid != ::geteuid())
        return;
    if (S_ISDIR(st.st_mode)) {
        // A folder with 0755 becomes 0700 and one with 02755 becomes 02700; one with 01777 is
        // skipped for its sticky bit. A file with 0644 becomes 0600 below. Where group and others
        // have no access already, nothing is changed.
        if (!(st.st_mode & S_ISVTX) && (st.st_mode & 077))
            ::chmod(QFile::encodeName(path).constData(), (st.st_mode & 07777 & ~077) | S_IRWXU);
    } else if (S_ISREG(st.st_mode) && (st.st_mode & 077)) {
        ::chmod(QFile::encodeName(path).constData(), (st.st_mode & 07777 & ~077) | S_IRUSR | S_IWUSR);
    }
}

Status ensureHome(const QString &programFolder, const Options &options)
{
    // The order matters: createDatabase and seedMain read their scripts from these resources, and
    // the paths used below depend on ProgramFolder.
    SchemaScript::loadResources();
    app().ProgramFolder = QDir(programFolder).absolutePath();
    for (const QString &folder : { AppPaths::programFolder(), AppPaths::dataFolder() }) {
        if (Status s = ensureFolder(folder); !s)
            return s;
    }
    // Existence alone decides: a file that is there is neither opened nor checked here, and gets
    // no seed rows.
    if (!QFileInfo::exists(AppPaths::localMainDatabase())) {
        if (Status s = createDatabase(AppPaths::localMainDatabase(), QStringLiteral(":/schema/main.sql"), seedMain); !s)
            return s;
    }
    if (!QFileInfo::exists(AppPaths::localSmsDatabase())) {
        if (Status s = createDatabase(AppPaths::localSmsDatabase(), QStringLiteral(":/schema/sms.sql"), nullptr); !s)
            return s;
    }
    if (options.mobilDatabase && !QFileInfo::exists(AppPaths::mobilDatabase())) {
        const QString prebuilt = prebuiltMobilDatabase();
        // A prebuilt file that is missing or cannot be copied is no failure yet; the database is
        // then built from scratch.
        if (prebuilt.isEmpty() || !QFile::copy(prebuilt, AppPaths::mobilDatabase())) {
            if (Status s = MobilDbBuilder::build(AppPaths::mobilDatabase()); !s)
                return s;
        }
    }
    // The program starts without its recordings' folder; the calls are then not recorded.
    if (const Status s = ensureFolder(AppPaths::defaultRecordingFolder()); !s)
        qWarning("%s", qPrintable(s.error()));
    // The settings file is made now, private, so the settings written later keep it so.
    if (!QFileInfo::exists(AppPaths::settingsFile())) {
        // The permissions are given to open itself, so the file is not readable by others even for
        // a moment.
        QFile ini(AppPaths::settingsFile());
        ini.open(QIODevice::WriteOnly, QFile::ReadOwner | QFile::WriteOwner);
    }
    // An existing home made before (or copied in with the user's file mask) is tightened.
    const QString main = AppPaths::localMainDatabase();
    const QString sms = AppPaths::localSmsDatabase();
    // SQLite's side files can hold the same customer rows as the database, so they are tightened
    // with it. Those that do not exist are passed over by makePrivate.
    for (const QString &file : { main, main + QStringLiteral("-wal"), main + QStringLiteral("-shm"),
             main + QStringLiteral("-journal"), sms, sms + QStringLiteral("-wal"), sms + QStringLiteral("-shm"),
             sms + QStringLiteral("-journal"), AppPaths::mobilDatabase(), AppPaths::settingsFile() })
        makePrivate(file);
    // What an export killed half-way left in the export folder (the home), also the empty
    // workbooks under a final name of an earlier version.
    PartFile::removeLeftovers(AppPaths::exportFolder());
    // And in the folders the operator chose, as noted when the files were begun.
    PartFile::removeNotedLeftovers();
    const QFileInfoList workbooks
        = QDir(AppPaths::exportFolder()).entryInfoList({ QStringLiteral("*.xlsx") }, QDir::Files | QDir::Hidden);
    // A finished workbook is a zip archive and has a length above zero, so only empty files go,
    // and only those this user owns.
    for (const QFileInfo &f : workbooks)
        if (f.size() == 0 && f.ownerId() == ::getuid())
            QFile::remove(f.absoluteFilePath());
    return {};
}

}
