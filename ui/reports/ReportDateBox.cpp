/*
 * Adds a blank state to the date box: a null date clears it, and an invalid one reads back as
 * std::nullopt.
 */
#include "ReportDateBox.h"

ReportDateBox::ReportDateBox(const QString &objectName, QWidget *parent)
    : DateBox(Holds::DateOrBlank, parent)
{
    setObjectName(objectName);
}

std::optional<QDate> ReportDateBox::value() const
{
    const QDate d = date();
    if (!d.isValid())
        return std::nullopt;
    return d;
}

void ReportDateBox::setValue(const QDate &date)
{
    setDate(date);
}

void ReportDateBox::setEmpty()
{
    setDate(QDate());
}
