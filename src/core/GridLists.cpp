/*
 * Holds the definitions of the simple list windows in one table and runs their grids from it. A
 * window looks up its entry with find, fills its grid with bind and removes a row with
 * deleteCurrent, which binds again through the same entry. A new list window of this sort
 * therefore needs an entry here and no query code of its own.
 */
#include "GridLists.h"

namespace GridLists
{

const QList<GridList> &all()
{
    // Built at the first call and kept until the program ends, so references and the pointers from
    // find stay valid. In each entry the captions must stand in the order of the selected fields,
    // with the row id first. Go by the field, not the caption, when changing a query: the column
    // "手机" of setindustry reads py_code.
    static const QList<GridList> lists {
        { "frmUserManage", "用户管理", "select User_id,User_name from sys_user order by User_id",
            { { "id", "User_id", 0 }, { "用户名称", "User_name", 1500 } }, "sys_user", "User_id" },
        { "setclient_type", "客户分类设置", "select id,client_type from client_type order by id",
            { { "id", "id", 0 }, { "客户分类", "client_type", 1600 } }, "client_type", "id" },
        { "setclientsource", "客户来源设置", "select id,clientsource from clientsource order by id",
            { { "id", "id", 0 }, { "客户来源", "clientsource", 1500 } }, "clientsource", "id" },
        { "setindustry", "配送员设置", "select id,industry,py_code from industry order by id",
            { { "id", "id", 0 }, { "配送员", "industry", 1500 }, { "手机", "py_code", 1500 } }, "industry", "id" },
        // Columns named rather than "*", so they stay in the order of the captions; rows in the
        // order they were added, the same on every database.
        { "setprogramstate", "优惠时段设置", "select id,fromtime,totime,ZK from programstate order by id",
            { { "id", "id", 0 }, { "从", "fromtime", 1000 }, { "到", "totime", 1000 }, { "折扣", "ZK", 800 } },
            "programstate", "id" },
        { "setregarding", "交往类型设置", "select id,regarding from regarding order by id",
            { { "id", "id", 0 }, { "交往类型", "regarding", 1500 } }, "regarding", "id" },
        { "SetServiceType", "服务类型设置", "select id,servertype from servertype order by id",
            { { "id", "id", 0 }, { "服务类型", "servertype", 1500 } }, "servertype", "id" },
        { "setinvoice", "分店email设置", "select id,Fdname,email from invoice order by id",
            { { "id", "id", 0 }, { "分店名", "Fdname", 1200 }, { "email", "email", 1500 } }, "invoice", "id" },
        { "SetGXlan", "客户个性化要求设置", "select id,Prestige from Prestige order by id",
            { { "id", "id", 0 }, { "个性要求", "Prestige", 1500 } }, "Prestige", "id" },
        { "SetAddress", "设置常用地址", "select id,chargetype from chargetype order by id",
            { { "id", "id", 0 }, { "常用地址名称", "chargetype", 1500 } }, "chargetype", "id" },
        { "setFL", "设置菜单分类", "select id,department from department order by id",
            { { "id", "id", 0 }, { "菜单分类名", "department", 1500 } }, "department", "id" },
    };
    return lists;
}

const GridList *find(const QString &window)
{
    // The comparison is exact and case-sensitive: "SetAddress" is found, "setaddress" gives
    // nullptr.
    for (const GridList &l : all())
        if (l.window == window)
            return &l;
    return nullptr;
}

bool bind(ListGrid *grid, const GridList &list)
{
    return BindListGrid(grid, list.query, {}, list.columns);
}

GridDelete deleteCurrent(ListGrid *grid, const GridList &list, const std::function<bool(const QSqlRecord &)> &refuse)
{
    GridDeleteOptions options;
    // The key column has to belong to the same table as the one passed below, since the two
    // together pick the row to delete.
    options.idColumn = list.idColumn;
    options.refuse = refuse;
    // The callback refers to this call's own parameters, so it may run only until this function
    // returns.
    return DeleteGridRow(
        grid, list.table, [grid, &list] { bind(grid, list); }, options);
}

}
