#pragma once
// How this PC runs: standalone, server, or workstation on a server's share. Kept in the
// PC's own settings row (the local main file, `localDb` below), whatever database the run
// uses.

#include "core/OpenedRow.h"
#include "core/Result.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

class WorkModeSetting
{
public:
    struct Stored {
        QString workModel;
        QString workPath;
    };
    // Nothing when the file has no settings row; the database's message when the file or
    // its row cannot be read.
    static Result<std::optional<Stored>> load(const QSqlDatabase &localDb);

    // The share's main file, as the next start will open it.
    static QString sharedFile(const QString &shareText);
    // True when the share's main file is there; it is neither opened nor stored.
    static bool test(const QString &shareText);

    // Stores the mode ("1", "2" or "3"; empty when no option is on, which stores nothing).
    // Workstation needs a share folder that exists; the other modes keep the stored share.
    // Refused for a row the window could not read: the mode it shows is not the stored one.
    static Status save(
        const QSqlDatabase &localDb, const OpenedRow &row, const QString &workModel, const QString &shareText);

    static QString title() { return QStringLiteral("连接测试"); }
    static QString emptyShareMessage() { return QStringLiteral("共享目录名称不能为空"); }
    // A share folder that cannot be stored: what is wrong with it (not there, or a file).
    static QString missingShareMessage(const QString &folder);
    static QString savedMessage() { return QStringLiteral("设置成功,重新启动程序后生效！"); }
};
