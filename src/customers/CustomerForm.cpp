#include "CustomerForm.h"

#include <QLocale>
#include <cmath>

namespace CustomerFields {
namespace {
std::optional<double> readNumber(const QString &typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    double d = QLocale::c().toDouble(t, &ok);
    if (!ok)
        d = QLocale().toDouble(t, &ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

QVariant flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// Column name, value of a form, and the conversion its column makes.
struct Field {
    const char *column;
    std::optional<QVariant> (*value)(const CustomerForm &);
};

const Field kFields[] = {
    {"company_name", [](const CustomerForm &f) -> std::optional<QVariant> { return f.companyname; }},
    {"company_address", [](const CustomerForm &f) -> std::optional<QVariant> { return f.company_address; }},
    {"company_fax", [](const CustomerForm &f) -> std::optional<QVariant> { return f.company_fax; }},
    {"company_tel", [](const CustomerForm &f) -> std::optional<QVariant> { return f.tel; }},
    {"company_mobil", [](const CustomerForm &f) -> std::optional<QVariant> { return f.mobil; }},
    {"company_client_type", [](const CustomerForm &f) -> std::optional<QVariant> { return f.CustType; }},
    {"company_clientsource", [](const CustomerForm &f) -> std::optional<QVariant> { return f.custLy; }},
    {"company_industry", [](const CustomerForm &f) -> std::optional<QVariant> { return f.Custhy; }},
    {"company_client_status", [](const CustomerForm &f) -> std::optional<QVariant> { return f.CustZt; }},
    {"company_income", [](const CustomerForm &f) { return pointsValue(f.income); }},
    {"company_zgrs", [](const CustomerForm &f) { return pointsValue(f.ZGRS); }},
    {"company_prestige", [](const CustomerForm &f) { return moneyValue(f.XYD); }},
    {"company_field1", [](const CustomerForm &f) { return moneyValue(f.ZHYE); }},
    {"KH_GK", [](const CustomerForm &f) -> std::optional<QVariant> { return flag(f.GK); }},
    {"company_description", [](const CustomerForm &f) -> std::optional<QVariant> { return f.descript; }},
};

// The control behind each column, to tell which ones the operator changed.
bool sameControl(int index, const CustomerForm &a, const CustomerForm &b)
{
    switch (index) {
    case 0: return a.companyname == b.companyname;
    case 1: return a.company_address == b.company_address;
    case 2: return a.company_fax == b.company_fax;
    case 3: return a.tel == b.tel;
    case 4: return a.mobil == b.mobil;
    case 5: return a.CustType == b.CustType;
    case 6: return a.custLy == b.custLy;
    case 7: return a.Custhy == b.Custhy;
    case 8: return a.CustZt == b.CustZt;
    case 9: return a.income == b.income;
    case 10: return a.ZGRS == b.ZGRS;
    case 11: return a.XYD == b.XYD;
    case 12: return a.ZHYE == b.ZHYE;
    case 13: return a.GK == b.GK;
    case 14: return a.descript == b.descript;
    }
    return true;
}
}

std::optional<QVariant> moneyValue(const QString &typed)
{
    const auto d = readNumber(typed);
    if (!d)
        return std::nullopt;
    return QVariant(*d);
}

std::optional<QVariant> pointsValue(const QString &typed)
{
    const auto d = readNumber(typed);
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
        out.append({QString::fromLatin1(f.column), f.value(form)});
    return out;
}

QVector<CustomerColumn> changedColumns(const CustomerForm &shown, const CustomerForm &edited)
{
    QVector<CustomerColumn> out;
    int i = 0;
    for (const Field &f : kFields) {
        if (!sameControl(i, shown, edited))
            out.append({QString::fromLatin1(f.column), f.value(edited)});
        ++i;
    }
    return out;
}

QString selectList()
{
    QStringList names;
    for (const Field &f : kFields)
        names.append(QString::fromLatin1(f.column));
    return names.join(QLatin1Char(','));
}
}
