/*
 * Drives a libxlsxwriter workbook through open(), then appendRow() for each row, then finish(),
 * which closes it and hands the temporary file to PartFile::commit. The first failure is held in
 * m_error: from then on appendRow() refuses rows and finish() discards the workbook instead of
 * placing it. The destructor and the failure paths share abandon(), which does nothing once the
 * book and the temporary name are cleared.
 */
#include "SpreadsheetFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>

#include <xlsxwriter.h>

namespace
{

// Goes by the stored type, not the content: a QString "007" is not a number here, so it is written
// as text and keeps its zeros.
bool isNumber(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

QString cutText(const QString &text)
{
    if (text.size() <= SpreadsheetFile::kMaxCellText)
        return text;
    QString cut = text.left(SpreadsheetFile::kMaxCellText);
    // Sizes count UTF-16 units, so the cut can split a surrogate pair. With a pair at units 32766
    // and 32767, left() keeps only its first half; dropping that leaves 32766 units of valid text.
    if (cut.back().isHighSurrogate())
        cut.chop(1);
    return cut;
}

QString libraryText(lxw_error e)
{
    return QString::fromUtf8(lxw_strerror(e));
}

}

SpreadsheetFile::SpreadsheetFile(const QString &targetPath, const QString &sheetName, PartFile::Existing existing)
    : m_target(targetPath)
    , m_existing(existing)
    , m_sheetName(sheetName.toUtf8())
{
}

SpreadsheetFile::~SpreadsheetFile()
{
    abandon();
}

bool SpreadsheetFile::open()
{
    if (m_book)
        return true;
    const QString folder = QFileInfo(m_target).absolutePath();
    if (!QDir().mkpath(folder)) {
        fail(QStringLiteral("cannot create folder %1").arg(folder));
        return false;
    }
    // Beside the target, so the final move is a rename within one folder.
    QString why;
    m_temporary = PartFile::create(m_target, &why);
    if (m_temporary.isEmpty()) {
        fail(why);
        return false;
    }
    m_temporaryName = QFile::encodeName(m_temporary);
    // The library's own row spill files stay in the target's (private) folder too.
    m_scratchFolder = QFile::encodeName(folder);

    lxw_workbook_options options {};
    // In this mode the library flushes a row once a later one begins, so rows must be written in
    // ascending order, as m_row does.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = m_scratchFolder.data();
    m_book = workbook_new_opt(m_temporaryName.constData(), &options);
    if (!m_book) {
        fail(libraryText(LXW_ERROR_MEMORY_MALLOC_FAILED));
        QFile::remove(m_temporary);
        m_temporary.clear();
        return false;
    }
    m_sheet = workbook_add_worksheet(m_book, m_sheetName.isEmpty() ? nullptr : m_sheetName.constData());
    if (!m_sheet) {
        fail(libraryText(LXW_ERROR_CREATING_TMPFILE));
        abandon();
        return false;
    }
    m_row = 0;
    return true;
}

bool SpreadsheetFile::appendRow(const QVariantList &cells)
{
    if (!m_book || !m_error.isEmpty())
        return false;
    // m_row counts from 0, so with the limit of 1048576 rows the last one accepted has index
    // 1048575.
    if (m_row >= LXW_ROW_MAX) {
        fail(libraryText(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE));
        return false;
    }
    for (int c = 0; c < cells.size(); ++c) {
        const QVariant &v = cells.at(c);
        // Skipping still advances the column: { 1, null, 3 } fills A and C and leaves B empty.
        if (v.isNull() || !v.isValid())
            continue;
        lxw_error e = LXW_NO_ERROR;
        if (isNumber(v)) {
            e = worksheet_write_number(m_sheet, m_row, lxw_col_t(c), v.toDouble(), nullptr);
        } else {
            const QString text = cutText(v.toString());
            if (text.isEmpty())
                continue;
            e = worksheet_write_string(m_sheet, m_row, lxw_col_t(c), text.toUtf8().constData(), nullptr);
        }
        if (e != LXW_NO_ERROR) {
            fail(libraryText(e));
            return false;
        }
    }
    // Counted only when all its cells went in; a row that failed halfway is not part of
    // rowsWritten().
    ++m_row;
    return true;
}

bool SpreadsheetFile::finish()
{
    // A second finish() after a success also ends here, since the book is gone by then.
    if (!m_book) {
        if (m_error.isEmpty())
            fail(QStringLiteral("the workbook was not opened"));
        return false;
    }
    if (!m_error.isEmpty()) {
        abandon();
        return false;
    }
    const lxw_error e = workbook_close(m_book);
    // workbook_close() frees the workbook even when it reports an error, so the pointers are
    // dropped before the result is checked; otherwise abandon() would close it twice.
    m_book = nullptr;
    m_sheet = nullptr;
    if (e != LXW_NO_ERROR) {
        fail(libraryText(e));
        abandon();
        return false;
    }
    // Done before the move, so that the file does not first appear under its final name with wider
    // permissions.
    QFile::setPermissions(m_temporary, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString why;
    const QString placed = PartFile::commit(m_temporary, m_target, m_existing, &why);
    if (placed.isEmpty()) {
        m_temporary.clear();
        fail(why);
        return false;
    }
    m_target = placed;
    m_temporary.clear();
    return true;
}

void SpreadsheetFile::fail(const QString &message)
{
    // Later messages are dropped and nothing resets the text, so an object that failed once takes
    // no more rows, even if opened again.
    if (m_error.isEmpty())
        m_error = message;
}

void SpreadsheetFile::abandon()
{
    if (m_book) {
        // Closing is the library's only way to free the workbook; its output is thrown away.
        workbook_close(m_book);
        m_book = nullptr;
        m_sheet = nullptr;
    }
    // Removed after the close, because closing writes the workbook to this very path.
    if (!m_temporary.isEmpty()) {
        QFile::remove(m_temporary);
        m_temporary.clear();
    }
}
