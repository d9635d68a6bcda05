/*
 * Builds the program's paths from one root, app().ProgramFolder, which is read at each call, so a
 * changed root moves them all. chooseHome() only works out a root and stores nothing. No folder is
 * created here.
 */
#include "AppPaths.h"

#include "AppState.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace AppPaths
{

QString chooseHome(const QStringList &arguments)
{
    const int at = arguments.indexOf(QStringLiteral("--home"));
    // A "--home" that ends the arguments has no value and falls through to the environment. A
    // relative folder is made absolute, so a later change of working folder does not move it.
    if (at >= 0 && at + 1 < arguments.size())
        return QDir(arguments.at(at + 1)).absolutePath();
    const QString env = qEnvironmentVariable("TAVDESK_HOME");
    if (!env.isEmpty())
        return QDir(env).absolutePath();
    return QDir(QDir::homePath()).filePath(QStringLiteral(".local/share/tavdesk"));
}

QString join(const QString &folder, const QString &name)
{
    // QDir returns an absolute name unchanged, so the name must be relative to land under the
    // folder.
    return QDir(folder).filePath(name);
}
QString programFolder()
{
    return app().ProgramFolder;
}
QString dataFolder()
{
    return join(programFolder(), QStringLiteral("tavio"));
}
QString localMainDatabase()
{
    return join(dataFolder(), QStringLiteral("tavio.tvd"));
}
QString localSmsDatabase()
{
    return join(dataFolder(), QStringLiteral("SMS.mdb"));
}
QString mobilDatabase()
{
    return join(programFolder(), QStringLiteral("MobilDB.mdb"));
}
QString exportFolder()
{
    return programFolder();
}

QString defaultRecordingFolder()
{
    return join(programFolder(), QStringLiteral("WavFile"));
}
QString pictureFolder()
{
    return join(programFolder(), QStringLiteral("bmp"));
}
QString settingsFile()
{
    return join(programFolder(), QStringLiteral("tavdesk.ini"));
}
QString callJournal()
{
    return join(programFolder(), QStringLiteral("calls.journal"));
}

QString browseStart(const QString &current)
{
    const QString set = current.trimmed();
    if (!set.isEmpty()) {
        // A path that no longer exists is neither folder nor file and falls back to the program's
        // home.
        const QFileInfo info(set);
        if (info.isDir())
            return info.absoluteFilePath();
        // A file that is set (an import source, a picture) opens its own folder.
        if (info.isFile())
            return info.absolutePath();
    }
    return programFolder();
}

}
