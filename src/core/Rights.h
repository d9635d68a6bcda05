#pragma once
// The operator's rights string and record scope.

#include <QString>
#include <QVariantList>

// True when UserRights holds key & "=1;" (letter case counts).
bool HasRight(const QString &key);
bool HasRightIn(const QString &rights, const QString &key);

enum class RecordScope { None, All, OwnAndPublic, Own };
RecordScope recordScope(const QString &rights);
RecordScope currentRecordScope();

// A condition limiting a list to the operator's scope, with its bound values.
struct ScopeCondition {
    bool allowed = true;   // false: the scope is none and no list is formed
    QString sql;           // "" for all records; otherwise a term to AND with the others
    QVariantList values;   // the operator's name, bound
};

// For the logged-in operator (CurrentUserName, UserRights). Owner and public columns
// come from code (qualified with the query's alias where tables are joined).
ScopeCondition RecordScopeClause(const QString &ownerColumn, const QString &publicColumn);
ScopeCondition RecordScopeClauseFor(RecordScope scope, const QString &userName, const QString &ownerColumn,
                                    const QString &publicColumn);

// The rights string built from one sys_user row (values as stored, untrimmed; NULL gives "").
QString BuildUserRights(const QString &permission, const QStringList &values15);
// Keys after "per", in their fixed order.
const QStringList &RightKeys();

// Joins conditions with AND, skipping empty ones; "" when none.
QString joinConditions(const QStringList &conditions);
