#pragma once
// The date boxes of the reports: a date typed or picked from a calendar, or nothing when
// the operator clears the box (that end of the range open).

#include "ui/core/DateBox.h"

#include <QDate>
#include <optional>

class ReportDateBox : public DateBox
{
    Q_OBJECT
public:
    explicit ReportDateBox(const QString &objectName, QWidget *parent = nullptr);

    // The date the box holds, or nothing when it is empty.
    std::optional<QDate> value() const;
    void setValue(const QDate &date);
    void setEmpty();
};
