/*
 * Builds the grid's customer queries on RecordLists::base, which is given the operator, and adds
 * the filter or order each view needs.
 */
#include "CustomerList.h"

#include "core/RecordKey.h"
#include "core/RecordLists.h"

namespace CustomerList
{

const QList<GridColumn> &columns()
{
    static const QList<GridColumn> c = RecordLists::columns(ListKind::Cust);
    return c;
}

ListQuery query(const Operator &op, CustomerListForm form)
{
    ListQuery q = RecordLists::base(ListKind::Cust, op);
    // A customer without a name is still a customer to list: only the dine-in row goes.
    if (form == CustomerListForm::WithoutDineIn)
        q.where(RecordLists::customersNotNamed(kDineInCustomer));
    return q.orderBy(QStringLiteral("id desc"));
}

ListQuery sortedBy(const Operator &op, int column)
{
    // Numbers outside the list, such as -1, also fall back to id, so the order names either id or
    // a field from columns().
    QString field = QStringLiteral("id");
    if (column == 1 || (column >= 3 && column < columns().size()))
        field = columns().at(column).field;
    return RecordLists::base(ListKind::Cust, op).orderBy(field + QStringLiteral(" desc"));
}
}
