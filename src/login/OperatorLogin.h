#pragma once
// The start-up connection and the operator's login: which database this PC uses, who
// the operator is, what the operator may do, and where the recordings lie. The login
// window puts the outcome into the program-wide values.

#include "core/Result.h"

#include <QDir>
#include <QSqlDatabase>
#include <QString>

class OperatorLogin
{
public:
    // What the PC's own settings row says (read from the local main file).
    struct LocalSettings {
        bool read = false; // the file holds the row
        QString workModel;
        QString workPath;
        QString delRecDay;
    };
    // The local row (`read` false when the file holds none); the database's message when
    // it cannot be read: the work mode, and with it the file and its journal, is then not
    // known, and nothing is chosen on a guess.
    static Result<LocalSettings> readLocal(const QSqlDatabase &localDb);
    // The question put at start then: read again, or end the program.
    static QString localSettingsUnreadQuestion(const QString &reason)
    {
        return QStringLiteral("本机的系统设置没有读出，无法确定本机的工作模式：\n%1\n\n"
                              "是否重新读取？选“否”则退出程序。")
            .arg(reason);
    }
    // The connection text of the run for this PC's work mode: the share's file for a
    // workstation, else `localFile`; a file without the row leaves the local file in use.
    static QString connectionFor(const LocalSettings &local, const QString &localFile);
    // The share folder of a workstation whose shared main file cannot be reached (the share
    // is not mounted, the server is off); "" in every other case.
    static QString unreachableShare(const LocalSettings &local);
    // The question put at start then: start standalone for this run only (the stored mode
    // stays, so the next start tries the share again).
    static QString shareGoneQuestion(const QString &folder)
    {
        return QStringLiteral("无法访问共享目录 %1 中的数据文件（共享目录可能未挂载或服务器未开机）。\n"
                              "是否以“本机运行”方式启动？（仅本次有效）")
            .arg(folder);
    }

    // A workstation whose shared main file (or the SMS file beside it) is there but fails
    // its check: the question put at start then (start standalone for this run, or set
    // the work mode), naming the file and what is wrong; "" in every other case. The
    // shared file is only read.
    // `locked`: the shared file could not be checked now because another program (another
    // PC) holds its lock; the question is then lockedFileQuestion's.
    static QString unusableShareQuestion(const LocalSettings &local, bool *locked = nullptr);
    static QString unusableShareQuestion(const QString &folder, const QString &file, const QString &reason)
    {
        return QStringLiteral("共享目录 %1 中的数据文件无法使用：\n%2\n（%3）\n\n"
                              "程序没有改动这个文件。是否以“本机运行”方式启动？（仅本次有效）\n"
                              "选“否”则打开“工作模式设置”，改好本机的工作模式后重新启动程序。")
            .arg(folder, QDir::toNativeSeparators(file), reason);
    }

    // The start-up check of a main database file and of the SMS file beside it (when
    // there is one): ok, or the message that names the file that failed. With `locked`, a
    // file that another program (another PC) holds locked so that it cannot be checked now
    // is no damaged file: `locked` is set and the message is lockedFileQuestion's.
    static Status checkDatabase(const QString &mainFile, bool *locked = nullptr);
    // The question put at start then: check again, or end the program.
    static QString lockedFileQuestion(const QString &file, const QString &reason)
    {
        return QStringLiteral("数据库文件 %1 现在无法检查：\n%2\n\n"
                              "程序没有改动这个文件。是否重新读取？选“否”则退出程序。")
            .arg(QDir::toNativeSeparators(file), reason);
    }
    // The database files of the run, for the background check: this PC's own main and
    // SMS files and, on a workstation, the shared ones.
    static QStringList databaseFiles(const QString &localFile);

    // RecPath of `db` when that folder exists, else `defaultFolder`; the database's message
    // when the settings row cannot be read (not the default folder on a guess).
    static Result<QString> resolveRecordingFolder(const QSqlDatabase &db, const QString &defaultFolder);

    struct [[nodiscard]] Session {
        QString userName;
        QString rights;
        QString recordingFolder;
    };
    // Checks the chosen name and the typed password (typed text trimmed, letter case
    // counting) against `db`. A password kept in the clear by an old database is replaced
    // by its hash. The session's recording folder is resolved against `defaultFolder`; when
    // the settings row cannot be read there is no session (settingsUnreadMessage).
    static Result<Session> logIn(
        const QSqlDatabase &db, const QString &chosenName, const QString &typedPassword, const QString &defaultFolder);

    static QString title() { return QStringLiteral("用户登录"); }
    static QString emptyNameMessage() { return QStringLiteral("用户名不能为空"); }
    static QString unknownNameMessage() { return QStringLiteral("用户名不存在,系统默认帐号选system，密码为空"); }
    static QString wrongPasswordMessage() { return QStringLiteral("用户密码不对,系统默认帐号选system，密码为空"); }
    static QString settingsUnreadMessage(const QString &reason)
    {
        return QStringLiteral("系统设置没有读出，无法确定录音文件夹，请稍后再登录。\n") + reason;
    }
};
