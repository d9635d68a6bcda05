/*
 * Adds, changes, reads and deletes dishes in the product table, turning database errors into a
 * message or an empty result instead of letting DbError out. update and remove test the
 * administrator flag given at construction; add and storedValue do not. A cell edit is optimistic:
 * the caller passes the value it last showed, and the write happens only if the row still holds
 * it.
 */
#include "ProductCatalogue.h"

#include "core/Database.h"
#include "core/NumberText.h"

ProductCatalogue::ProductCatalogue(const QSqlDatabase &db, bool administrator)
    : m_db(db)
    , m_admin(administrator)
{
}

const QStringList &ProductCatalogue::gridFields()
{
    static const QStringList fields { QStringLiteral("id"), QStringLiteral("Product_no"), QStringLiteral("product"),
        QStringLiteral("price"), QStringLiteral("category"), QStringLiteral("dw"), QStringLiteral("kcl") };
    return fields;
}

ProductCatalogue::AddResult ProductCatalogue::add(const NewDish &dish)
{
    if (dish.name.isEmpty())
        return { AddOutcome::Refused, CatalogueText::nameEmpty };
    if (dish.unit.isEmpty())
        return { AddOutcome::Refused, CatalogueText::unitEmpty };
    // A price the column cannot keep is refused, not left out of the row.
    const Result<std::optional<qint64>> price = NumberBox::read(CatalogueText::priceBox, dish.price);
    if (!price)
        return { AddOutcome::Refused, price.error() };
    try {
        Db::Transaction tx(m_db);
        // The name is looked up inside the transaction that inserts it, so no other writer's
        // insert can slip in unnoticed between the two. Returning here leaves without a commit.
        if (Db::run(m_db, QStringLiteral("select 1 from product where product = ? limit 1"), { dish.name }).next())
            return { AddOutcome::Duplicate, CatalogueText::duplicate };
        // An empty price reads as no value and is bound as a null Double, so the column gets NULL
        // and not 0.
        QSqlQuery q = Db::run(m_db,
            QStringLiteral("insert into product(product, Product_no, price, dw, category) "
                           "values(?,?,?,?,?)"),
            { dish.name, dish.code, *price ? NumberBox::stored(**price) : QVariant(QMetaType(QMetaType::Double)),
                dish.unit, dish.category });
        const qint64 id = q.lastInsertId().toLongLong();
        // The statement is ended before the commit, because SQLite can refuse to commit while a
        // writing statement is still in progress. The new id is read before that.
        q.finish();
        tx.commit();
        return { AddOutcome::Added, CatalogueText::added, id };
    } catch (const DbError &e) {
        return { AddOutcome::Refused, e.message() };
    }
}

Status ProductCatalogue::update(qint64 id, const QString &field, const QString &text, const QVariant &original)
{
    if (!m_admin)
        return Status::failure(CatalogueText::noRight);
    const QStringList &fields = gridFields();
    // The field name is put into the SQL text by arg(), which cannot be bound, so it must be one
    // of the known columns. The id is refused because rows are found by it.
    if (!fields.contains(field) || field == QLatin1String("id"))
        return Status::failure(QStringLiteral("该列不能修改"));
    QVariant value = text;
    // Text columns keep what was typed. Price and kcl are replaced by the number read, or by NULL
    // when the cell was emptied.
    if (field == QLatin1String("price") || field == QLatin1String("kcl")) {
        const Result<std::optional<qint64>> number = NumberBox::read(
            field == QLatin1String("price") ? CatalogueText::priceBox : CatalogueText::stockBox, text);
        if (!number)
            return Status::failure(number.error());
        value = *number ? NumberBox::stored(**number) : QVariant(QMetaType(QMetaType::Double));
    }
    try {
        Db::Transaction tx(m_db);
        // `is` compares NULL with NULL too; the column's own collation decides text equality.
        QSqlQuery q = Db::run(m_db,
            QStringLiteral("update product set %1 = ? where id = ? and %1 is ? collate binary").arg(field),
            { value, id, original });
        const int changed = q.numRowsAffected();
        q.finish();
        // No row matched the id and the original value together, so a second select tells a
        // changed cell from a deleted row. The comparison is binary: a cell holding "Tea" does not
        // match an original of "tea" and counts as changed elsewhere.
        if (changed == 0) {
            const bool exists = Db::run(m_db, QStringLiteral("select 1 from product where id = ?"), { id }).next();
            return Status::failure(exists ? CatalogueText::changedElsewhere : CatalogueText::rowGone);
        }
        tx.commit();
        return {};
    } catch (const DbError &e) {
        return Status::failure(e.message());
    }
}

std::optional<QVariant> ProductCatalogue::storedValue(qint64 id, const QString &field) const
{
    // The name goes into the SQL text here too. An unknown field and a failed read both give
    // nullopt, so a caller cannot tell them apart.
    if (!gridFields().contains(field))
        return std::nullopt;
    try {
        return Db::scalar(m_db, QStringLiteral("select %1 from product where id = ?").arg(field), { id });
    } catch (const DbError &) {
        return std::nullopt;
    }
}

Status ProductCatalogue::remove(qint64 id)
{
    if (!m_admin)
        return Status::failure(CatalogueText::noRight);
    try {
        QSqlQuery q = Db::run(m_db, QStringLiteral("delete from product where id = ?"), { id });
        // A delete that finds no row is no SQL error, so the count is what shows that the dish was
        // already gone.
        if (q.numRowsAffected() == 0)
            return Status::failure(CatalogueText::rowGone);
        return {};
    } catch (const DbError &e) {
        return Status::failure(e.message());
    }
}
