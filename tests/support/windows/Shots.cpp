/*
 * Grabs a window into a PNG, with an environment variable as the switch: unset or empty, nothing
 * is shown or written.
 */
#include "Shots.h"

#include <QDir>
#include <QTest>
#include <QWidget>

QString shotsFolder()
{
    return qEnvironmentVariable("TAVDESK_SHOTS");
}

bool saveShot(QWidget *window, const QString &name, ShotShow show)
{
    const QString dir = shotsFolder();
    if (dir.isEmpty() || !window)
        return false;
    if (show == ShotShow::ShowFirst) {
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            return false;
    }
    // A folder that cannot be made ends as a failed save.
    QDir().mkpath(dir);
    return window->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}
