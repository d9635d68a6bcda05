#pragma once
// The main window's delete of the grid's current record, after the operator said yes:
// the rights, the row by its id, and the row with what hangs on it in one transaction
// (a customer with all its records, an order with its lines and their stock given back,
// a points redemption with its lines), announced once it has committed. The list to show
// afterwards is the window's.

#include "core/Rights.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace RecordDelete
{
struct [[nodiscard]] Outcome {
    enum Action {
        Ignored, // not a list kind: nothing happens
        Refused, // a right is missing or the row is reserved: `message`, critical, "删除资料"
        NotFound, // "记录不存在,可能已经被删除": nothing changed, no reload
        Failed, // the row could not be read, or the transaction rolled back: `message`, critical,
                // "删除资料"; nothing changed
        Deleted, // gone with its dependants
    };
    Action action = Ignored;
    QString message;
};

// Deletes the row `id` of the kind's table with its dependants, for the operator.
Outcome remove(const QSqlDatabase &db, const Operator &op, const QString &kind, const QVariant &id);
}
