#include "SettingsRow.h"

#include "Database.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace SettingsRow
{
namespace
{
    bool plainNames(const QStringList &names)
    {
        static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        for (const QString &n : names)
            if (!re.match(n).hasMatch())
                return false;
        return !names.isEmpty();
    }

    const QString kFirstRow = QStringLiteral("(select id from DriveInfo order by id limit 1)");
}

std::optional<QVariantMap> read(const QSqlDatabase &db, const QStringList &columns)
{
    if (!plainNames(columns))
        return std::nullopt;
    try {
        QSqlQuery q
            = Db::run(db, QStringLiteral("select %1 from DriveInfo order by id limit 1").arg(columns.join(u',')));
        if (!q.next())
            return std::nullopt;
        QVariantMap out;
        for (int i = 0; i < columns.size(); ++i)
            out.insert(columns.at(i), q.isNull(i) ? QVariant() : q.value(i));
        return out;
    } catch (const DbError &) {
        return std::nullopt;
    }
}

Status write(const QSqlDatabase &db, const QVariantMap &values)
{
    const QStringList columns = values.keys();
    if (!plainNames(columns))
        return Status::failure(saveFailedMessage());
    QStringList sets;
    QVariantList bound;
    for (const QString &c : columns) {
        sets.append(c + QStringLiteral(" = ?"));
        bound.append(values.value(c));
    }
    try {
        QSqlQuery q = Db::run(
            db, QStringLiteral("update DriveInfo set %1 where id = %2").arg(sets.join(u','), kFirstRow), bound);
        if (q.numRowsAffected() != 1)
            return Status::failure(saveFailedMessage());
    } catch (const DbError &) {
        return Status::failure(saveFailedMessage());
    }
    return {};
}
}
