#include "MainLists.h"

#include "core/Rights.h"
#include "customers/CustomerList.h"

namespace MainLists
{

const QList<GridColumn> &customerColumns()
{
    return CustomerList::columns();
}

const QList<GridColumn> &actionColumns()
{
    static const QList<GridColumn> c {
        { "id", "id", 0 },
        { "时间", "BeginTime", 1000, FormSkin::Usual::Moment },
        { "交往主题", "ActionTitle", 3000 },
        { "单位名称", "company_name", 3000 },
        { "交往类型", "ActionType", 1000 },
        { "联系人", "Action_Connect", 1000 },
        { "交往描述", "Action_Discription", 3000 },
        { "状态", "action_Class", 1500 },
        { "结速时间", "EndTime", 1200, FormSkin::Usual::Moment },
        { "自定义字段1", "field1", 1500 },
        { "自定义字段2", "field2", 1500 },
        { "自定义字段3", "field3", 1500 },
        { "自定义字段4", "field4", 1500 },
        { "操作者", "Action_CZZ", 800 },
    };
    return c;
}

const QList<GridColumn> &chanceColumns()
{
    static const QList<GridColumn> c {
        { "id", "id", 0 },
        { "兑换时间", "createtime", 1000, FormSkin::Usual::Date },
        { "客户姓名", "company_name", 1500 },
        { "兑换奖品", "chance_title", 1500 },
        { "消耗积分", "Chance_No", 1000 },
        { "备注", "description", 3000 },
        { "操作者", "chance_CZZ", 1500 },
    };
    return c;
}

const QList<GridColumn> &salesColumns()
{
    static const QList<GridColumn> c {
        { "id", "id", 0 },
        { "销售日期", "salesdate", 1500, FormSkin::Usual::Moment },
        { "流水号", "orderno", 1600, FormSkin::Usual::OrderNumber },
        { "客户地址", "company_address", 2000 },
        { "配送员", "sales_connect", 1000 },
        { "总金额", "totlemoney", 1000, FormSkin::Usual::Total },
        { "收款金额", "receivemoney", 1000, FormSkin::Usual::Total },
        { "发票", "invoicetype", 1000 },
        { "备注", "description", 1500 },
        { "创建时间", "Createtime", 1000, FormSkin::Usual::Date },
        { "操作者", "sal_CZZ", 800 },
    };
    return c;
}

const QList<GridColumn> &serviceColumns()
{
    static const QList<GridColumn> c {
        { "id", "id", 0 },
        { "反馈日期", "service_Begintime", 1000, FormSkin::Usual::Moment },
        { "服务主题", "service_title", 1500 },
        { "单位名称", "company_name", 3000 },
        { "反馈人", "service_connect", 1000 },
        { "服务类型", "service_type", 1000 },
        { "相关产品", "service_product", 1000 },
        { "状态", "service_end", 1000 },
        { "结束时间", "service_endtime", 1000, FormSkin::Usual::Moment },
        { "相关内容", "description", 1000 },
        { "自定义字段1", "field1", 1500 },
        { "自定义字段2", "field2", 1500 },
        { "自定义字段3", "field3", 1500 },
        { "自定义字段4", "field4", 1500 },
        { "操作者", "service_CZZ", 800 },
    };
    return c;
}

QList<GridColumn> columnsFor(const QString &kind)
{
    if (kind == ListKind::Cust)
        return customerColumns();
    if (kind == ListKind::Action)
        return actionColumns();
    if (kind == ListKind::Chance)
        return chanceColumns();
    if (kind == ListKind::Sales)
        return salesColumns();
    if (kind == ListKind::Service)
        return serviceColumns();
    return {};
}

QString detailWindowFor(const QString &kind)
{
    if (kind == ListKind::Cust)
        return QStringLiteral("frmCustDetail");
    if (kind == ListKind::Action)
        return QStringLiteral("ActionDetal");
    if (kind == ListKind::Sales)
        return QStringLiteral("SalesDetail");
    if (kind == ListKind::Service)
        return QStringLiteral("ServiceDetal");
    return {};
}

QStringList commandsDisabledFor(const QString &rights)
{
    QStringList off;
    if (!HasRightIn(rights, QStringLiteral("per")))
        off << "mnuFileOpen"
            << "mnuFileFind"
            << "mnuindustry"
            << "mnuActionType"
            << "mnuFileSendTo"
            << "mnuFileDelete"
            << "mnudata"
            << "frmuser"
            << "mnuExporttoexcel"
            << "prtList"
            << "mnuMailPrint"
            << "Image17"
            << "Label11"
            << "Image7"
            << "Label13";
    if (!HasRightIn(rights, QStringLiteral("d_cust")))
        off << "Image16"
            << "Label9";
    if (!HasRightIn(rights, QStringLiteral("b_rept")))
        off << "analyqs"
            << "salesGc";
    return off;
}

QString countText(qint64 rows)
{
    return QStringLiteral("显示共 %1 条记录").arg(rows);
}

}
