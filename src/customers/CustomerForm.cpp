#include "CustomerForm.h"

#include "core/NumberText.h"

#include <cmath>

namespace CustomerFields
{
namespace
{
    enum class Kind { Text, Points, Money };

    // Column name, the control's text (the flag as "1"/"0") and how the column takes it.
    struct Field {
        const char *column;
        Kind kind;
        QString (*text)(const CustomerForm &);
    };

    const Field kFields[] = {
        { "company_name", Kind::Text, [](const CustomerForm &f) { return f.companyname; } },
        { "company_address", Kind::Text, [](const CustomerForm &f) { return f.company_address; } },
        { "company_fax", Kind::Text, [](const CustomerForm &f) { return f.company_fax; } },
        { "company_tel", Kind::Text, [](const CustomerForm &f) { return f.tel; } },
        { "company_mobil", Kind::Text, [](const CustomerForm &f) { return f.mobil; } },
        { "company_client_type", Kind::Text, [](const CustomerForm &f) { return f.CustType; } },
        { "company_clientsource", Kind::Text, [](const CustomerForm &f) { return f.custLy; } },
        { "company_industry", Kind::Text, [](const CustomerForm &f) { return f.Custhy; } },
        { "company_client_status", Kind::Text, [](const CustomerForm &f) { return f.CustZt; } },
        { "company_income", Kind::Points, [](const CustomerForm &f) { return f.income; } },
        { "company_zgrs", Kind::Points, [](const CustomerForm &f) { return f.ZGRS; } },
        { "company_prestige", Kind::Money, [](const CustomerForm &f) { return f.XYD; } },
        { "company_field1", Kind::Money, [](const CustomerForm &f) { return f.ZHYE; } },
        { "KH_GK", Kind::Text, [](const CustomerForm &f) { return f.GK ? QStringLiteral("1") : QStringLiteral("0"); } },
        { "company_description", Kind::Text, [](const CustomerForm &f) { return f.descript; } },
    };

    std::optional<QVariant> stored(const Field &field, const CustomerForm &form)
    {
        const QString text = field.text(form);
        switch (field.kind) {
        case Kind::Points:
            return pointsValue(text);
        case Kind::Money:
            return moneyValue(text);
        case Kind::Text:
            break;
        }
        return QVariant(text);
    }
}

std::optional<QVariant> moneyValue(const QString &typed)
{
    const auto d = ReadNumber(typed);
    if (!d)
        return std::nullopt;
    return QVariant(*d);
}

std::optional<QVariant> pointsValue(const QString &typed)
{
    const auto d = ReadNumber(typed);
    if (!d || std::fabs(*d) > 9.0e18)
        return std::nullopt;
    return QVariant(qint64(std::llround(*d)));
}

QString figureText(const QVariant &stored)
{
    if (stored.isNull() || !stored.isValid())
        return {};
    bool ok = false;
    const double d = stored.toDouble(&ok);
    if (!ok)
        return stored.toString();
    if (stored.typeId() == QMetaType::LongLong || stored.typeId() == QMetaType::Int)
        return QString::number(stored.toLongLong());
    return QString::number(d, 'g', 15);
}

QVector<CustomerColumn> columns(const CustomerForm &form)
{
    QVector<CustomerColumn> out;
    for (const Field &f : kFields)
        out.append({ QString::fromLatin1(f.column), stored(f, form) });
    return out;
}

QVector<CustomerColumn> changedColumns(const CustomerForm &shown, const CustomerForm &edited)
{
    QVector<CustomerColumn> out;
    for (const Field &f : kFields)
        if (f.text(shown) != f.text(edited))
            out.append({ QString::fromLatin1(f.column), stored(f, edited) });
    return out;
}

}
