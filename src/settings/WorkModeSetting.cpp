#include "WorkModeSetting.h"

#include "core/SettingsRow.h"

#include <QFileInfo>

WorkModeSetting::Stored WorkModeSetting::load(const QSqlDatabase &localDb)
{
    Stored s;
    if (const std::optional<SettingsRow::Values> row = SettingsRow::read(localDb)) {
        s.read = true;
        s.workModel = row->Workmodel;
        s.workPath = row->WorkPath;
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

Status WorkModeSetting::save(const QSqlDatabase &localDb, const QString &workModel, const QString &shareText)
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
    return SettingsRow::write(localDb, values);
}
