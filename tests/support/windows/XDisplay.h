#pragma once
// The X display of a test that runs under a window manager of its own (scripts/with-openbox.sh
// starts both, and sets TAVDESK_WINDOW_MANAGER): the X tools it asks, and whether it can run.

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>

namespace XDisplay
{

// What `program` printed (nothing when it did not end within 10 s).
inline QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(10000))
        return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

inline bool windowManagerRuns()
{
    return run(QStringLiteral("xprop"), { QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK") })
        .contains(QLatin1String("window id"));
}

// Waits until `done` holds, the program going on meanwhile; false when it did not within `ms`.
template <class Done> bool waitFor(Done done, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

struct Unusable {
    QString why; // empty: the test can run
    bool failure = false; // the run asked for the window manager (with-openbox.sh), and it is not there
};

// Whether the test can run here, with these tools: not without them (a skip), nor off an X
// display or without a window manager (a failure when the run asked for one, else a skip).
inline Unusable unusable(const QStringList &tools)
{
    for (const QString &tool : tools)
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return { tool + QStringLiteral(" is not installed (scripts/deps.sh installs it)"), false };
    const bool required = !qEnvironmentVariableIsEmpty("TAVDESK_WINDOW_MANAGER");
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        if (required)
            return { QStringLiteral("not on an X display (QT_QPA_PLATFORM=xcb)"), true };
        return { QStringLiteral("needs an X display with a window manager (scripts/with-openbox.sh)"), false };
    }
    // The window manager may still be starting.
    const QDeadlineTimer deadline(required ? 10000 : 0);
    while (!windowManagerRuns()) {
        if (deadline.hasExpired())
            return { QStringLiteral("no window manager on this display"), required };
        QTest::qWait(100);
    }
    return {};
}

}
