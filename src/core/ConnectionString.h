#pragma once
// The connection text of the database in use. It keeps the old text form
// ("provider=...;Data source =<path>;Jet OLEDB:Database"); only its data source is used.

#include <QString>

namespace ConnectionText
{
QString forFile(const QString &databasePath);
// Data source of a connection text; empty when the text has none.
QString dataSource(const QString &connectionString);
// The text for this PC's work mode, from the local settings row's Workmodel and WorkPath.
QString forWorkMode(const QString &workModel, const QString &workPath, const QString &localDatabase);
// The same connection with the main file name replaced by another file beside it.
QString withFileName(const QString &connectionString, const QString &fileName);
}
