#pragma once
// The operator's rights string and record scope.

#include "ListQuery.h"

#include <QString>
#include <QVariantList>

// True when UserRights holds key & "=1;" (letter case counts).
bool HasRight(const QString &key);
bool HasRightIn(const QString &rights, const QString &key);

enum class RecordScope { None, All, OwnAndPublic, Own };
RecordScope recordScope(const QString &rights);
RecordScope currentRecordScope();

// A condition limiting a list to the operator's scope, with its bound value (the operator's
// name): no term for all records; not allowed when the scope is none. Owner and public
// columns come from code (qualified with the query's alias where tables are joined).
ListQuery RecordScopeClauseFor(
    RecordScope scope, const QString &userName, const QString &ownerColumn, const QString &publicColumn);

// Who acts: the owner stamp of new rows and the rights a rule checks. Windows hand the
// logged-in operator (current()) to the rules, which read nothing program-wide themselves.
struct Operator {
    QString name; // CurrentUserName
    QString rights; // UserRights

    bool may(const QString &key) const { return HasRightIn(rights, key); }
    RecordScope scope() const { return recordScope(rights); }
    ListQuery scopeClause(const QString &ownerColumn, const QString &publicColumn) const
    {
        return RecordScopeClauseFor(scope(), name, ownerColumn, publicColumn);
    }
    static Operator current();
};

// The rights string built from one sys_user row (values as stored, untrimmed; NULL gives "").
QString BuildUserRights(const QString &permission, const QStringList &values15);
// Keys after "per", in their fixed order.
const QStringList &RightKeys();
