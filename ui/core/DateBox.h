#pragma once
// The program's date box: the short date (2026/12/14), typed as an operator writes a date
// or picked from a calendar. A whole date typed over the selected text is read in every
// form readUserDateTime reads (2026/12/01, 2026/12/1, 2026-12-01, 20261201). A click
// selects the year, month or day under it, and what is typed next is laid into the date
// shown, so that the box always shows the date it will give:
// - one number replaces the part clicked (a year takes four digits);
// - a separator goes on to the next part, and so does a digit past a full part;
// - text that starts with a year (more than two digits, or three numbers) is a whole date
//   from the year, wherever the click was; text cut short keeps the rest of the date;
// - two numbers are the month and the day of the year shown.
// Up and Down step the part at the cursor; Alt+Down or F4 opens the calendar. What a
// window reads is the date as typed at that moment, also while the box still has the focus.

#include <QDate>
#include <QLineEdit>
#include <optional>

class DateBox : public QLineEdit
{
    Q_OBJECT
public:
    // What the box may hold besides a date.
    enum class Holds {
        // Always a date: text that names no day goes back to the last date on leaving.
        Date,
        // A date or nothing (that end of a range open); other text goes back as above.
        DateOrBlank,
        // Whatever is typed: the window reads the text and tells when it names no day.
        AnyText,
    };
    explicit DateBox(Holds holds, QWidget *parent = nullptr);

    // The day the text names; nullopt when it names none (blank, or no real day).
    std::optional<QDate> typedDate() const;
    // The date the window uses: the typed one, else the last date the box held (for
    // Holds::AnyText, none). Invalid when the box holds no date.
    QDate date() const;
    // Shows `date`; an invalid one blanks the box.
    void setDate(const QDate &date);
    // The calendar under the box, at its date (else today); a day picked there is taken.
    void showCalendar();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void settle();
    void step(int by);
    // Selects the year, month or day (0, 1, 2 in the order shown) and lays what is typed
    // next into the date around it.
    void selectPart(int index);
    bool typing() const;
    void showTyped();

    Holds m_holds;
    QDate m_last; // the date set or left in the box last; invalid when none
    // Typing after a part was selected: the text then, the part, what was typed since
    // (digits and separators) and the text shown for it. Other keys, a click, leaving the
    // box or a change of its text from elsewhere end it.
    struct Typing {
        QString before;
        int part = -1;
        QString keys;
        QString shown;
    } m_typing;
};
