#pragma once
// Service feedback (service): the checks and writes of the new and edit windows, the
// list the main window shows after a new one, and the row an edit opens.

#include "FollowUpOutcome.h"
#include "core/ListQuery.h"
#include "core/OpenedRow.h"
#include "core/Result.h"
#include "core/Rights.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

struct ServiceForm {
    QString customerKey; // KH_ID
    QString customerName; // CustName
    QString title; // service_title
    QString contact; // service_connect
    QString kind; // service_type
    QString product; // service_product
    QString beginTime; // service_Begintime as typed
    QString endTime; // service_endtime as typed
    bool finished = false; // service_end
    QString details; // description
    QString field1, field2, field3, field4;
    bool isPublic = false; // GK
};

namespace ServiceRecords
{
inline const QString Finished = QStringLiteral("已完成");
inline const QString Unfinished = QStringLiteral("未完成");

FollowUpOutcome addNew(const QSqlDatabase &db, const Operator &op, const ServiceForm &form);
// Writes the opened row. Needs e_serv and a row that was read; a blank date box keeps the
// stored date; field4 and the owner are kept.
FollowUpOutcome saveEdit(const QSqlDatabase &db, const Operator &op, const OpenedRow &row, const ServiceForm &form);
// The end time shows only for a finished record. Nothing when no row has the id; the
// database's message when it cannot be read.
Result<std::optional<ServiceForm>> load(const QSqlDatabase &db, qint64 id);
ListQuery listQuery(const Operator &op);
// The choices of the dish box: the catalogue's dish names in stored order; the database's
// message when the catalogue cannot be read.
Result<QStringList> dishNames(const QSqlDatabase &db);
}
