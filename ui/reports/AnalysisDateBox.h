#pragma once
// A date box of the analysis windows: the short date as text, which the operator may
// type, pick from a calendar, or clear to leave that end of the range open.

#include <QDate>
#include <QLineEdit>

class AnalysisDateBox : public QLineEdit
{
    Q_OBJECT
public:
    explicit AnalysisDateBox(QWidget *parent = nullptr);
    void setDate(const QDate &date);

private:
    void showCalendar();
};
