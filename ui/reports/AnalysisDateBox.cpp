/*
 * Puts an arrow button in the text box that drops a calendar under it; a clicked day is written
 * back through setDate as short text.
 */
#include "AnalysisDateBox.h"

#include "core/Seams.h"
#include "core/SharedHelpers.h"
#include "orders/OrderPurge.h"

#include <QAction>
#include <QCalendarWidget>
#include <QStyle>

AnalysisDateBox::AnalysisDateBox(QWidget *parent)
    : QLineEdit(parent)
{
    QAction *pick = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    pick->setToolTip(QStringLiteral("选择日期"));
    connect(pick, &QAction::triggered, this, &AnalysisDateBox::showCalendar);
}

// An invalid date empties the box.
void AnalysisDateBox::setDate(const QDate &date)
{
    setText(date.isValid() ? FormatShortDate(date) : QString());
}

void AnalysisDateBox::showCalendar()
{
    auto *calendar = new QCalendarWidget(this);
    calendar->setWindowFlags(Qt::Popup);
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    // Text that parseDay can't read opens the calendar at the app clock's today; the box's text
    // stays until a day is clicked.
    calendar->setSelectedDate(OrderPurge::parseDay(text()).value_or(appClock().today()));
    connect(calendar, &QCalendarWidget::clicked, this, [this, calendar](const QDate &date) {
        setDate(date);
        calendar->close();
    });
    calendar->move(mapToGlobal(QPoint(0, height())));
    calendar->show();
}
