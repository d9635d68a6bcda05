#include "RecordingSettings.h"

#include "core/Database.h"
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
    return re.match(text.trimmed()).hasMatch();
}

const QStringList &columns()
{
    static const QStringList c { QStringLiteral("OutLine"), QStringLiteral("FlterChar"), QStringLiteral("RecordFlag"),
        QStringLiteral("DelRecDay"), QStringLiteral("RecPath") };
    return c;
}

std::optional<QString> text(const QVariantMap &row, const QString &column)
{
    const QVariant v = row.value(column);
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}
}

std::optional<RecordingSettings::Stored> RecordingSettings::load()
{
    std::optional<QVariantMap> row;
    try {
        row = SettingsRow::read(Db::main(), columns());
    } catch (const DbError &) {
    }
    if (!row)
        return std::nullopt;
    Stored s;
    s.outLine = text(*row, QStringLiteral("OutLine"));
    s.filterChar = text(*row, QStringLiteral("FlterChar"));
    s.delRecDay = text(*row, QStringLiteral("DelRecDay"));
    s.recPath = text(*row, QStringLiteral("RecPath"));
    bool isNumber = false;
    const double flag = row->value(QStringLiteral("RecordFlag")).toString().trimmed().toDouble(&isNumber);
    s.recordFlag = isNumber && flag == 1;
    return s;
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
        const qlonglong days = typed.delRecDay.trimmed().toLongLong(&ok);
        if (!ok || days > 32767)
            return Status::failure(daysNotNumberMessage());
    }
    if (typed.recPath.trimmed().isEmpty())
        return Status::failure(emptyFolderMessage());
    return {};
}

Status RecordingSettings::save(const Values &typed)
{
    if (Status checked = check(typed); !checked)
        return checked;
    QVariantMap values;
    values.insert(QStringLiteral("OutLine"), typed.outLine.trimmed());
    values.insert(QStringLiteral("FlterChar"), typed.filterChar.trimmed());
    values.insert(QStringLiteral("RecordFlag"), typed.recordFlag ? QStringLiteral("1") : QStringLiteral("0"));
    values.insert(QStringLiteral("DelRecDay"), typed.delRecDay.trimmed());
    values.insert(QStringLiteral("RecPath"), typed.recPath.trimmed());
    try {
        return SettingsRow::write(Db::main(), values);
    } catch (const DbError &) {
        return Status::failure(SettingsRow::saveFailedMessage());
    }
}

QString RecordingSettings::folderText(const QString &chosenFolder)
{
    if (chosenFolder.isEmpty())
        return {};
    return QDir::toNativeSeparators(QDir::cleanPath(chosenFolder));
}
