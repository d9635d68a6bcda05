#pragma once
// The customer form fields shared by the new-customer and detail windows, and how
// each one is stored in `company`.

#include "core/Result.h"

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

// One column the form writes: its name and the value to store, or none for a figure box
// left empty (the column keeps what it has).
struct CustomerColumn {
    QString column;
    std::optional<QVariant> value;
};

namespace CustomerFields
{
// Every column of the form in a fixed order, with the value to store. A figure is read as
// NumberBox reads a box in its locale forms ("1,000", "1e3", full-width digits): money to
// four decimals, points rounded to whole ones, halves away from zero (12.5 is 13).
// Refused, with the message that names the box, when a figure is no number or is beyond
// what its column keeps.
Result<QVector<CustomerColumn>> columns(const CustomerForm &form);
// Only the columns whose control differs between `shown` and `edited`: a figure left as
// it was shown is not read again.
Result<QVector<CustomerColumn>> changedColumns(const CustomerForm &shown, const CustomerForm &edited);

// A number read from another file by the import: money as a number; empty or not a number
// gives none.
std::optional<QVariant> moneyValue(const QString &typed);
// A stored figure as the box shows it (no trailing zeros); empty for no value.
QString figureText(const QVariant &stored);

inline const QString kBalanceBox = QStringLiteral("帐户余额");
inline const QString kPointsBox = QStringLiteral("可用积分");
inline const QString kTotalPointsBox = QStringLiteral("累计积分");
inline const QString kSpendingBox = QStringLiteral("累计消费");
}
