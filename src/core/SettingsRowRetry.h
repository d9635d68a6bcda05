#pragma once
// The settings row for what the main window starts from it (the reminder timer, the SMS
// sender): read now and, while it cannot be read, read again later, 2 s after the failure
// and twice as long after each further one, up to a minute. Nothing is started or turned
// off on a guess meanwhile: the readers act only on a row that was read.

#include "SettingsRow.h"

#include <QObject>
#include <QTimer>
#include <optional>

class SettingsRowRetry : public QObject
{
    Q_OBJECT
public:
    explicit SettingsRowRetry(QObject *parent = nullptr);

    // Reads the row of the database in use now; a failure is read again later (a read
    // already waiting keeps its turn).
    void read();
    // From a failed read until a read succeeds.
    bool waiting() const { return m_waiting; }

    static constexpr int kFirstRetryMs = 2000;
    static constexpr int kLongestRetryMs = 60000;

signals:
    // Each read that succeeds: the row, or nothing when the file holds none.
    void rowRead(const std::optional<SettingsRow::Values> &row);
    // The first failure after a read (told once, however often it is read again), and the
    // read that ends the wait.
    void waitingStarted(const QString &reason);
    void waitingEnded();

private:
    QTimer m_retry;
    int m_nextRetryMs = kFirstRetryMs;
    bool m_waiting = false;
};
