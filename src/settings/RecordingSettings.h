#pragma once
// Recording and outside-line settings of the settings row in use: the outside-line
// digits, the number filter, the recording switch, the days a recording is kept and
// the recordings folder.

#include "core/OpenedRow.h"
#include "core/Result.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

class RecordingSettings
{
public:
    struct Values {
        QString outLine; // OutLine
        QString filterChar; // FlterChar
        bool recordFlag = false; // RecordFlag
        QString delRecDay; // DelRecDay
        QString recPath; // RecPath
    };
    // Stored values; a NULL column gives nullopt in its field so the window keeps its design text.
    struct Stored {
        std::optional<QString> outLine, filterChar, delRecDay, recPath;
        bool recordFlag = false;
    };
    // Nothing when there is no row; the database's message when it cannot be read.
    static Result<std::optional<Stored>> load(const QSqlDatabase &db);

    // The check of the save: a box that is not empty must hold digits (blanks around them
    // allowed, full-width digits read as the digits they are); the days must also fit the
    // purge's range; the folder must be given.
    static Status check(const Values &typed);
    // Checks, then stores the trimmed texts and "1"/"0" for the flag. Refused for a row the
    // window could not read: its boxes hold design texts, not the stored ones.
    static Status save(const QSqlDatabase &db, const OpenedRow &row, const Values &typed);

    // The text a chosen folder puts into the folder box: no trailing separator but the root's.
    static QString folderText(const QString &chosenFolder);

    static QString notNumberMessage() { return QStringLiteral("号码不是一个数值"); }
    static QString daysNotNumberMessage() { return QStringLiteral("天数不是一个数值"); }
    static QString daysTooLargeMessage() { return QStringLiteral("天数太大，最多只能保留32767天"); }
    static QString emptyFolderMessage() { return QStringLiteral("录音文件保存路径不能为空"); }
    static QString savedMessage() { return QStringLiteral("设置已生效"); }
};
