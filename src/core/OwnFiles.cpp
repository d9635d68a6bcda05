#include "OwnFiles.h"

#include "AppPaths.h"
#include "Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>
#include <sys/stat.h>

namespace OwnFiles
{

namespace
{
    using FileId = std::pair<dev_t, ino_t>;

    // Which file a path names on the disk (links followed); nullopt when there is none.
    std::optional<FileId> fileId(const QString &path)
    {
        struct stat st {
        };
        if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
            return std::nullopt;
        return FileId(st.st_dev, st.st_ino);
    }

    // Whether the folder's file system takes a name in either case for the same file:
    // asked of it by finding `present`, a file in `folder`, under its name in the other case.
    bool ignoresCase(const QString &folder, const QString &present)
    {
        QString other = present;
        for (QChar &c : other)
            c = c.isUpper() ? c.toLower() : c.toUpper();
        if (other == present)
            return false;
        const auto found = fileId(QDir(folder).filePath(present));
        return found && found == fileId(QDir(folder).filePath(other));
    }

    // Asked with the first of the program's files that is there in `folder`.
    bool folderIgnoresCase(const QString &folder)
    {
        const auto id = fileId(folder);
        for (const QString &own : paths())
            if (QFileInfo(own).absolutePath() == folder || fileId(QFileInfo(own).absolutePath()) == id)
                if (QFileInfo::exists(own))
                    return ignoresCase(QFileInfo(own).absolutePath(), QFileInfo(own).fileName());
        return false;
    }

    QString refusalText(Use use, const QString &own)
    {
        const QString named = QDir::toNativeSeparators(own);
        switch (use) {
        case Use::Export:
            return QStringLiteral("不能导出到 %1：这是本程序自己的文件，导出不能替换它。请另选文件名。").arg(named);
        case Use::ImportSource:
            return QStringLiteral("不能从 %1 导入：这是本程序自己正在使用的文件，不能作为导入的数据源。请另选文件。")
                .arg(named);
        case Use::Picture:
            return QStringLiteral("不能把 %1 当作图片读取：这是本程序自己正在使用的文件。").arg(named);
        case Use::Recording:
            return QStringLiteral("不能把 %1 用作录音文件：这是本程序自己正在使用的文件。请另选路径。").arg(named);
        }
        return {};
    }
}

QStringList paths()
{
    QStringList databases { Db::mainPath(), Db::smsPath(), Db::mobilPath(), AppPaths::localMainDatabase(),
        AppPaths::localSmsDatabase(), AppPaths::mobilDatabase() };
    databases.removeAll(QString());
    QStringList files;
    for (const QString &database : std::as_const(databases))
        for (const char *beside : { "", "-wal", "-shm", "-journal" })
            files.append(QDir::cleanPath(QFileInfo(database).absoluteFilePath()) + QLatin1String(beside));
    if (!AppPaths::programFolder().isEmpty()) {
        files.append(QDir::cleanPath(AppPaths::callJournal()));
        files.append(QDir::cleanPath(AppPaths::settingsFile()));
    }
    files.removeDuplicates();
    return files;
}

QString refusal(const QString &path, Use use)
{
    if (path.trimmed().isEmpty())
        return {};
    const QFileInfo chosen(path);
    const auto chosenFile = fileId(chosen.absoluteFilePath());
    const auto chosenFolder = fileId(chosen.absolutePath());
    for (const QString &own : paths()) {
        const QFileInfo ownInfo(own);
        // The same file on the disk, by whatever name it is reached.
        if (chosenFile && chosenFile == fileId(own))
            return refusalText(use, own);
        // The same name in the same folder: a file that is not there yet (a -journal, an
        // export's target) is the program's as soon as SQLite makes it.
        if (!chosenFolder || fileId(ownInfo.absolutePath()) != chosenFolder)
            continue;
        const Qt::CaseSensitivity sensitivity
            = folderIgnoresCase(ownInfo.absolutePath()) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (chosen.fileName().compare(ownInfo.fileName(), sensitivity) == 0)
            return refusalText(use, own);
    }
    return {};
}

}
