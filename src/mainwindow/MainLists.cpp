/*
 * Maps a record kind to its grid columns and to the names of its detail and add windows, and maps
 * the operator's rights to the commands to disable. Kinds and rights arrive as text, and a kind
 * without a match gives an empty window name. The functions only return names and texts; applying
 * them is left to the caller.
 */
#include "MainLists.h"

#include "core/RecordLists.h"
#include "core/Rights.h"

namespace MainLists
{

const QList<GridColumn> &customerColumns()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid; columnsFor() asks for the table each time.
    static const QList<GridColumn> c = RecordLists::columns(ListKind::Cust);
    return c;
}
const QList<GridColumn> &salesColumns()
{
    static const QList<GridColumn> c = RecordLists::columns(ListKind::Sales);
    return c;
}

QList<GridColumn> columnsFor(const QString &kind)
{
    return RecordLists::columns(kind);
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
    // ListKind::Chance ends here as well: it has an add window below but no detail window.
    return {};
}

QString addWindowFor(const QString &kind)
{
    if (kind == ListKind::Cust)
        return QStringLiteral("frmCustAdd");
    if (kind == ListKind::Action)
        return QStringLiteral("ActionAdd");
    if (kind == ListKind::Chance)
        return QStringLiteral("AddChance");
    if (kind == ListKind::Sales)
        return QStringLiteral("SalesAdd");
    if (kind == ListKind::Service)
        return QStringLiteral("ServiceAdd");
    return {};
}

QStringList commandsDisabledFor(const QString &rights)
{
    QStringList off;
    // The three rights are tested independently and their lists add up: an operator with none of
    // them gets 15 + 2 + 2 = 19 names.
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

QString countText(qint64 rows, bool counting)
{
    // While counting is true the row number is ignored, so a partial count is not shown as the
    // total.
    if (counting)
        return QStringLiteral("正在计算记录数…");
    return QStringLiteral("显示共 %1 条记录").arg(rows);
}

QString unreadableText()
{
    return QStringLiteral("记录读取失败");
}

}
