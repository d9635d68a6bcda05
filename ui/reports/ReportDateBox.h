#pragma once
// The date pickers of the reports: a date in the user's short form (four-digit year)
// with a calendar to pick from, which can also be left without a date (stepping below
// the first day, or setEmpty()); it then shows nothing and holds no date.

#include <QDate>
#include <QDateEdit>
#include <optional>

class ReportDateBox : public QDateEdit
{
    Q_OBJECT
public:
    explicit ReportDateBox(const QString &objectName, QWidget *parent = nullptr);

    // The date shown, or nothing when the box is empty.
    std::optional<QDate> value() const;
    void setValue(const QDate &date);
    void setEmpty();
};
