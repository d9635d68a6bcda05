#include "SpreadsheetExport.h"

#include "core/Database.h"
#include "core/Seams.h"
#include "core/WrittenFile.h"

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

// A name no other export has: the empty file made here holds it until the workbook
// replaces it, so two exports of one second never write to one file.
QString claimName(const QString &folder, const QString &title)
{
    const QString stamp = appClock().now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QDir dir(folder);
    for (int n = 1; n < 1000; ++n) {
        const QString name = n == 1 ? QStringLiteral("%1-%2.xlsx").arg(title, stamp)
                                    : QStringLiteral("%1-%2-%3.xlsx").arg(title, stamp).arg(n);
        QFile claim(dir.filePath(name));
        if (claim.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return claim.fileName();
    }
    return {};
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
    const QString path = ours ? claimName(folder, title) : QString();
    m_file = std::make_unique<SpreadsheetFile>(path);
    m_claimed = !path.isEmpty();
    if (m_claimed)
        m_opened = m_file->open();
}

SpreadsheetExport::~SpreadsheetExport()
{
    // An export that did not finish gives its name back.
    if (m_claimed && !m_finished)
        QFile::remove(m_file->targetPath());
}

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
    m_finished = true;
    return m_file->targetPath();
}

Status SpreadsheetExport::open(const QString &path)
{
    return WrittenFile::open(path);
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

Result<QString> SpreadsheetExport::write(const QString &title, const std::function<void(const Sink &)> &rows)
{
    SpreadsheetExport sheet(title);
    try {
        rows([&sheet](const QVariantList &row) { return sheet.append(row); });
    } catch (const DbError &e) {
        return Result<QString>::failure(e.message()); // the sheet gives its name back
    }
    return sheet.finish();
}

QString SpreadsheetExport::failedMessage(const QString &why)
{
    return QStringLiteral("导出到Excel文件失败，没有写入文件。\n%1").arg(why);
}
