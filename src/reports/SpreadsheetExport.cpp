#include "SpreadsheetExport.h"

#include "core/AppPaths.h"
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

// The name of this second's export; a second one of the same second gets "-2" when it
// is finished (the name is taken only by the finished workbook).
QString nameFor(const QString &folder, const QString &title)
{
    const QString stamp = appClock().now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return QDir(folder).filePath(QStringLiteral("%1-%2.xlsx").arg(title, stamp));
}

}

QString SpreadsheetExport::exportFolder()
{
    return AppPaths::exportFolder();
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
    m_file = std::make_unique<SpreadsheetFile>(nameFor(folder, title), QString(), PartFile::Existing::Keep);
    if (ours)
        m_opened = m_file->open();
}

// An unfinished workbook goes with its file.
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
            why.isEmpty() ? QStringLiteral("导出文件夹 %1 不是本用户私有的").arg(exportFolder()) : why);
    }
    m_opened = false;
    if (!m_file->finish())
        return Result<QString>::failure(m_file->error());
    return m_file->targetPath();
}

Result<QString> SpreadsheetExport::write(const QString &title, const std::function<void(const RowSink &)> &rows)
{
    SpreadsheetExport sheet(title);
    try {
        rows([&sheet](const QVariantList &row) { return sheet.append(row); });
    } catch (const DbError &e) {
        // The sheet is abandoned with what it holds.
        return Result<QString>::failure(failedMessage(e.message()));
    }
    const Result<QString> done = sheet.finish();
    if (!done)
        return Result<QString>::failure(failedMessage(done.error()));
    return done;
}

Result<QString> SpreadsheetExport::workbook(const std::optional<Result<QString>> &outcome)
{
    if (!outcome)
        return Result<QString>::failure(failedMessage(DbErrorText::sentence(DbErrorText::Kind::CannotOpen)));
    return *outcome;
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
