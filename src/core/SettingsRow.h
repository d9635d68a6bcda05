#pragma once
// The one settings row (DriveInfo): read here whole and typed, written here by the
// settings windows. Column names always come from code, never from the user.

#include "Result.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace SettingsRow
{
// Every column of the first row (lowest id) as stored text. A column that holds no value
// is a null QString (isNull()), so a window can keep its design text; an empty text is
// empty but not null.
struct Values {
    QString Workmodel; // "1" workstation, "2" server, "3" standalone
    QString WorkPath; // the server's share in workstation mode
    QString DelRecDay; // days a recording is kept
    QString RecPath; // recordings folder
    QString RecordFlag; // "1": calls are recorded
    QString OutLine; // the outside-line digit
    QString FlterChar;
    QString isPop; // "1": a call opens a new delivery order
    QString kh_name, kh_add, kh_tel; // the shop on the ticket
    QString des1, des2; // the ticket's footer lines
    QString Prtfontsize; // the ticket's font size
    QString Serno; // ticket copies per printer
    QString Sys_alert; // reminder checks on when it reads as 1
    QString alertpl; // minutes between reminder checks, as typed
    QString StarSMS; // "1": start the companion SMS sender
};

// The first row; nothing when there is none, the database's message when it cannot be
// read. Every reader goes through this, so a failed read is never taken for "no row" and
// nothing is done on the defaults meanwhile.
Result<std::optional<Values>> load(const QSqlDatabase &db);
// Writes the columns of the first row in one statement; a failure when the row is
// missing or cannot be written (nothing is changed then).
Status write(const QSqlDatabase &db, const QVariantMap &values);

// Shown when a settings window could not store what it was given.
inline QString saveFailedMessage()
{
    return QStringLiteral("设置保存失败，原设置未改变");
}
}
