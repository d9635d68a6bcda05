#include "OperatorLogin.h"

#include "core/ConnectionString.h"
#include "core/Database.h"
#include "core/DatabaseCheck.h"
#include "core/PasswordHash.h"
#include "core/Rights.h"
#include "core/SettingsRow.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

Result<OperatorLogin::LocalSettings> OperatorLogin::readLocal(const QSqlDatabase &localDb)
{
    const Result<std::optional<SettingsRow::Values>> row = SettingsRow::load(localDb);
    if (!row)
        return Result<LocalSettings>::failure(row.error());
    LocalSettings local;
    if (*row) {
        local.read = true;
        local.workModel = (*row)->Workmodel;
        local.workPath = (*row)->WorkPath;
        local.delRecDay = (*row)->DelRecDay;
    }
    return local;
}

QString OperatorLogin::connectionFor(const LocalSettings &local, const QString &localFile)
{
    if (!local.read)
        return ConnectionText::forFile(localFile);
    return ConnectionText::forWorkMode(local.workModel, local.workPath, localFile);
}

namespace
{
QString smsBeside(const QString &mainFile)
{
    return QDir(QFileInfo(mainFile).path()).filePath(QStringLiteral("SMS.mdb"));
}

struct FileProblem {
    QString path;
    QString reason;
    bool locked = false; // another program holds its lock: not checked, no finding
};

// The first of a main file and its SMS file that fails its check.
std::optional<FileProblem> problemOf(const QString &mainFile)
{
    bool locked = false;
    if (QString why = DatabaseCheck::problem(mainFile, DatabaseCheck::mainTables(), &locked); !why.isEmpty())
        return FileProblem { mainFile, why, locked };
    const QString sms = smsBeside(mainFile);
    if (QFileInfo::exists(sms)) {
        if (QString why = DatabaseCheck::problem(sms, DatabaseCheck::smsTables(), &locked); !why.isEmpty())
            return FileProblem { sms, why, locked };
    }
    return std::nullopt;
}
}

Status OperatorLogin::checkDatabase(const QString &mainFile, bool *locked)
{
    if (locked)
        *locked = false;
    if (const std::optional<FileProblem> p = problemOf(mainFile)) {
        if (p->locked && locked) {
            *locked = true;
            return Status::failure(lockedFileQuestion(p->path, p->reason));
        }
        return Status::failure(DatabaseCheck::damagedMessage(p->path, p->reason));
    }
    return {};
}

QString OperatorLogin::unusableShareQuestion(const LocalSettings &local, bool *locked)
{
    if (locked)
        *locked = false;
    if (!local.read || local.workModel.trimmed() != QLatin1String("1"))
        return {};
    const QString shared = ConnectionText::dataSource(connectionFor(local, QString()));
    // A share that cannot be reached has its own question.
    if (!QFileInfo(shared).isFile())
        return {};
    if (const std::optional<FileProblem> p = problemOf(shared)) {
        // Busy is not unusable: starting alone would split the shop's orders in two files.
        if (p->locked && locked) {
            *locked = true;
            return lockedFileQuestion(p->path, p->reason);
        }
        return unusableShareQuestion(local.workPath.trimmed(), p->path, p->reason);
    }
    return {};
}

QStringList OperatorLogin::databaseFiles(const QString &localFile)
{
    return { localFile, smsBeside(localFile), Db::mainPath(), Db::smsPath() };
}

QString OperatorLogin::unreachableShare(const LocalSettings &local)
{
    if (!local.read || local.workModel.trimmed() != QLatin1String("1"))
        return {};
    const QString dataSource = ConnectionText::dataSource(connectionFor(local, QString()));
    return QFileInfo(dataSource).isFile() ? QString() : local.workPath.trimmed();
}

Result<QString> OperatorLogin::resolveRecordingFolder(const QSqlDatabase &db, const QString &defaultFolder)
{
    const Result<std::optional<SettingsRow::Values>> row = SettingsRow::load(db);
    if (!row)
        return Result<QString>::failure(row.error());
    const QString recPath = *row ? (*row)->RecPath : QString();
    if (!recPath.isEmpty() && QFileInfo(recPath).isDir())
        return recPath;
    return defaultFolder;
}

Result<OperatorLogin::Session> OperatorLogin::logIn(
    const QSqlDatabase &db, const QString &chosenName, const QString &typedPassword, const QString &defaultFolder)
{
    const QString name = chosenName.trimmed();
    if (name.isEmpty())
        return Result<Session>::failure(emptyNameMessage());

    qint64 userId = 0;
    QString storedName, stored, permission;
    QStringList flags;
    try {
        QSqlQuery q = Db::run(db,
            QStringLiteral("select User_id, user_name, user_pwd, permission, %1 from sys_user "
                           "where user_name = ? order by User_id limit 1")
                .arg(RightKeys().join(QStringLiteral(", "))),
            { name });
        if (!q.next())
            return Result<Session>::failure(unknownNameMessage());
        userId = q.value(0).toLongLong();
        storedName = q.value(1).toString();
        stored = q.value(2).toString(); // a missing password counts as an empty one
        permission = q.value(3).toString();
        for (int i = 0; i < RightKeys().size(); ++i)
            flags.append(q.value(4 + i).toString());
    } catch (const DbError &e) {
        // Refused as an unknown name, with the reason the operators could not be read (a
        // lock, a damaged file): the operator is not sent to look for a name that is there.
        return Result<Session>::failure(unknownNameMessage() + QLatin1Char('\n') + e.message());
    }

    // The stored text is compared untrimmed: a stored password ending in a blank never
    // matches the trimmed typed text.
    const QString typed = typedPassword.trimmed();
    if (!PasswordHash::matches(stored, typed))
        return Result<Session>::failure(wrongPasswordMessage());
    if (!PasswordHash::isHash(stored)) {
        const QString hashed = PasswordHash::hash(typed);
        if (!hashed.isEmpty()) {
            try {
                Db::exec(db, QStringLiteral("update sys_user set user_pwd = ? where User_id = ?"), { hashed, userId });
            } catch (const DbError &e) {
                // Stays in the clear until a later login manages to store the hash.
                qWarning("password hash not stored: %s", qPrintable(e.message()));
            }
        }
    }

    const Result<QString> folder = resolveRecordingFolder(db, defaultFolder);
    if (!folder)
        return Result<Session>::failure(settingsUnreadMessage(folder.error()));
    Session s;
    s.userName = storedName;
    s.rights = BuildUserRights(permission, flags);
    s.recordingFolder = *folder;
    return s;
}
