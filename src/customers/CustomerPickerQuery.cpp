/*
 * Builds the picker's query from a fixed select, the operator's scope and, for a search, one field
 * condition. search checks the input and maps the field's caption to a column; all goes straight
 * to build without a condition. build leaves the state at NoScope when the scope allows nothing
 * and sets Ready only once the query is complete, so callers must look at the state before using
 * the list.
 */
#include "CustomerPickerQuery.h"

#include "core/Database.h"
#include "core/Rights.h"

namespace CustomerPickerQuery
{
namespace
{
    const char *const kSelect = "select company_key,company_name,company_address,company_industry,company_clientsource,"
                                "company_tel,company_fax,company_client_status,company_mobil,company_client_type,KH_CZZ"
                                " from company";

    bool tableExists(const QSqlDatabase &db, const QString &name)
    {
        // A database error counts as no index; the search then runs on the LIKE alone.
        try {
            return Db::scalar(db,
                       QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = ?"), { name })
                       .toInt()
                > 0;
        } catch (const DbError &) {
            return false;
        }
    }

    // The trigram index that holds the column, "" for none.
    QString textIndexOf(const QString &column)
    {
        if (column == QLatin1String("company_tel") || column == QLatin1String("company_mobil"))
            return QStringLiteral("company_phone");
        if (column == QLatin1String("company_name") || column == QLatin1String("company_address")
            || column == QLatin1String("company_fax"))
            return QStringLiteral("company_text");
        return {};
    }

    // `column` becomes part of the SQL text, so it must be a known column name, as columnFor
    // returns; `key` is passed as a bound value. An empty `column` gives the whole list, and then
    // `db` may be null.
    PickerQuery build(const QSqlDatabase *db, const Operator &op, const QString &column, const QString &key)
    {
        PickerQuery q;
        q.list.select = QString::fromLatin1(kSelect);
        q.list.where(op.scopeClause(QStringLiteral("KH_CZZ"), QStringLiteral("KH_GK")));
        if (!q.list.allowed)
            return q;
        if (!column.isEmpty()) {
            // Telephones, names and addresses are searched through their trigram index first
            // (a large shop's table is not read row by row); the LIKE keeps the match exact.
            const QString index = textIndexOf(column);
            // A trigram index cannot match fewer than three characters, so a key such as "13"
            // skips it. Counting in UCS-4 makes a character outside the basic plane count once,
            // not as two UTF-16 units.
            if (!index.isEmpty() && key.toUcs4().size() >= 3 && db && tableExists(*db, index)) {
                QString phrase = key;
                // Doubled quotes keep a quote in the key inside the quoted phrase: a"b is sent as
                // "a""b".
                phrase.replace(QLatin1Char('"'), QStringLiteral("\"\""));
                q.list.where(QStringLiteral("id in (select rowid from %1 where %1 match ?)").arg(index),
                    { QStringLiteral("%1 : \"%2\"").arg(column, phrase) });
            }
            q.list.where(column + QStringLiteral(" like ? escape '\\'"), { Db::likeContains(key) });
        }
        q.list.orderBy(QStringLiteral("id desc"));
        q.state = PickerQuery::State::Ready;
        return q;
    }
}

const QList<GridColumn> &columns()
{
    static const QList<GridColumn> c { { "company_key", "company_key", 0 }, { "客户名称", "company_name", 1000 },
        { "送餐地址", "company_address", 3000 }, { "配送员", "company_industry", 800 },
        { "客户来源", "company_clientsource", 1000 }, { "电话", "company_tel", 1500 },
        { "送餐地址2", "company_fax", 1500 }, { "客户状态", "company_client_status", 1500 },
        { "手机", "company_mobil", 1200 }, { "客户分类", "company_client_type", 1500 }, { "操作者", "KH_CZZ", 1000 } };
    return c;
}

const QStringList &fieldItems()
{
    static const QStringList items { QStringLiteral("客户名称"), QStringLiteral("送餐地址"),
        QStringLiteral("送餐地址2"), QStringLiteral("电话"), QStringLiteral("手机"), QStringLiteral("配送员"),
        QStringLiteral("操作者") };
    return items;
}

QString columnFor(const QString &fieldItem)
{
    // Matched to fieldItems by position: "电话" is item 3 and gives company_tel. An item added or
    // moved there needs the same change here.
    static const QStringList columns { QStringLiteral("company_name"), QStringLiteral("company_address"),
        QStringLiteral("company_fax"), QStringLiteral("company_tel"), QStringLiteral("company_mobil"),
        QStringLiteral("company_industry"), QStringLiteral("KH_CZZ") };
    const int i = fieldItems().indexOf(fieldItem);
    return i < 0 ? QString() : columns.at(i);
}

PickerQuery all(const Operator &op)
{
    return build(nullptr, op, {}, {});
}

PickerQuery search(const QSqlDatabase &db, const Operator &op, const QString &field, const QString &key)
{
    PickerQuery q;
    const QString f = field.trimmed();
    const QString k = key.trimmed();
    // Checked after trimming, so a key of blanks is refused instead of matching nearly everything.
    if (f.isEmpty() || k.isEmpty()) {
        q.state = PickerQuery::State::NotEnough;
        return q;
    }
    const QString column = columnFor(f);
    if (column.isEmpty()) {
        q.state = PickerQuery::State::UnknownField;
        return q;
    }
    return build(&db, op, column, k);
}
}
