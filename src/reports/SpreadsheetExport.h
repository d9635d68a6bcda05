#pragma once
// The reports' export: every click writes a new workbook (rows from A1, no heading
// row) into the export folder, where the customer list's export goes too, and opens it
// with the desktop's default program for spreadsheets. It is written beside its final
// name and takes that name only when complete; a read or a write that fails leaves
// nothing under a workbook's name, and nothing is opened.

#include "core/Result.h"
#include "core/SpreadsheetFile.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

class SpreadsheetExport
{
public:
    // `title` starts the file name (the window's caption), so the spreadsheet program
    // shows which report it holds.
    explicit SpreadsheetExport(const QString &title);
    ~SpreadsheetExport();

    // False once writing failed; later rows are ignored.
    bool append(const QVariantList &row);
    // Finishes the workbook: its path, or why there is none. Any thread.
    Result<QString> finish();
    // Hands a finished workbook to the desktop's program (the user-interface thread).
    static Status open(const QString &path);
    // Both steps at once.
    Result<QString> finishAndOpen();

    // The workbook's name: the one it will have, and once finished the one it got (a
    // second export of the same second takes the next free name).
    QString filePath() const;

    // AppPaths::exportFolder(): the program's home.
    static QString exportFolder();

    // Takes one row; false once writing failed.
    using RowSink = std::function<bool(const QVariantList &)>;
    using Sink = RowSink;
    // A whole export: `rows` hands every row to the sink and may throw DbError. The new
    // workbook's path, or failedMessage() with the reason: nothing is left then. Once
    // `stopped` says so (a cancel), the sink takes no more rows and the export ends with
    // cancelledMessage(), leaving no workbook, also when the stop came as it was finished.
    static Result<QString> write(const QString &title, const std::function<void(const RowSink &)> &rows,
        const std::function<bool()> &stopped = {});
    // What the operator reads when an export failed.
    static QString failedMessage(const QString &reason)
    {
        return QStringLiteral("导出到Excel文件失败，没有写入文件。\n%1").arg(reason);
    }
    static QString cancelledMessage() { return QStringLiteral("导出已取消，没有写入文件。"); }

private:
    std::unique_ptr<SpreadsheetFile> m_file;
    bool m_opened = false;
};
