#include "DeliveryDetailQuery.h"

#include "AnalysisRange.h"

#include "core/Database.h"
#include "core/ListPaging.h"
#include "core/SharedHelpers.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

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
    // The analyses' range: the whole to-date and its closing midnight count, and a line
    // whose date is no real date lies in no range with an end.
    AnalysisRange range;
    if (f.from && f.from->isValid())
        range.from = *f.from;
    if (f.to && f.to->isValid())
        range.to = *f.to;
    if (const QString dates = range.condition(QStringLiteral("m.salesdate"), w.values); !dates.isEmpty())
        terms << dates;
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

// The list's shown columns, in the order of DeliveryDetailLine. The export joins the
// line's own customer instead, and puts its row id first (the last key term).
const char *const kListFrom = "select s.salesdate, s.orderno, c.company_address, m.productname, m.price, m.num, "
                              "m.unitprice, s.sales_connect "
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

}

DeliveryDetailQuery::DeliveryDetailQuery(const QSqlDatabase &db)
    : m_db(db)
{
}

DeliveryDetailStatement DeliveryDetailQuery::listLines(const DeliveryDetailFilter &filter)
{
    const Where w = filterClause(filter);
    return { QLatin1String(kListFrom) + w.sql + QLatin1String(kOrder), w.values };
}

ListPaging DeliveryDetailQuery::listPaging(const DeliveryDetailFilter &filter)
{
    return paging(kListFrom, filter);
}

DeliveryDetailLine DeliveryDetailQuery::lineOf(const QSqlQuery &row)
{
    DeliveryDetailLine line;
    line.salesDate = text(row.value(0));
    line.orderNo = text(row.value(1));
    line.address = text(row.value(2));
    line.dish = text(row.value(3));
    line.price = row.value(4);
    line.quantity = row.value(5);
    line.amount = row.value(6);
    line.deliveryPerson = text(row.value(7));
    return line;
}

void DeliveryDetailQuery::exportRows(const DeliveryDetailFilter &filter,
    const std::function<bool(const QVariantList &)> &sink, const Progress &progress) const
{
    AnalysisRange::prepare(m_db);
    const ListPaging p = paging(kExportFrom, filter);
    // The range's end and length, for the progress: the lines come from its end backwards.
    QDateTime end;
    qint64 total = 0;
    if (filter.from && filter.to && filter.from->isValid() && filter.to->isValid()) {
        end = filter.to->addDays(1).startOfDay();
        total = qMax<qint64>(0, filter.from->startOfDay().secsTo(end));
    }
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
        if (progress && total > 0 && !rows.isEmpty()) {
            const QDateTime reached
                = QDateTime::fromString(text(rows.last().value(2)).left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (reached.isValid())
                progress(std::clamp<qint64>(reached.secsTo(end), 0, total), total);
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
