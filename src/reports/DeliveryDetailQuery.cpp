#include "DeliveryDetailQuery.h"

#include "core/Database.h"
#include "core/ListPaging.h"
#include "core/SharedHelpers.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace
{

struct Where {
    QString sql;
    QVariantList values;
};

bool chosen(const QString &text)
{
    return !text.isEmpty() && text != DeliveryDetailQuery::allEntry();
}

Where filterClause(const DeliveryDetailFilter &f)
{
    QStringList terms;
    Where w;
    // The lower bound is the bare date: it sorts before every moment of that day, also
    // before a line stored with its date alone. The upper bound is midnight at the end
    // of the to-date, so the whole to-date counts and so does that very midnight.
    if (f.from && f.from->isValid()) {
        terms << QStringLiteral("m.salesdate >= ?");
        w.values << isoDate(*f.from);
    }
    if (f.to && f.to->isValid()) {
        terms << QStringLiteral("m.salesdate <= ?");
        w.values << isoMoment(QDateTime(f.to->addDays(1), QTime(0, 0)));
    }
    const QString dish = f.dish.trimmed();
    if (chosen(dish)) {
        terms << QStringLiteral("m.productname = ?");
        w.values << dish;
    }
    const QString person = f.deliveryPerson.trimmed();
    if (chosen(person)) {
        terms << QStringLiteral("s.sales_connect = ?");
        w.values << person;
    }
    const QString fragment = f.addressFragment.trimmed();
    if (!fragment.isEmpty()) {
        terms << QStringLiteral("c.company_address like ? escape '\\'");
        w.values << Db::likeContains(fragment);
    }
    w.sql = terms.isEmpty() ? QString() : QStringLiteral(" where ") + terms.join(QStringLiteral(" and "));
    return w;
}

// Newest first; the lines of one moment (one order) in the order they were entered.
const char *const kOrder = " order by m.salesdate desc, m.id";

// The list's lines: the line's row id first (the last key term), its order's moment and
// customer. The export joins the line's own customer instead.
const char *const kListFrom = "select m.id, s.salesdate, s.orderno, c.company_address, m.productname, m.price, "
                              "m.num, m.unitprice, s.sales_connect "
                              "from SalesMX m join sales s on s.indexflag = m.indexflag "
                              "join company c on c.company_key = s.company_key";
const char *const kExportFrom = "select m.id, s.orderno, m.salesdate, c.company_address, m.productname, m.price, "
                                "m.num, m.unitprice, s.sales_connect "
                                "from SalesMX m join sales s on s.indexflag = m.indexflag "
                                "join company c on c.company_key = m.company_key";
constexpr int kExportPage = 1000;

ListPaging paging(const char *from, const DeliveryDetailFilter &filter)
{
    const Where w = filterClause(filter);
    return ListPaging(QLatin1String(from) + w.sql + QLatin1String(kOrder), w.values);
}

// Up to `n` rows after `key` in the paging's order, each with its key after its columns.
QList<QVariantList> readAfter(
    const QSqlDatabase &db, const ListPaging &p, const QVariantList &key, int n, QVariantList &lastKey)
{
    QList<QVariantList> out;
    for (const ListPaging::Statement &st : p.pageAfter(key, false)) {
        if (out.size() >= n)
            break;
        QSqlQuery q
            = Db::run(db, st.sql + QStringLiteral(" limit ?"), st.values + QVariantList { qint64(n - out.size()) });
        const int columns = q.record().count();
        while (q.next()) {
            QVariantList row;
            row.reserve(columns);
            for (int i = 0; i < columns; ++i)
                row.append(q.value(i));
            out.append(row);
        }
        Db::checkRead(q);
        q.finish();
    }
    if (!out.isEmpty())
        lastKey = out.last().mid(out.last().size() - p.keyCount());
    return out;
}

QString text(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// A number cell for the sheet where the stored value reads as one, else its text.
QVariant sheetNumber(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (const auto m = Money::fromVariant(v))
        return m->toVariant();
    return v.toString();
}

// A stored number in ten-thousandths, as Money reads it; NULL and text add nothing (a
// numeric column keeps a text only when it reads as no number).
QString units(const QString &column)
{
    return QStringLiteral("sum(case when typeof(%1) in ('integer', 'real') then cast(round(%1 * 10000) as "
                          "integer) end)")
        .arg(column);
}

}

DeliveryDetailQuery::DeliveryDetailQuery(const QSqlDatabase &db)
    : m_db(db)
{
}

DeliveryDetailPage DeliveryDetailQuery::page(const DeliveryDetailFilter &filter, const QVariantList &after, int n) const
{
    DeliveryDetailPage out;
    const ListPaging p = paging(kListFrom, filter);
    for (const QVariantList &r : readAfter(m_db, p, after, n, out.lastKey)) {
        DeliveryDetailLine line;
        line.salesDate = text(r.value(1));
        line.orderNo = text(r.value(2));
        line.address = text(r.value(3));
        line.dish = text(r.value(4));
        line.price = r.value(5);
        line.quantity = r.value(6);
        line.amount = r.value(7);
        line.deliveryPerson = text(r.value(8));
        out.lines.append(std::move(line));
    }
    return out;
}

QVariantList DeliveryDetailQuery::keyAt(const DeliveryDetailFilter &filter, qint64 offset) const
{
    const ListPaging p = paging(kListFrom, filter);
    const ListPaging::Statement st = p.keyAt(offset, false);
    QSqlQuery q = Db::run(m_db, st.sql, st.values);
    QVariantList key;
    if (q.next())
        for (int i = 0; i < p.keyCount(); ++i)
            key.append(q.value(i));
    q.finish();
    return key;
}

DeliveryDetailTotals DeliveryDetailQuery::totals(const DeliveryDetailFilter &filter) const
{
    const Where w = filterClause(filter);
    QSqlQuery q = Db::run(m_db,
        QStringLiteral("select count(*), %1, %2 from SalesMX m join sales s on s.indexflag = m.indexflag "
                       "join company c on c.company_key = s.company_key")
                .arg(units(QStringLiteral("m.num")), units(QStringLiteral("m.unitprice")))
            + w.sql,
        w.values);
    DeliveryDetailTotals out;
    if (q.next()) {
        out.lines = q.value(0).toLongLong();
        out.quantityTotal = Money::fromUnits(q.value(1).toLongLong());
        out.amountTotal = Money::fromUnits(q.value(2).toLongLong());
    }
    Db::checkRead(q);
    q.finish();
    return out;
}

void DeliveryDetailQuery::exportRows(
    const DeliveryDetailFilter &filter, const std::function<bool(const QVariantList &)> &sink) const
{
    const ListPaging p = paging(kExportFrom, filter);
    QVariantList key;
    for (;;) {
        QVariantList last;
        const QList<QVariantList> rows = readAfter(m_db, p, key, kExportPage, last);
        for (const QVariantList &r : rows) {
            const QVariantList row { text(r.value(1)), shownMoment(text(r.value(2))), text(r.value(3)),
                text(r.value(4)), sheetNumber(r.value(5)), sheetNumber(r.value(6)), sheetNumber(r.value(7)),
                text(r.value(8)) };
            if (!sink(row))
                return;
        }
        if (rows.size() < kExportPage)
            return;
        key = last;
    }
}

QString DeliveryDetailQuery::shownMoment(const QString &stored)
{
    const QString t = stored.trimmed();
    if (t.size() == 10) {
        const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
        return d.isValid() ? FormatShortDate(d) : stored;
    }
    const QDateTime m = QDateTime::fromString(t.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!m.isValid())
        return stored;
    // Hours and minutes: an order's seconds tell nobody anything, and the column stays uncut.
    return FormatShortDate(m.date()) + QLatin1Char(' ') + m.time().toString(QStringLiteral("HH:mm"));
}
