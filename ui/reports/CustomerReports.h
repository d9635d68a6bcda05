#pragma once
// The two printed customer reports and the main window's commands that open them:
// "打印信封标签" (menu mnuMailPrint, tool-bar picture Image17 and its caption Label11)
// opens the labels DataReport1, "列表打印" (menu prtList) the list DataReport2.

#include "core/Rights.h"
#include "reports/KeysetRows.h"

#include <QSqlDatabase>
#include <QString>
#include <memory>

class DataReport1;
class DataReport2;

namespace CustomerReports
{
// The rows of both reports: every customer, newest first, whatever the main window's list
// shows ("select * from company order by id desc"), fixed when the report is set up on `db`.
std::shared_ptr<KeysetRows> customerRows(const QSqlDatabase &db);

// The commands, given the main window's list kind (ListKind). Both are for the
// administrator ("per=1;" in the rights) alone: for anyone else nothing happens. Outside
// the customer list they show their message and open nothing. An open report is brought
// to the front with the rows it read when it opened. Each gives the report window, or
// nullptr when none was opened.
DataReport1 *openMailLabels(const QString &selectFun, const Operator &op);
DataReport1 *openMailLabels(const QString &selectFun); // the logged-in operator
DataReport2 *openCustomerList(const QString &selectFun, const Operator &op);
DataReport2 *openCustomerList(const QString &selectFun);
}
