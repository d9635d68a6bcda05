/*
 * Opens the two customer report windows for the main window's commands and makes the row source
 * both reports share. The short overloads pass the logged-in operator to the full ones, and these
 * run through one template that tests the right and the list kind before a window is opened.
 */
#include "CustomerReports.h"

#include "DataReport1.h"
#include "DataReport2.h"
#include "core/ListQuery.h"
#include "core/Rights.h"
#include "core/Seams.h"
#include "ui/core/WindowRegistry.h"

namespace CustomerReports
{

std::shared_ptr<KeysetRows> customerRows(const QSqlDatabase &db)
{
    return std::make_shared<KeysetRows>(db, QStringLiteral("company"), QStringLiteral("id"), QStringLiteral("id desc"));
}

namespace
{
    template <class Report> Report *openReport(const QString &selectFun, const Operator &op, const QString &refusal)
    {
        // The right is tested before the list kind, so an operator without it gets no message,
        // whatever list is shown.
        if (!op.may(QStringLiteral("per")))
            return nullptr;
        if (selectFun != ListKind::Cust) {
            prompts().message(refusal);
            return nullptr;
        }
        return WindowRegistry::instance().open<Report>();
    }
}

DataReport1 *openMailLabels(const QString &selectFun, const Operator &op)
{
    return openReport<DataReport1>(selectFun, op, QStringLiteral("只有在客户列表状态下才能打印"));
}

DataReport1 *openMailLabels(const QString &selectFun)
{
    return openMailLabels(selectFun, Operator::current());
}

DataReport2 *openCustomerList(const QString &selectFun, const Operator &op)
{
    return openReport<DataReport2>(selectFun, op, QStringLiteral("只有在客户列表状态下才能打印查义结果"));
}

DataReport2 *openCustomerList(const QString &selectFun)
{
    return openCustomerList(selectFun, Operator::current());
}

}
