#pragma once
// The one settings row (DriveInfo): the settings windows read and write its columns here.
// Column names always come from code, never from the user.

#include "Result.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace SettingsRow
{
// The columns of the first row (lowest id); nullopt when the row cannot be read.
// A NULL column is given as a null QVariant.
std::optional<QVariantMap> read(const QSqlDatabase &db, const QStringList &columns);
// Writes the columns of the first row in one statement; a failure when the row is
// missing or cannot be written (nothing is changed then).
Status write(const QSqlDatabase &db, const QVariantMap &values);

// Shown when a settings window could not store what it was given.
inline QString saveFailedMessage()
{
    return QStringLiteral("设置保存失败，原设置未改变");
}
}
