#include "ReportDateBox.h"

#include "core/SharedHelpers.h"

namespace
{
// The date that stands for "no date": one below anything a shop records.
const QDate kNoDate(1900, 1, 1);

QString displayPattern()
{
    QString p = ShortDatePattern();
    if (!p.contains(QLatin1String("yyyy"))) {
        if (p.contains(QLatin1String("yy")))
            p.replace(QLatin1String("yy"), QLatin1String("yyyy"));
        else if (p.contains(QLatin1Char('y')))
            p.replace(QLatin1Char('y'), QLatin1String("yyyy"));
    }
    return p;
}
}

ReportDateBox::ReportDateBox(const QString &objectName, QWidget *parent)
    : QDateEdit(parent)
{
    setObjectName(objectName);
    setCalendarPopup(true);
    setDisplayFormat(displayPattern());
    setMinimumDate(kNoDate);
    setSpecialValueText(QStringLiteral(" "));
}

std::optional<QDate> ReportDateBox::value() const
{
    const QDate d = date();
    if (!d.isValid() || d == minimumDate())
        return std::nullopt;
    return d;
}

void ReportDateBox::setValue(const QDate &date)
{
    setDate(date);
}

void ReportDateBox::setEmpty()
{
    setDate(minimumDate());
}
