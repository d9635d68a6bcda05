#pragma once
// The lookup lists that the other windows offer in their drop-down boxes, one table each,
// and the rules of their editor: what a new entry must hold, adding it, changing a cell.
// Table and field names come from this table only, never from the user.

#include "core/GridColumn.h"
#include "core/Result.h"
#include "core/Rights.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

struct EntryBox {
    QString label; // the label beside the box; empty when the box has none
    QString name; // the box's object name
    QString field; // the column it fills
    QString initial; // its text when the window opens and after an add
    bool required = false;
};

// Labels that stand between the boxes (the discount period's "-", "享受", "%").
struct EntryText {
    int afterBox; // shown after this box
    QString text;
};

struct ReferenceList {
    QString window; // the window name the main window opens it by
    QString caption;
    QString table;
    QString query; // the grid's rows, the row id first, in the order they were added
    QList<GridColumn> columns;
    QList<EntryBox> boxes;
    QList<EntryText> texts;
    QString emptyMessage;
    QString addedMessage;
    // Clock times and a percent (the discount periods): the order window computes prices from them.
    bool discountPeriod = false;
    // Lists that only an administrator changes (the main window also disables their commands).
    bool adminOnly = false;
};

namespace ReferenceLists
{
const QList<ReferenceList> &all();
const ReferenceList *find(const QString &window);

// Whether the operator may change this list.
bool mayChange(const Operator &op, const ReferenceList &list);

// Why these texts (one per box, in box order) cannot become an entry; empty when they can.
// A box is empty only when its text is exactly empty: blanks are an entry.
QString check(const ReferenceList &list, const QStringList &texts);
// Why a changed cell cannot be stored; empty when it can.
QString checkCell(const ReferenceList &list, const QString &field, const QString &text);

// Adds one row with the texts as typed (a discount period's without the blanks around
// them); the failure message when the check refuses them or
// the row cannot be stored.
Status add(const QSqlDatabase &db, const Operator &op, const ReferenceList &list, const QStringList &texts);
// Stores one changed cell of the row with this id.
Status updateCell(const QSqlDatabase &db, const Operator &op, const ReferenceList &list, const QVariant &rowId,
    const QString &field, const QString &text);
// Deletes the row with this id. Each of the three announces the list's change once it is stored.
Status remove(const QSqlDatabase &db, const Operator &op, const ReferenceList &list, const QVariant &rowId);

// Messages of our own where the lists need more than an empty check.
inline QString noRightMessage()
{
    return QStringLiteral("您无权修改此项设置");
}
inline QString addFailedMessage()
{
    return QStringLiteral("添加失败，数据未保存");
}
inline QString changeFailedMessage()
{
    return QStringLiteral("修改失败，数据未保存");
}
inline QString deleteFailedMessage()
{
    return QStringLiteral("删除失败，记录未删除");
}
inline QString timeMessage()
{
    return QStringLiteral("时间应为24小时制的时:分，如 10:30");
}
inline QString percentBox()
{
    return QStringLiteral("折扣");
}
inline QString percentMessage()
{
    return QStringLiteral("折扣应为不小于0的数字");
}
}
