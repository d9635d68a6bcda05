#pragma once
// The customer form fields shared by the new-customer and detail windows, and how
// each one is stored in `company`.

#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

struct CustomerForm {
    QString companyname;
    QString company_address;
    QString company_fax;
    QString tel;
    QString mobil;
    QString CustType;
    QString Custhy;
    QString CustZt;
    QString custLy;
    QString descript;
    QString ZHYE; // balance, as typed
    QString income; // available points, as typed
    QString ZGRS; // accumulated points, as typed
    QString XYD; // accumulated spending, as typed
    bool GK = false;

    bool operator==(const CustomerForm &) const = default;
};

// One column the form writes: its name and the value to store, or none when the
// column refuses the typed text (a figure that is no number).
struct CustomerColumn {
    QString column;
    std::optional<QVariant> value;
};

namespace CustomerFields
{
// Every column of the form in a fixed order, with the value to store.
QVector<CustomerColumn> columns(const CustomerForm &form);
// Only the columns whose control differs between `shown` and `edited`.
QVector<CustomerColumn> changedColumns(const CustomerForm &shown, const CustomerForm &edited);

// A figure box's text as the column takes it: money as a number, points as a whole
// number; empty or not a number gives none (the column keeps what it has).
std::optional<QVariant> moneyValue(const QString &typed);
std::optional<QVariant> pointsValue(const QString &typed);
// A stored figure as the box shows it (no trailing zeros); empty for no value.
QString figureText(const QVariant &stored);
}
