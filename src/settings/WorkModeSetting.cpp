#include "WorkModeSetting.h"

#include "core/AppPaths.h"
#include "core/Database.h"
#include "core/SettingsRow.h"

#include <QFileInfo>

namespace
{
// Always the PC's own file: on a workstation this window still edits the local row.
QSqlDatabase localFile()
{
    return Db::open(AppPaths::localMainDatabase());
}
}

WorkModeSetting::Stored WorkModeSetting::load()
{
    Stored s;
    try {
        const auto row = SettingsRow::read(localFile(), { QStringLiteral("Workmodel"), QStringLiteral("WorkPath") });
        if (row) {
            s.read = true;
            s.workModel = row->value(QStringLiteral("Workmodel")).toString();
            s.workPath = row->value(QStringLiteral("WorkPath")).toString();
        }
    } catch (const DbError &) {
    }
    return s;
}

QString WorkModeSetting::sharedFile(const QString &shareText)
{
    // The same joining as the start-up connection for workstation mode.
    return shareText.trimmed() + QStringLiteral("/tavio.tvd");
}

bool WorkModeSetting::test(const QString &shareText)
{
    if (shareText.trimmed().isEmpty())
        return false;
    return QFileInfo(sharedFile(shareText)).isFile();
}

Status WorkModeSetting::save(const QString &workModel, const QString &shareText)
{
    QVariantMap values;
    if (workModel == QLatin1String("1")) {
        const QString share = shareText.trimmed();
        if (share.isEmpty())
            return Status::failure(emptyShareMessage());
        // A share that is not there would leave every start without its database.
        if (!QFileInfo(share).isDir())
            return Status::failure(missingShareMessage());
        values.insert(QStringLiteral("Workmodel"), workModel);
        values.insert(QStringLiteral("WorkPath"), share);
    } else if (workModel == QLatin1String("2") || workModel == QLatin1String("3")) {
        values.insert(QStringLiteral("Workmodel"), workModel);
    } else {
        return {};
    }
    try {
        return SettingsRow::write(localFile(), values);
    } catch (const DbError &) {
        return Status::failure(SettingsRow::saveFailedMessage());
    }
}
