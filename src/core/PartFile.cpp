#include "PartFile.h"

#include "AppPaths.h"
#include "OwnFiles.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace PartFile
{

namespace
{
    const QLatin1String kSuffix(".tavpart");

    // ".<target name>.<process id>.<six characters>.tavpart"
    const QRegularExpression &partPattern()
    {
        static const QRegularExpression re(QStringLiteral("^\\..+\\.(\\d+)\\.[^./]{6}\\.tavpart$"));
        return re;
    }

    bool processRuns(qint64 pid)
    {
        if (pid <= 0)
            return false;
        if (pid == QCoreApplication::applicationPid())
            return true;
        return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
    }

    // The target's name with "-n" before its suffix.
    QString numbered(const QString &target, int n)
    {
        if (n <= 1)
            return target;
        const QFileInfo info(target);
        const QString suffix = info.suffix();
        const QString base = suffix.isEmpty() ? info.fileName() : info.completeBaseName();
        const QString name = suffix.isEmpty() ? QStringLiteral("%1-%2").arg(base).arg(n)
                                              : QStringLiteral("%1-%2.%3").arg(base).arg(n).arg(suffix);
        return QDir(info.path()).filePath(name);
    }

    // "<process id>.<digest of the folder>": one note per folder and process.
    const QRegularExpression &notePattern()
    {
        static const QRegularExpression re(QStringLiteral("^(\\d+)\\.[0-9a-f]{16}$"));
        return re;
    }

    QString noteName(qint64 pid, const QString &folder)
    {
        const QByteArray digest = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex();
        return QStringLiteral("%1.%2").arg(pid).arg(QString::fromLatin1(digest.left(16)));
    }

    // Noted on the disk before the first unfinished file is made in `folder`: a kill at
    // any moment after leaves the note that leads the next start there. A home that cannot
    // take it does not stop the export; the file is then swept only where the start looks.
    void noteFolder(const QString &folder)
    {
        const QString notes = notesFolder();
        if (notes.isEmpty())
            return;
        const QString note = QDir(notes).filePath(noteName(QCoreApplication::applicationPid(), folder));
        if (QFileInfo::exists(note))
            return;
        if (!QDir().mkpath(notes)
            || !QFile::setPermissions(
                notes, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
            qWarning("unfinished files in %s not noted: no folder %s", qPrintable(folder), qPrintable(notes));
            return;
        }
        QFile f(note);
        const QByteArray text = folder.toUtf8();
        // On the disk, name and all, so that not even a power cut loses it.
        const bool written = f.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            && f.write(text) == text.size() && f.flush() && ::fsync(f.handle()) == 0;
        if (!written) {
            qWarning("unfinished files in %s not noted: %s", qPrintable(folder), qPrintable(f.errorString()));
            return;
        }
        if (const int dir = ::open(QFile::encodeName(notes).constData(), O_RDONLY | O_DIRECTORY); dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }

    // Moves without ever replacing: false with errno EEXIST when the name is taken.
    bool moveIfFree(const QByteArray &from, const QByteArray &to)
    {
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno != EINVAL && errno != ENOSYS)
            return false;
        // A file system without that kind of rename: a second link made only where no
        // file is, then the part's own name taken away.
        if (::link(from.constData(), to.constData()) == 0) {
            ::unlink(from.constData());
            return true;
        }
        return false;
    }
}

QString refusal(const QString &target)
{
    return OwnFiles::refusal(target, OwnFiles::Use::Export);
}

QString notesFolder()
{
    const QString home = AppPaths::programFolder();
    return home.isEmpty() ? QString() : AppPaths::join(home, QStringLiteral(".unfinished-exports"));
}

QString create(const QString &target, QString *error)
{
    if (const QString refused = refusal(target); !refused.isEmpty()) {
        if (error)
            *error = refused;
        return {};
    }
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    noteFolder(folder);
    QTemporaryFile part(QDir(folder).filePath(
        QStringLiteral(".%1.%2.XXXXXX%3").arg(info.fileName()).arg(QCoreApplication::applicationPid()).arg(kSuffix)));
    part.setAutoRemove(false);
    if (!part.open()) {
        if (error)
            *error = part.errorString();
        return {};
    }
    part.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return part.fileName();
}

QString commit(const QString &part, const QString &target, Existing existing, QString *error)
{
    const QByteArray from = QFile::encodeName(part);
    // Refused at the end too: the database in use may have changed since the start.
    QString reason = refusal(target);
    if (!reason.isEmpty()) {
        QFile::remove(part);
        if (error)
            *error = reason;
        return {};
    }
    if (existing == Existing::Replace) {
        // rename() replaces an existing target in one step: a reader sees the old or the new file.
        if (std::rename(from.constData(), QFile::encodeName(target).constData()) == 0)
            return target;
        reason = QString::fromLocal8Bit(std::strerror(errno));
    } else {
        for (int n = 1; n < 1000; ++n) {
            const QString candidate = numbered(target, n);
            if (moveIfFree(from, QFile::encodeName(candidate)))
                return candidate;
            if (errno != EEXIST) {
                reason = QString::fromLocal8Bit(std::strerror(errno));
                break;
            }
        }
        if (reason.isEmpty())
            reason = QStringLiteral("no free name for %1").arg(target);
    }
    QFile::remove(part);
    if (error)
        *error = reason;
    return {};
}

bool isPartName(const QString &fileName)
{
    return partPattern().match(fileName).hasMatch();
}

int removeLeftovers(const QString &folder)
{
    int removed = 0;
    const QStringList names = QDir(folder).entryList({ QStringLiteral(".*") + kSuffix }, QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        const QRegularExpressionMatch m = partPattern().match(name);
        if (m.hasMatch() && !processRuns(m.captured(1).toLongLong()) && QFile::remove(QDir(folder).filePath(name)))
            ++removed;
    }
    return removed;
}

int removeNotedLeftovers()
{
    const QString notes = notesFolder();
    if (notes.isEmpty())
        return 0;
    int removed = 0;
    const QStringList names = QDir(notes).entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        const QRegularExpressionMatch m = notePattern().match(name);
        // A running copy still writes there; its own start sweeps nothing of it.
        if (!m.hasMatch() || processRuns(m.captured(1).toLongLong()))
            continue;
        const QString note = QDir(notes).filePath(name);
        QFile f(note);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString folder = QString::fromUtf8(f.readAll());
        f.close();
        // Only files of the unfinished kind go, so a note spoilt by a kill removes nothing else.
        if (QFileInfo(folder).isAbsolute() && QFileInfo(folder).isDir())
            removed += removeLeftovers(folder);
        QFile::remove(note);
    }
    return removed;
}

}
