/*
 * Writes and reads the rights string, a run of key=value; entries. BuildUserRights() makes it from
 * a user's stored values, HasRightIn() and recordScope() find entries by text search, and
 * RecordScopeClauseFor() turns the scope into a list condition.
 */
#include "Rights.h"

#include "AppState.h"

bool HasRightIn(const QString &rights, const QString &key)
{
    return rights.contains(key + QStringLiteral("=1;"), Qt::CaseSensitive);
}

bool HasRight(const QString &key)
{
    return HasRightIn(app().UserRights, key);
}

RecordScope recordScope(const QString &rights)
{
    // The tests run in turn and a later match wins: a string with both Uright=1; and Uright=3;
    // gives Own, one with no match gives None.
    RecordScope scope = RecordScope::None;
    if (rights.contains(QLatin1String("Uright=1;")))
        scope = RecordScope::All;
    if (rights.contains(QLatin1String("Uright=2;")))
        scope = RecordScope::OwnAndPublic;
    if (rights.contains(QLatin1String("Uright=3;")))
        scope = RecordScope::Own;
    return scope;
}

RecordScope currentRecordScope()
{
    return recordScope(app().UserRights);
}

ListQuery RecordScopeClauseFor(
    RecordScope scope, const QString &userName, const QString &ownerColumn, const QString &publicColumn)
{
    ListQuery c;
    switch (scope) {
    case RecordScope::None:
        c.allowed = false;
        break;
    case RecordScope::All:
        break;
    case RecordScope::OwnAndPublic:
        // The brackets hold the or together when further conditions are joined on with and.
        c.where(QStringLiteral("(%1 = ? or %2 = '1')").arg(ownerColumn, publicColumn), { userName });
        break;
    case RecordScope::Own:
        c.where(QStringLiteral("%1 = ?").arg(ownerColumn), { userName });
        break;
    }
    return c;
}

Operator Operator::current()
{
    return { app().CurrentUserName, app().UserRights };
}

const QStringList &RightKeys()
{
    static const QStringList keys { "Uright", "e_cust", "e_conn", "e_acti", "e_chan", "e_sals", "e_serv", "d_cust",
        "d_conn", "d_acti", "d_chan", "d_sals", "d_serv", "b_rept", "b_work" };
    return keys;
}

QString BuildUserRights(const QString &permission, const QStringList &values15)
{
    QString out = QStringLiteral("per=") + permission + QLatin1Char(';');
    const QStringList &keys = RightKeys();
    // Value i belongs to key i; value() gives an empty text past the end of a short list, so that
    // right reads as not given.
    for (int i = 0; i < keys.size(); ++i)
        out += keys.at(i) + QLatin1Char('=') + values15.value(i) + QLatin1Char(';');
    return out;
}
