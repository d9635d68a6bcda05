#pragma once
// Reads back the first worksheet of an .xlsx file, so tests can see what an export
// wrote. Cells come as text; number cells carry the prefix "n:" ("n:12.5"), empty
// cells are "". Rows and cells keep their sheet positions (gaps become empty).

#include <QList>
#include <QString>
#include <QStringList>

namespace XlsxReader
{
// One QStringList per sheet row from row 1; empty list when the file is no workbook.
QList<QStringList> firstSheet(const QString &path, bool *ok = nullptr);
}
