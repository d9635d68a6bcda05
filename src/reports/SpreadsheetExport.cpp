#include "SpreadsheetExport.h"

#include "core/Seams.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace
{

// Old exports are the user's copies to look at, not to keep: a day later they go.
void removeOldExports(const QString &folder)
{
    const QDateTime cutOff = QDateTime::currentDateTime().addDays(-1);
    const QFileInfoList files = QDir(folder).entryInfoList({ QStringLiteral("*.xlsx") }, QDir::Files | QDir::Hidden);
    for (const QFileInfo &f : files)
        if (f.lastModified() < cutOff)
            QFile::remove(f.absoluteFilePath());
}

QString freeName(const QString &folder, const QString &title)
{
    const QString stamp = appClock().now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QDir dir(folder);
    QString name = QStringLiteral("%1-%2.xlsx").arg(title, stamp);
    for (int n = 2; QFileInfo::exists(dir.filePath(name)); ++n)
        name = QStringLiteral("%1-%2-%3.xlsx").arg(title, stamp).arg(n);
    return dir.filePath(name);
}

}

QString SpreadsheetExport::exportFolder()
{
    return QDir(QDir::tempPath()).filePath(QStringLiteral("tavdesk-exports-%1").arg(::getuid()));
}

SpreadsheetExport::SpreadsheetExport(const QString &title)
{
    const QString folder = exportFolder();
    QDir().mkpath(folder);
    const QFileInfo info(folder);
    // The folder holds customer data: it must be ours and closed to others.
    const bool ours = info.isDir() && !info.isSymLink() && info.ownerId() == ::getuid();
    if (ours) {
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        removeOldExports(folder);
    }
    m_file = std::make_unique<SpreadsheetFile>(freeName(folder, title));
    if (ours)
        m_opened = m_file->open();
}

SpreadsheetExport::~SpreadsheetExport() = default;

bool SpreadsheetExport::append(const QVariantList &row)
{
    return m_opened && m_file->appendRow(row);
}

QString SpreadsheetExport::filePath() const
{
    return m_file->targetPath();
}

Result<QString> SpreadsheetExport::finish()
{
    if (!m_opened) {
        const QString why = m_file->error();
        return Result<QString>::failure(
            why.isEmpty() ? QStringLiteral("export folder %1 is not private").arg(exportFolder()) : why);
    }
    m_opened = false;
    if (!m_file->finish())
        return Result<QString>::failure(m_file->error());
    return m_file->targetPath();
}

Status SpreadsheetExport::open(const QString &path)
{
    if (!launcher().openFile(path))
        return Status::failure(QStringLiteral("no program opened %1").arg(path));
    return {};
}

Result<QString> SpreadsheetExport::finishAndOpen()
{
    Result<QString> done = finish();
    if (!done)
        return done;
    if (const Status opened = open(*done); !opened)
        return Result<QString>::failure(opened.error());
    return done;
}
