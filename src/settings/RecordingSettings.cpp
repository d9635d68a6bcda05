#include "RecordingSettings.h"

#include "core/NumberText.h"
#include "core/OwnFiles.h"
#include "core/SettingsRow.h"

#include <QDir>
#include <QRegularExpression>

namespace
{
// Digits only once the blanks around them are gone: signs, decimal points and a box of
// blanks would reach the intake and the purge as numbers they cannot use.
bool digitsOrEmpty(const QString &text)
{
    if (text.isEmpty())
        return true;
    static const QRegularExpression re(QStringLiteral("^[0-9]+$"));
    return re.match(plainNumberText(text)).hasMatch();
}
}

Result<std::optional<RecordingSettings::Stored>> RecordingSettings::load(const QSqlDatabase &db)
{
    using Read = Result<std::optional<Stored>>;
    const Result<std::optional<SettingsRow::Values>> read = SettingsRow::load(db);
    if (!read)
        return Read::failure(read.error());
    const std::optional<SettingsRow::Values> &row = *read;
    if (!row)
        return Read(std::nullopt);
    // A column with no value gives nothing, so the window keeps its design text.
    auto stored = [](const QString &text) { return text.isNull() ? std::nullopt : std::optional<QString>(text); };
    Stored s;
    s.outLine = stored(row->OutLine);
    s.filterChar = stored(row->FlterChar);
    s.delRecDay = stored(row->DelRecDay);
    s.recPath = stored(row->RecPath);
    s.recordFlag = ReadsAsOne(row->RecordFlag);
    return Read(s);
}

Status RecordingSettings::check(const Values &typed)
{
    if (!digitsOrEmpty(typed.outLine))
        return Status::failure(notNumberMessage());
    if (!digitsOrEmpty(typed.delRecDay))
        return Status::failure(daysNotNumberMessage());
    // The start-up purge takes the days as a 16-bit whole number and skips anything larger.
    if (!typed.delRecDay.trimmed().isEmpty()) {
        bool ok = false;
        const qlonglong days = plainNumberText(typed.delRecDay).toLongLong(&ok);
        if (!ok || days > 32767) // digits, so only too many of them fail to read
            return Status::failure(daysTooLargeMessage());
    }
    if (typed.recPath.trimmed().isEmpty())
        return Status::failure(emptyFolderMessage());
    // Recordings are written and played there by name: never one of the program's own files,
    // which a writer's or a player's close() would take SQLite's locks from.
    if (const QString refused = OwnFiles::refusal(typed.recPath.trimmed(), OwnFiles::Use::Recording);
        !refused.isEmpty())
        return Status::failure(refused);
    return {};
}

Status RecordingSettings::save(const QSqlDatabase &db, const OpenedRow &row, const Values &typed)
{
    if (!row.wasRead())
        return Status::failure(row.refusal());
    if (Status checked = check(typed); !checked)
        return checked;
    QVariantMap values;
    // Full-width digits are stored as the digits they are, as the intake and the purge read them.
    values.insert(QStringLiteral("OutLine"), plainNumberText(typed.outLine));
    values.insert(QStringLiteral("FlterChar"), typed.filterChar.trimmed());
    values.insert(QStringLiteral("RecordFlag"), typed.recordFlag ? QStringLiteral("1") : QStringLiteral("0"));
    values.insert(QStringLiteral("DelRecDay"), plainNumberText(typed.delRecDay));
    values.insert(QStringLiteral("RecPath"), typed.recPath.trimmed());
    return SettingsRow::write(db, values);
}

QString RecordingSettings::folderText(const QString &chosenFolder)
{
    if (chosenFolder.isEmpty())
        return {};
    return QDir::toNativeSeparators(QDir::cleanPath(chosenFolder));
}
