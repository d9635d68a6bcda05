#pragma once
// The start-up connection and the operator's login: which database this PC uses, who
// the operator is, what the operator may do, and where the recordings lie.

#include "core/Result.h"

#include <QString>

class OperatorLogin
{
public:
    // What the PC's own settings row says (read from the local main file).
    struct LocalSettings {
        bool read = false;
        QString workModel;
        QString workPath;
        QString delRecDay;
    };

    // Sets ConnectionString for this PC's work mode and gives the local row's values.
    // An unreadable local row leaves the local file in use.
    static LocalSettings fixConnection();

    // RecPath of the database in use when that folder exists, else the home's WavFile folder.
    static QString resolveRecordingFolder();

    struct Session {
        QString userName;
        QString rights;
        QString recordingFolder;
    };
    // Checks the chosen name and the typed password (typed text trimmed, letter case
    // counting). On success sets CurrentUserName, UserRights and RecordingFolder; a
    // password kept in the clear by an old database is replaced by its hash.
    static Result<Session> logIn(const QString &chosenName, const QString &typedPassword);

    static QString title() { return QStringLiteral("用户登录"); }
    static QString emptyNameMessage() { return QStringLiteral("用户名不能为空"); }
    static QString unknownNameMessage() { return QStringLiteral("用户名不存在,系统默认帐号选system，密码为空"); }
    static QString wrongPasswordMessage() { return QStringLiteral("用户密码不对,系统默认帐号选system，密码为空"); }
};
