#include "TicketPrintSettings.h"

#include "core/Database.h"
#include "core/SettingsRow.h"

namespace
{
const QStringList &columns()
{
    static const QStringList c { QStringLiteral("kh_name"), QStringLiteral("kh_add"), QStringLiteral("kh_tel"),
        QStringLiteral("des1"), QStringLiteral("des2"), QStringLiteral("Prtfontsize"), QStringLiteral("Serno") };
    return c;
}
}

std::optional<TicketPrintSettings::Values> TicketPrintSettings::load()
{
    std::optional<QVariantMap> row;
    try {
        row = SettingsRow::read(Db::main(), columns());
    } catch (const DbError &) {
    }
    if (!row)
        return std::nullopt;
    auto at = [&](int i) { return row->value(columns().at(i)).toString(); };
    return Values { at(0), at(1), at(2), at(3), at(4), at(5), at(6) };
}

Status TicketPrintSettings::save(const Values &typed)
{
    const QStringList texts { typed.shopName.trimmed(), typed.shopAddress.trimmed(), typed.shopTel.trimmed(),
        typed.footer1, typed.footer2, typed.fontSize, typed.copies };
    QVariantMap values;
    for (int i = 0; i < columns().size(); ++i)
        values.insert(columns().at(i), texts.at(i));
    try {
        return SettingsRow::write(Db::main(), values);
    } catch (const DbError &) {
        return Status::failure(SettingsRow::saveFailedMessage());
    }
}
