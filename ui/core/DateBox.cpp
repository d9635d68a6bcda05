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

struct Run {
    int start;
    int length;
};

// The runs of digits of `text`: the parts of a date as the box shows it.
QList<Run> digitRuns(const QString &text)
{
    QList<Run> runs;
    for (int i = 0; i < text.size(); ++i) {
        if (!isDigit(text.at(i)))
            continue;
        int end = i;
        while (end < text.size() && isDigit(text.at(end)))
            ++end;
        runs.append({ i, end - i });
        i = end;
    }
    return runs;
}

// The run at text position `at` (also the one that ends there); -1 when none.
int runAt(const QList<Run> &runs, int at)
{
    for (int i = 0; i < runs.size(); ++i)
        if (at >= runs.at(i).start && at <= runs.at(i).start + runs.at(i).length)
            return i;
    return -1;
}

struct Laid {
    QString text;
    int part; // the part the next key goes into
    bool whole; // that part is to be typed over (selected), else the cursor ends it
};

// `keys` typed after a click on part `clicked` of the date `before`, laid into it as the
// box's comment says; nullopt when they do not fit a date's three parts.
std::optional<Laid> lay(const QString &before, int clicked, const QString &keys)
{
    const QList<Run> runs = digitRuns(before);
    if (runs.size() != 3)
        return std::nullopt;
    QStringList numbers { QString() };
    for (const QChar c : keys) {
        if (isSeparator(c))
            numbers.append(QString());
        else
            numbers.last() += c;
    }
    const QString order = partOrder();
    const int year = int(order.indexOf(QLatin1Char('y')));
    int from = clicked;
    if (numbers.first().isEmpty()) {
        // A separator first: on from the part clicked.
    } else if (numbers.first().size() > 2 || numbers.size() >= 3) {
        // A year first: a whole date, or one cut short. A short date that does not start
        // with the year has the text read as typed.
        if (year != 0 && numbers.first().size() > 2)
            return std::nullopt;
        from = 0;
    } else if (numbers.size() == 2) {
        from = year == 0 ? 1 : 0; // the month and the day
    }
    QStringList parts;
    for (const Run &r : runs)
        parts.append(before.mid(r.start, r.length));
    int part = from;
    int filled = 0;
    for (const QChar c : keys) {
        const int width = order.at(part) == QLatin1Char('y') ? 4 : 2;
        if (isSeparator(c) || filled == width) {
            if (++part > 2)
                return std::nullopt;
            filled = 0;
            if (isSeparator(c))
                continue;
        }
        parts[part] = filled == 0 ? QString(c) : parts.at(part) + c;
        ++filled;
    }
    QString text = before.left(runs.at(0).start);
    for (int i = 0; i < 3; ++i) {
        text += parts.at(i);
        const int gapFrom = runs.at(i).start + runs.at(i).length;
        text += i < 2 ? before.mid(gapFrom, runs.at(i + 1).start - gapFrom) : before.mid(gapFrom);
    }
    return Laid { text, part, filled == 0 };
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

void DateBox::focusOutEvent(QFocusEvent *event)
{
    m_typing = {};
    QLineEdit::focusOutEvent(event);
}

void DateBox::mousePressEvent(QMouseEvent *event)
{
    m_typing = {};
    QLineEdit::mousePressEvent(event);
}

void DateBox::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    // A click (no drag) takes the year, month or day under it, as a date picker does.
    if (event->button() != Qt::LeftButton || hasSelectedText())
        return;
    const int part = runAt(digitRuns(text()), cursorPosition());
    if (part >= 0)
        selectPart(part);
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
    if (typing()) {
        const QString typed = event->text();
        if (typed.size() == 1 && (mods & ~Qt::ShiftModifier) == Qt::NoModifier
            && (isDigit(typed.at(0)) || isSeparator(typed.at(0)))) {
            m_typing.keys += typed;
            showTyped();
            return;
        }
        if (event->key() == Qt::Key_Backspace && mods == Qt::NoModifier && !m_typing.keys.isEmpty()) {
            m_typing.keys.chop(1);
            showTyped();
            return;
        }
    }
    m_typing = {};
    QLineEdit::keyPressEvent(event);
}

bool DateBox::typing() const
{
    // A text set from elsewhere (a picked day, the window) ends the typing.
    return m_typing.part >= 0 && text() == m_typing.shown;
}

void DateBox::showTyped()
{
    const std::optional<Laid> laid = lay(m_typing.before, m_typing.part, m_typing.keys);
    if (!laid) {
        // Keys that fit no date stand as typed: the box shows what it will be read as.
        setText(m_typing.keys);
    } else {
        setText(laid->text);
        const Run at = digitRuns(laid->text).at(laid->part);
        if (laid->whole)
            setSelection(at.start, at.length);
        else
            setCursorPosition(at.start + at.length);
    }
    m_typing.shown = text();
}

void DateBox::selectPart(int index)
{
    const QList<Run> runs = digitRuns(text());
    m_typing = {};
    if (index < 0 || index >= runs.size())
        return;
    setSelection(runs.at(index).start, runs.at(index).length);
    if (runs.size() == 3)
        m_typing = { text(), index, QString(), text() };
}

// Up and Down: the part at the cursor one up or down, the others kept.
void DateBox::step(int by)
{
    const QList<Run> runs = digitRuns(text());
    const int at = hasSelectedText() ? selectionStart() : cursorPosition();
    int index = runAt(runs, at);
    if (index < 0 || index > 2)
        index = 2; // no part under the cursor: the day
    QDate day = date();
    if (!day.isValid())
        day = appClock().today();
    const QChar part = partOrder().at(index);
    if (part == QLatin1Char('y'))
        day = day.addYears(by);
    else if (part == QLatin1Char('M'))
        day = day.addMonths(by);
    else
        day = day.addDays(by);
    if (!day.isValid())
        return;
    setDate(day);
    selectPart(index);
}
