#pragma once
// Interactions with a customer (KH_ACT): the checks and writes of the new and edit
// windows, the list the main window shows after a new one, and the row an edit opens.

#include "FollowUpOutcome.h"
#include "core/ListQuery.h"
#include "core/OpenedRow.h"
#include "core/Result.h"
#include "core/Rights.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

struct InteractionForm {
    QString customerKey; // KH_ID
    QString customerName; // CustName, only tested for being blank
    QString title; // ActionTitle
    QString contact; // Action_Connect
    QString kind; // ActionType
    QString beginTime;
    QString endTime;
    QString priority; // action_Class
    bool remind = false; // Tixin
    QString alertTime;
    QString field1, field2, field3, field4; // field4: the owner when loaded for an edit
    QString details; // Action_Discription
    bool isPublic = false; // GK
};

namespace InteractionRecords
{
// Adds the row for the logged-in operator.
FollowUpOutcome addNew(const QSqlDatabase &db, const Operator &op, const InteractionForm &form);
// Writes the opened row; field4 and the owner keep their stored values. Needs e_acti,
// and a row that was read.
FollowUpOutcome saveEdit(const QSqlDatabase &db, const Operator &op, const OpenedRow &row, const InteractionForm &form);
// The row as the edit window shows it (customer looked up by key, owner in field4);
// nothing when no row has the id. The database's message when it cannot be read.
Result<std::optional<InteractionForm>> load(const QSqlDatabase &db, qint64 id);
// The interaction list of the operator's record scope, newest first.
ListQuery listQuery(const Operator &op);
}
