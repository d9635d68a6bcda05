#pragma once
// The call-record window: one day's calls with their customers, day stepping and
// sorting. It is loaded hidden at start-up and lives for the whole run, because it
// also hosts the telephone-box poll (Timer1), which hands each caller ID to the intake
// service, and the values of the last call. Its unload closes the telephone box. The
// day it shows follows the notices of calls, recordings and customers.

#include "callerid/CallerIdIntake.h"
#include "core/ChangeNotices.h"
#include "ui/core/CallListView.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QTableWidget;
class QTimer;
class TelephoneBoxMonitor;

namespace callerid
{
class CaptionButton;
}

class QmMain : public QWidget
{
    Q_OBJECT
public:
    explicit QmMain(QWidget *parent = nullptr);
    ~QmMain() override;

    // Public values read and written by the intake and by other windows.
    QString PhoneID; // digits of the last caller number as received
    QString TelNo; // cleaned number pending for the next recording
    QString RecordFlag; // the settings row's recording switch at the last caller ID ("1": record)
    QString Openitem; // unused

    // Fax channels of the opened box, closed at unload (0 until the box is opened).
    int FaxChannelCount = 0;

    QFrame *Picture2;
    QLabel *lblMonth;
    QLabel *lblDay;
    QLabel *lblToday;
    callerid::CaptionButton *image12; // "当天"
    callerid::CaptionButton *image14; // "上一天"
    callerid::CaptionButton *image16; // "下一天"
    callerid::CaptionButton *Command1; // "关闭"
    QLabel *Label1_3;
    QLineEdit *tvDay;
    QLabel *Label1_5;
    QLineEdit *ldian;
    CallListView *ListView3;
    QLabel *Label1_4;
    QComboBox *cboMODEM;
    QTableWidget *StatusGridV;
    QTimer *Timer1; // the box's 50 ms poll; disabled until the box is opened

    // Fills the list with the calls of the day written in `dayText` (the short date of tvDay).
    void LoadDayCalls(const QString &dayText);
    // What "当天" does: today into tvDay, then its calls.
    void showToday();
    // Reloads the day shown (after a call was changed or deleted elsewhere).
    void reloadShownDay();
    // The day that tvDay shows.
    QDate shownDay() const;
    // The place of a listed call in the day's newest-first order (1 for the newest): the
    // number its row shows.
    int placeOf(const QString &dateTime, qint64 id) const;

    // The caller-ID intake (CallIntake) of the raw number the box delivered; keeps the
    // cleaned number, the digits and the recording switch of this call.
    void LogIncomingCall(const QString &raw, int line = -1);
    // Puts a call just logged at the top of today's list, numbered with the others (and
    // in its place when the list is sorted).
    void addNewCall(const LoggedCall &call);

    // Opens the telephone box at start-up: its channels idle with caller-ID detection
    // armed, one status row per channel, and Timer1 polling every 50 ms. False (and no
    // poll) when the box does not open.
    bool openTelephoneBox();
    TelephoneBoxMonitor &monitor() { return *m_monitor; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // A call was logged: today's calls, the new one added alone where today is listed.
    void showLoggedCall(const LoggedCall &call);
    // One call's note changed, or the call went: that row alone.
    void updateCall(qint64 rowId);
    void removeCall(qint64 rowId);
    // A customer added, changed or removed: the rows whose number it may match now are
    // looked up again, and no other.
    void customerChanged(const QString &key);
    void showRecording(qint64 rowId);
    CallRow *itemOfCall(qint64 rowId) const;
    void addRow(CallRow *item, const QString &dateTime, qint64 id);
    void countRows();
    void resort();
    void showRecordingWhole(const QString &name);
    void stepDay(int days);
    void sortByColumn(int column);
    void unload();
    void showChannel(int channel);

    bool m_sortOn = false;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_unloaded = false;
    std::unique_ptr<TelephoneBoxMonitor> m_monitor;
    // A call came in while the window was hidden: its list of the day is filled when shown.
    bool m_dayListStale = false;
    bool m_countStale = false; // the rows changed while hidden: ldian is set when shown
    // The call-log row of the last caller ID (0 when none was written).
    qint64 m_lastCallRow = 0;
    // The listed calls in the day's order (oldest first), by which each row shows its
    // number, and each call's row: a new or deleted call moves the numbers of the others
    // without a write to any of them.
    struct CallKey {
        QString dateTime;
        qint64 id = 0;
        bool operator<(const CallKey &o) const { return dateTime != o.dateTime ? dateTime < o.dateTime : id < o.id; }
    };
    std::vector<CallKey> m_keys;
    QHash<qint64, CallRow *> m_rows;
};

// The day text of tvDay back as a date (the short date with a four-digit year).
QDate parseShownDay(const QString &text);
