#pragma once
// The export of the customer list to a spreadsheet: the customers of the list last shown
// (its conditions, bound values and order), fourteen columns under their headings on the
// sheet "data" of Export2excel.xlsx in the program home. The rows are read a page at a time
// by key, so no read stays open while the file is written, and progress can be shown. It
// grows with the shop: the window has the job runner run it beside it. The sheet is written
// into an unfinished file that takes the target's name only when complete, so a cancel or
// a failure leaves no file and an older export as it was.

#include "core/JobControl.h"
#include "core/ListQuery.h"
#include "core/Result.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

namespace CustomerExport
{
// "客户名称" … "备注", with "帐户余额" (the prepaid balance, which the grid does not show).
const QStringList &headings();
// Export2excel.xlsx in the program home.
QString filePath();
// The fourteen columns (after the row id, which only orders the pages) with the
// conditions, values and order of the customer list.
ListQuery query(const ListQuery &customerList);

struct [[nodiscard]] Outcome {
    enum Action { Written, Cancelled, Failed };
    Action action = Failed;
    qint64 rows = 0;
    QString error; // why nothing was written
};
// Rows done and the total; false stops the export.
using Progress = std::function<bool(qint64 done, qint64 total)>;
// Writes the workbook at `path`, replacing an older file only when it is complete.
Outcome write(
    const QSqlDatabase &db, const ListQuery &customerList, const QString &path, const Progress &progress = {});

// The export as a job: the rows written, or the failure to show; it tells `job` the rows
// done of the customers counted and stops between two pages when `job` says so (a
// failure with cancelledMessage(), which the runner tells apart as a cancel).
Result<qint64> run(const QSqlDatabase &db, const ListQuery &customerList, const QString &path, JobControl &job);

QString failedMessage(const QString &why);
inline QString cancelledMessage()
{
    return QStringLiteral("导出已取消，没有写入文件。");
}
inline QString progressText()
{
    return QStringLiteral("正在导出客户资料……");
}

constexpr int kPageRows = 2000;
}
