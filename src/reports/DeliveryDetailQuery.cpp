#include "DeliveryDetailQuery.h"

#include "core/Database.h"
#include "core/SharedHelpers.h"

#include <QDateTime>
#include <QSqlQuery>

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

DeliveryDetailList DeliveryDetailQuery::list(const DeliveryDetailFilter &filter) const
{
    const Where w = filterClause(filter);
    QSqlQuery q = Db::run(m_db,
        QStringLiteral("select s.salesdate, s.orderno, c.company_address, m.productname, m.price, "
                       "m.num, m.unitprice, s.sales_connect "
                       "from SalesMX m join sales s on s.indexflag = m.indexflag "
                       "join company c on c.company_key = s.company_key")
            + w.sql + QLatin1String(kOrder),
        w.values);
    DeliveryDetailList out;
    while (q.next()) {
        DeliveryDetailLine line;
        line.salesDate = text(q.value(0));
        line.orderNo = text(q.value(1));
        line.address = text(q.value(2));
        line.dish = text(q.value(3));
        line.price = q.value(4);
        line.quantity = q.value(5);
        line.amount = q.value(6);
        line.deliveryPerson = text(q.value(7));
        if (const auto n = Money::fromVariant(line.quantity))
            out.quantityTotal = out.quantityTotal.plus(*n).value_or(out.quantityTotal);
        if (const auto a = Money::fromVariant(line.amount))
            out.amountTotal = out.amountTotal.plus(*a).value_or(out.amountTotal);
        out.lines.append(std::move(line));
    }
    Db::checkRead(q);
    q.finish();
    return out;
}

void DeliveryDetailQuery::exportRows(
    const DeliveryDetailFilter &filter, const std::function<bool(const QVariantList &)> &sink) const
{
    const Where w = filterClause(filter);
    QSqlQuery q = Db::run(m_db,
        QStringLiteral("select s.orderno, m.salesdate, c.company_address, m.productname, m.price, "
                       "m.num, m.unitprice, s.sales_connect "
                       "from SalesMX m join sales s on s.indexflag = m.indexflag "
                       "join company c on c.company_key = m.company_key")
            + w.sql + QLatin1String(kOrder),
        w.values);
    while (q.next()) {
        const QVariantList row { text(q.value(0)), shownMoment(text(q.value(1))), text(q.value(2)), text(q.value(3)),
            sheetNumber(q.value(4)), sheetNumber(q.value(5)), sheetNumber(q.value(6)), text(q.value(7)) };
        if (!sink(row))
            break;
    }
    Db::checkRead(q);
    q.finish();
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
