#pragma once
// The program's date box: the short date (2026/12/14), typed as an operator writes a date
// or picked from a calendar. A whole date typed over the selected text is read in every
// form readUserDateTime reads (2026/12/01, 2026/12/1, 2026-12-01, 20261201); a click
// selects the year, month or day under it, so that what is typed next replaces that part
// alone, and a separator (or a digit past a full part) goes on to the next part, so that
// a whole date typed there is taken too; Up and Down step that part; Alt+Down or F4
// opens the calendar. What a window reads is the date as typed at that moment, also
// while the box still has the focus.

#include <QDate>
#include <QLineEdit>
#include <optional>
#include <utility>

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
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void settle();
    void step(int by);
    // The run of digits at text position `at`: its start and length (length 0: none).
    std::pair<int, int> partAt(int at) const;
    void selectPart(int index);
    // Whether the cursor at `at` ends a year of four digits or a month or day of two.
    bool partFullAt(int at) const;
    // Selects the part after the one at `at`; false when there is none.
    bool selectNextPart(int at);

    Holds m_holds;
    QDate m_last; // the date set or left in the box last; invalid when none
};
