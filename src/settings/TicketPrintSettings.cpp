#include "TicketPrintSettings.h"

#include "core/NumberText.h"
#include "core/SettingsRow.h"

Result<std::optional<TicketPrintSettings::Values>> TicketPrintSettings::load(const QSqlDatabase &db)
{
    using Read = Result<std::optional<Values>>;
    const Result<std::optional<SettingsRow::Values>> read = SettingsRow::load(db);
    if (!read)
        return Read::failure(read.error());
    const std::optional<SettingsRow::Values> &row = *read;
    if (!row)
        return Read(std::nullopt);
    return Read(Values { row->kh_name, row->kh_add, row->kh_tel, row->des1, row->des2, row->Prtfontsize, row->Serno });
}

Status TicketPrintSettings::save(const QSqlDatabase &db, const OpenedRow &row, const Values &typed)
{
    if (!row.wasRead())
        return Status::failure(row.refusal());
    // The ticket reads both as numbers (full-width digits too): one it cannot read would
    // print with the defaults, and so would a font size of 0 or less. An empty font size
    // is the printer's own.
    const Result<std::optional<qint64>> size = NumberBox::read(fontSizeBox(), typed.fontSize);
    if (!size)
        return Status::failure(size.error());
    if (*size && **size <= 0)
        return Status::failure(NumberBox::notPositiveMessage(fontSizeBox()));
    const Result<std::optional<qint64>> copies = NumberBox::read(copiesBox(), typed.copies, NumberBox::Kind::Whole);
    if (!copies)
        return Status::failure(copies.error());
    QVariantMap values;
    values.insert(QStringLiteral("kh_name"), typed.shopName.trimmed());
    values.insert(QStringLiteral("kh_add"), typed.shopAddress.trimmed());
    values.insert(QStringLiteral("kh_tel"), typed.shopTel.trimmed());
    values.insert(QStringLiteral("des1"), typed.footer1);
    values.insert(QStringLiteral("des2"), typed.footer2);
    values.insert(QStringLiteral("Prtfontsize"), typed.fontSize);
    values.insert(QStringLiteral("Serno"), typed.copies);
    return SettingsRow::write(db, values);
}
