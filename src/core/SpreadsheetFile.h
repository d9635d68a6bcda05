#pragma once
// One .xlsx file written row by row with libxlsxwriter in constant-memory mode, so a
// list of any length streams to disk. The rows go into an unfinished file beside the
// target (PartFile); only a finished file is moved onto the target's name, so a failed
// or killed write leaves no half file there and an older file as it was.

#include "PartFile.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>

struct lxw_workbook;
struct lxw_worksheet;

class SpreadsheetFile
{
public:
    // `sheetName` names the one worksheet; the library's default name when empty.
    // `existing`: whether the finished file replaces one of the target's name, or takes
    // the next free name beside it (targetPath() then gives the name it got).
    explicit SpreadsheetFile(const QString &targetPath, const QString &sheetName = {},
        PartFile::Existing existing = PartFile::Existing::Replace);
    // An unfinished file is abandoned: its temporary file goes, the target stays.
    ~SpreadsheetFile();
    SpreadsheetFile(const SpreadsheetFile &) = delete;
    SpreadsheetFile &operator=(const SpreadsheetFile &) = delete;

    // Creates the temporary file and its one worksheet; false (see error()) when it cannot.
    bool open();
    // Appends one sheet row from column A: numbers as number cells, other values as text,
    // null or empty values as empty cells. False once a write failed.
    bool appendRow(const QVariantList &cells);
    // Closes the workbook and moves it into place. False when anything on the way failed;
    // the temporary file is then removed and the target left alone.
    bool finish();

    QString targetPath() const { return m_target; }
    int rowsWritten() const { return int(m_row); }
    // libxlsxwriter's text (or the file system's) for the first failure; "" when none.
    QString error() const { return m_error; }

    // The longest text a cell takes; longer texts are cut.
    static constexpr int kMaxCellText = 32767;

private:
    void fail(const QString &message);
    void abandon();

    QString m_target;
    PartFile::Existing m_existing;
    QString m_temporary;
    QByteArray m_temporaryName; // kept alive for the library until close
    QByteArray m_scratchFolder;
    QByteArray m_sheetName;
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    quint32 m_row = 0;
    QString m_error;
};
