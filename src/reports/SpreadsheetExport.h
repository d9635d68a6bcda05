#pragma once
// The reports' export: every click writes a new workbook (rows from A1, no heading
// row) into the user's private export folder and opens it with the desktop's default
// program for spreadsheets. The workbook is the user's to save where they like.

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

    QString filePath() const;

    // Takes a row; false stops the rows.
    using Sink = std::function<bool(const QVariantList &)>;
    // A whole export on any thread: `rows` hands its rows to the sink; the finished
    // workbook's path, or why there is none. A read that fails (a DbError of `rows`, also
    // part way) fails the export: nothing is left behind to be taken for the whole.
    static Result<QString> write(const QString &title, const std::function<void(const Sink &)> &rows);
    // What the operator reads when an export failed.
    static QString failedMessage(const QString &why);

    // <temp>/tavdesk-exports-<uid>, private to the user; created on first use.
    static QString exportFolder();

private:
    std::unique_ptr<SpreadsheetFile> m_file;
    bool m_claimed = false;
    bool m_opened = false;
    bool m_finished = false;
};
