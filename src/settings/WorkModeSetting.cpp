/*
 * Reads and writes the work mode and share folder in the settings row of the database it is given,
 * and checks on disk the share that is typed. Saving a workstation needs only that the folder
 * exists, while test() looks for the database file inside it. Both trim the typed text first, so
 * they judge the same path.
 */
#include "WorkModeSetting.h"

#include "core/SettingsRow.h"

#include <QDir>
#include <QFileInfo>

Result<std::optional<WorkModeSetting::Stored>> WorkModeSetting::load(const QSqlDatabase &localDb)
{
    using Read = Result<std::optional<Stored>>;
    const Result<std::optional<SettingsRow::Values>> read = SettingsRow::load(localDb);
    if (!read)
        return Read::failure(read.error());
    if (!*read)
        return Read(std::nullopt);
    return Read(Stored { (*read)->Workmodel, (*read)->WorkPath });
}

QString WorkModeSetting::sharedFile(const QString &shareText)
{
    // The same joining as the start-up connection for workstation mode.
    return shareText.trimmed() + QStringLiteral("/tavio.tvd");
}

bool WorkModeSetting::test(const QString &shareText)
{
    // Blank text would otherwise become "/tavio.tvd", a file at the root of the disk rather than
    // on a share.
    if (shareText.trimmed().isEmpty())
        return false;
    return QFileInfo(sharedFile(shareText)).isFile();
}

QString WorkModeSetting::missingShareMessage(const QString &folder)
{
    const QString shown = QDir::toNativeSeparators(folder);
    // save() calls this once isDir() has said no, so a path that does exist is a file.
    if (QFileInfo::exists(folder))
        return QStringLiteral("%1 不是文件夹。请输入服务器的共享挂载到本机的文件夹（或用“浏览”选择它），设置未保存")
            .arg(shown);
    return QStringLiteral("文件夹 %1 不存在：服务器的共享没有挂载到这里。请先挂载共享，"
                          "再输入挂载的文件夹（或用“浏览”选择它），设置未保存")
        .arg(shown);
}

Status WorkModeSetting::save(
    const QSqlDatabase &localDb, const OpenedRow &row, const QString &workModel, const QString &shareText)
{
    if (!row.wasRead())
        return Status::failure(row.refusal());
    QVariantMap values;
    if (workModel == QLatin1String("1")) {
        const QString share = shareText.trimmed();
        if (share.isEmpty())
            return Status::failure(emptyShareMessage());
        // A share that is not there would leave every start without its database.
        if (!QFileInfo(share).isDir())
            return Status::failure(missingShareMessage(share));
        values.insert(QStringLiteral("Workmodel"), workModel);
        values.insert(QStringLiteral("WorkPath"), share);
    } else if (workModel == QLatin1String("2") || workModel == QLatin1String("3")) {
        // WorkPath stays out of the map, so changing "1" to "2" leaves the stored share as it was.
        values.insert(QStringLiteral("Workmodel"), workModel);
    } else {
        return {};
    }
    return SettingsRow::write(localDb, values);
}
