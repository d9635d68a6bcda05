#pragma once
// System timers over QTimer, ticking through the event loop of the thread that starts them.

#include "SystemTimerSource.h"

#include <QHash>
#include <QObject>

class QTimer;

class QtSystemTimers : public QObject, public SystemTimerSource
{
public:
    QtSystemTimers();
    ~QtSystemTimers() override;
    qint32 SetTimer(qint32 interval, Callback callback) override;
    void KillTimer(qint32 idEvent) override;

private:
    QHash<qint32, QTimer *> m_timers;
    qint32 m_lastId = 0;
};
