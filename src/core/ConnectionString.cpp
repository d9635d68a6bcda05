/*
 * Wraps a database path in the fixed connection text and cuts it back out; the work-mode and
 * file-name variants both build their result through forFile.
 */
#include "ConnectionString.h"

#include <QDir>
#include <QFileInfo>

namespace
{
const QString kHead = QStringLiteral("provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data source =");
const QString kTail = QStringLiteral(";Jet OLEDB:Database");
}

namespace ConnectionText
{

QString forFile(const QString &databasePath)
{
    return kHead + databasePath + kTail;
}

QString dataSource(const QString &connectionString)
{
    // The space before the equals sign must match kHead: a text with "Data Source=" yields an
    // empty result.
    const int start = connectionString.indexOf(QStringLiteral("Data source ="), 0, Qt::CaseInsensitive);
    if (start < 0)
        return {};
    const int from = start + QStringLiteral("Data source =").size();
    const int end = connectionString.indexOf(kTail, from, Qt::CaseInsensitive);
    // Without the tail, everything after the marker counts as the path.
    return (end < 0 ? connectionString.mid(from) : connectionString.mid(from, end - from)).trimmed();
}

QString forWorkMode(const QString &workModel, const QString &workPath, const QString &localDatabase)
{
    if (workModel.trimmed() == QLatin1String("1"))
        return forFile(workPath + QStringLiteral("/tavio.tvd"));
    return forFile(localDatabase);
}

QString withFileName(const QString &connectionString, const QString &fileName)
{
    const QString source = dataSource(connectionString);
    if (source.isEmpty())
        return {};
    const QFileInfo info(source);
    // With source D:/a/tavio.tvd and fileName SMS.mdb, the new path is D:/a/SMS.mdb.
    return forFile(QDir(info.path()).filePath(fileName));
}

}
