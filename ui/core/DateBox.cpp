#include "DateBox.h"

#include "core/Seams.h"
#include "core/SharedHelpers.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>

namespace
{

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// What an operator types between the parts of a date: 2026/12/01, 2026-12-01, 2026.12.01.
bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.');
}

// The order of year, month and day in the short date: "yMd" for 2026/12/14.
QString partOrder()
{
    QString order;
    for (const QChar c : ShortDatePattern())
        if ((c == QLatin1Char('y') || c == QLatin1Char('M') || c == QLatin1Char('d')) && !order.contains(c))
            order += c;
    return order.size() == 3 ? order : QStringLiteral("yMd");
}

}

DateBox::DateBox(Holds holds, QWidget *parent)
    : QLineEdit(parent)
    , m_holds(holds)
{
    QAction *pick = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    pick->setToolTip(QStringLiteral("选择日期"));
    connect(pick, &QAction::triggered, this, &DateBox::showCalendar);
    connect(this, &QLineEdit::editingFinished, this, &DateBox::settle);
}

std::optional<QDate> DateBox::typedDate() const
{
    if (const std::optional<QDateTime> moment = readUserDateTime(text()))
        return moment->date();
    return std::nullopt;
}

QDate DateBox::date() const
{
    if (const std::optional<QDate> typed = typedDate())
        return *typed;
    if (m_holds == Holds::AnyText || (m_holds == Holds::DateOrBlank && text().trimmed().isEmpty()))
        return {};
    return m_last;
}

void DateBox::setDate(const QDate &date)
{
    m_last = date;
    setText(date.isValid() ? FormatShortDate(date) : QString());
}

// Leaving the box: it shows the date the window will use, in the short form, and keeps
// it for when the text names no day (a half-typed date goes back to it, not to a part).
void DateBox::settle()
{
    if (const std::optional<QDate> typed = typedDate()) {
        setDate(*typed);
        return;
    }
    const bool blank = text().trimmed().isEmpty();
    if (m_holds == Holds::AnyText || (m_holds == Holds::DateOrBlank && blank)) {
        if (blank)
            m_last = QDate();
        return;
    }
    setDate(m_last);
}

void DateBox::showCalendar()
{
    auto *calendar = new QCalendarWidget(this);
    calendar->setWindowFlags(Qt::Popup);
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    const QDate shown = date();
    calendar->setSelectedDate(shown.isValid() ? shown : appClock().today());
    const auto take = [this, calendar](const QDate &picked) {
        setDate(picked);
        calendar->close();
        setFocus(Qt::PopupFocusReason);
    };
    connect(calendar, &QCalendarWidget::clicked, this, take);
    connect(calendar, &QCalendarWidget::activated, this, take);
    calendar->move(mapToGlobal(QPoint(0, height())));
    calendar->show();
    calendar->setFocus(Qt::PopupFocusReason);
}

void DateBox::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Coming by the keyboard or with its window, the whole date is typed over.
    switch (event->reason()) {
    case Qt::MouseFocusReason:
    case Qt::PopupFocusReason:
        break;
    default:
        selectAll();
    }
}

void DateBox::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    // A click (no drag) takes the year, month or day under it, as a date picker does.
    if (event->button() != Qt::LeftButton || hasSelectedText())
        return;
    const auto [start, length] = partAt(cursorPosition());
    if (length > 0)
        setSelection(start, length);
}

void DateBox::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && mods == Qt::AltModifier)) {
        showCalendar();
        return;
    }
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && mods == Qt::NoModifier) {
        step(event->key() == Qt::Key_Up ? 1 : -1);
        return;
    }
    // As a date picker takes a whole date typed into one part: a separator goes on to the
    // next part, and so does a digit typed into a part that is full.
    const QString typed = event->text();
    if (typed.size() == 1 && (mods & ~Qt::ShiftModifier) == Qt::NoModifier) {
        const QChar c = typed.at(0);
        const int at = hasSelectedText() ? selectionEnd() : cursorPosition();
        if (isSeparator(c) && selectNextPart(at))
            return;
        if (isDigit(c) && !hasSelectedText() && partFullAt(at))
            selectNextPart(at); // the digit then replaces it
    }
    QLineEdit::keyPressEvent(event);
}

bool DateBox::partFullAt(int at) const
{
    const auto [start, length] = partAt(at);
    if (length == 0 || start + length != at)
        return false;
    const QString t = text();
    int index = 0;
    for (int i = 0; i < start; ++i)
        if (isDigit(t.at(i)) && (i == 0 || !isDigit(t.at(i - 1))))
            ++index;
    if (index > 2)
        return false;
    return length >= (partOrder().at(index) == QLatin1Char('y') ? 4 : 2);
}

bool DateBox::selectNextPart(int at)
{
    const QString t = text();
    int next = at;
    while (next < t.size() && isDigit(t.at(next)))
        ++next;
    while (next < t.size() && !isDigit(t.at(next)))
        ++next;
    if (next >= t.size())
        return false;
    setSelection(next, partAt(next).second);
    return true;
}

std::pair<int, int> DateBox::partAt(int at) const
{
    const QString t = text();
    int start = at;
    if (start > 0 && isDigit(t.at(start - 1)))
        --start;
    if (start >= t.size() || !isDigit(t.at(start)))
        return { at, 0 };
    while (start > 0 && isDigit(t.at(start - 1)))
        --start;
    int end = start;
    while (end < t.size() && isDigit(t.at(end)))
        ++end;
    return { start, end - start };
}

void DateBox::selectPart(int index)
{
    const QString t = text();
    int found = -1;
    for (int i = 0; i < t.size(); ++i) {
        if (!isDigit(t.at(i)) || (i > 0 && isDigit(t.at(i - 1))))
            continue;
        if (++found == index) {
            setSelection(i, partAt(i).second);
            return;
        }
    }
}

// Up and Down: the part at the cursor one up or down, the others kept.
void DateBox::step(int by)
{
    const QString t = text();
    const int at = hasSelectedText() ? selectionStart() : cursorPosition();
    const int start = partAt(at).second > 0 ? partAt(at).first : at;
    int index = 0;
    for (int i = 0; i < start && i < t.size(); ++i)
        if (isDigit(t.at(i)) && (i == 0 || !isDigit(t.at(i - 1))))
            ++index;
    if (partAt(at).second == 0)
        index = 2; // no part under the cursor: the day
    QDate day = date();
    if (!day.isValid())
        day = appClock().today();
    const QChar part = partOrder().at(qBound(0, index, 2));
    if (part == QLatin1Char('y'))
        day = day.addYears(by);
    else if (part == QLatin1Char('M'))
        day = day.addMonths(by);
    else
        day = day.addDays(by);
    if (!day.isValid())
        return;
    setDate(day);
    selectPart(qBound(0, index, 2));
}
