/*
 * Reads and updates the program's settings in the DriveInfo row with the lowest id. load() and
 * write() pick that row by the same order, so a write lands on the row a load returns. Both catch
 * DbError and hand it back as a failed result.
 */
#include "SettingsRow.h"

#include "Database.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace SettingsRow
{
namespace
{
    // Column names go into the SQL as text, since only values can be bound. An empty list is
    // refused too, as it would leave the update with nothing to set.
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

// An empty table is no failure: the callback never runs and the result holds an empty optional.
Result<std::optional<Values>> load(const QSqlDatabase &db)
{
    using Read = Result<std::optional<Values>>;
    // The columns in the order of the struct's members (read with every call).
    static const QString kSql = QStringLiteral(
        "select Workmodel, WorkPath, DelRecDay, RecPath, RecordFlag, OutLine, FlterChar, isPop, kh_name, kh_add, "
        "kh_tel, des1, des2, Prtfontsize, Serno, Sys_alert, alertpl, StarSMS from DriveInfo order by id limit 1");
    try {
        std::optional<Values> read;
        Db::readRows(db, kSql, {}, [&read](const Db::RawRow &row) {
            int at = 0;
            // Keeps NULL apart from empty text: NULL becomes a null QString, an empty column a
            // non-null "".
            auto next = [&row, &at] {
                const int i = at++;
                if (row.isNull(i))
                    return QString();
                const QString text = row.value(i).toString();
                return text.isNull() ? QStringLiteral("") : text;
            };
            Values v;
            // Matched to the select by position alone: the third field, DelRecDay, takes column 2.
            // A column added to one list must go at the same place in the other.
            for (QString *field : { &v.Workmodel, &v.WorkPath, &v.DelRecDay, &v.RecPath, &v.RecordFlag, &v.OutLine,
                     &v.FlterChar, &v.isPop, &v.kh_name, &v.kh_add, &v.kh_tel, &v.des1, &v.des2, &v.Prtfontsize,
                     &v.Serno, &v.Sys_alert, &v.alertpl, &v.StarSMS })
                *field = next();
            read = std::move(v);
            return false; // the first row
        });
        return Read(std::move(read));
    } catch (const DbError &e) {
        return Read::failure(e.message());
    }
}

Status write(const QSqlDatabase &db, const QVariantMap &values)
{
    const QStringList columns = values.keys();
    if (!plainNames(columns))
        return Status::failure(saveFailedMessage());
    QStringList sets;
    QVariantList bound;
    // Names and values are gathered in one pass so each placeholder meets its value: WorkPath and
    // isPop give "WorkPath = ?,isPop = ?" with their values in that order.
    for (const QString &c : columns) {
        sets.append(c + QStringLiteral(" = ?"));
        bound.append(values.value(c));
    }
    try {
        QSqlQuery q = Db::run(
            db, QStringLiteral("update DriveInfo set %1 where id = %2").arg(sets.join(u','), kFirstRow), bound);
        // With no row in the table the subquery yields NULL, the update matches nothing, and this
        // reports the save as failed.
        if (q.numRowsAffected() != 1)
            return Status::failure(saveFailedMessage());
    } catch (const DbError &e) {
        return Status::failure(saveFailedMessage() + QLatin1Char('\n') + e.message());
    }
    return {};
}
}
