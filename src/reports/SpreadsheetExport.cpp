#include "SpreadsheetExport.h"

#include "core/AppPaths.h"
#include "core/Database.h"
#include "core/Seams.h"
#include "core/WrittenFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace
{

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
    // The home is private (the start makes it so); the workbooks stay there, as the
    // customer list's export does, until the operator removes them.
    m_file = std::make_unique<SpreadsheetFile>(nameFor(exportFolder(), title), QString(), PartFile::Existing::Keep);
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
    if (!m_opened)
        return Result<QString>::failure(m_file->error());
    m_opened = false;
    if (!m_file->finish())
        return Result<QString>::failure(m_file->error());
    return m_file->targetPath();
}

Result<QString> SpreadsheetExport::write(
    const QString &title, const std::function<void(const RowSink &)> &rows, const std::function<bool()> &stopped)
{
    const auto isStopped = [&stopped] { return stopped && stopped(); };
    SpreadsheetExport sheet(title);
    try {
        rows([&](const QVariantList &row) { return !isStopped() && sheet.append(row); });
    } catch (const DbError &e) {
        // The sheet is abandoned with what it holds; a read the stop interrupted is no failure.
        return Result<QString>::failure(isStopped() ? cancelledMessage() : failedMessage(e.message()));
    }
    if (isStopped())
        return Result<QString>::failure(cancelledMessage());
    const Result<QString> done = sheet.finish();
    if (!done)
        return Result<QString>::failure(failedMessage(done.error()));
    // Stopped while the workbook was closed: the operator was told nothing would be written.
    if (isStopped()) {
        QFile::remove(*done);
        return Result<QString>::failure(cancelledMessage());
    }
    return done;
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
