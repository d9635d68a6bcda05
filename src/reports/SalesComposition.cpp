#include "SalesComposition.h"

#include "AnalysisNumbers.h"
#include "core/Database.h"

#include <QHash>

namespace SalesComposition
{
namespace
{

    using namespace AnalysisNumbers;

    // The query of one table within the range, sorted so that exactly equal keys (the text
    // as stored, letter case included) follow each other.
    QSqlQuery rangeQuery(const QSqlDatabase &db, const QString &columns, const QString &table, const QString &key,
        const AnalysisRange &range)
    {
        QVariantList values;
        const QString condition = range.condition(QStringLiteral("salesdate"), values);
        QString sql = QStringLiteral("select %1 from %2").arg(columns, table);
        if (!condition.isEmpty())
            sql += QStringLiteral(" where ") + condition;
        sql += QStringLiteral(" order by %1 collate binary, id").arg(key);
        return Db::run(db, sql, values);
    }

    void byDish(const QSqlDatabase &db, const AnalysisRange &range, AnalysisResult &r)
    {
        r.appendLine(QStringLiteral("  产品名称  \t销售金额\t销售数量"));
        r.title = QStringLiteral("按产品统计");
        r.label3 = QStringLiteral("总金额：");
        r.label4 = QStringLiteral("总数量：");

        QSqlQuery q;
        try {
            q = rangeQuery(db, QStringLiteral("productname, price, num, zk"), QStringLiteral("SalesMX"),
                QStringLiteral("productname"), range);
        } catch (const DbError &e) {
            qWarning("sales by dish not read: %s", qPrintable(e.message()));
            return;
        }
        const AnalysisResult unread = r;
        bool any = false;
        QString key;
        double groupAmount = 0;
        qint64 groupQuantity = 0;
        double grandTotal = 0;
        qint64 totalQuantity = 0;
        auto closeGroup = [&] {
            r.rows.append({ key, groupAmount });
            r.appendLine(key + QLatin1Char('\t') + plain(groupAmount) + QLatin1Char('\t') + plain(groupQuantity));
        };
        while (q.next()) {
            const QString name = q.value(0).toString();
            const double amount = lineAmount(q.value(1), q.value(2), q.value(3));
            const qint64 quantity = wholeQuantity(q.value(2));
            grandTotal += amount;
            totalQuantity += quantity;
            if (!any) {
                any = true;
                key = name;
            } else if (name != key) {
                closeGroup();
                key = name;
                groupAmount = 0;
                groupQuantity = 0;
            }
            groupAmount += amount;
            groupQuantity += quantity;
        }
        if (q.lastError().isValid()) {
            // Read in part: shown as a query that could not run, never as the whole.
            qWarning("sales by dish not read: %s", qPrintable(q.lastError().text()));
            r = unread;
            return;
        }
        if (!any)
            return;
        closeGroup();
        r.appendLine(QStringLiteral("总计：\t") + plain(grandTotal) + QLatin1Char('\t') + plain(totalQuantity)
            + QLatin1Char(' '));
        r.label3 += plain(grandTotal);
        r.label4 += plain(totalQuantity);
    }

    // Customer names by key, read once; the first customer (lowest id) of a key names it.
    QHash<QString, QString> customerNames(const QSqlDatabase &db)
    {
        QHash<QString, QString> names;
        try {
            QSqlQuery q = Db::run(db, QStringLiteral("select company_key, company_name from company order by id"));
            while (q.next()) {
                const QString key = q.value(0).toString();
                if (!names.contains(key))
                    names.insert(key, q.value(1).toString());
            }
            Db::checkRead(q);
        } catch (const DbError &e) {
            // Without the names the groups are shown by their keys.
            qWarning("customer names not read: %s", qPrintable(e.message()));
            names.clear();
        }
        return names;
    }

    void byCustomer(const QSqlDatabase &db, const AnalysisRange &range, AnalysisResult &r)
    {
        r.appendLine(QStringLiteral("      客户名称    \t销售金额\t"));
        r.title = QStringLiteral("按客户统计");
        r.label3 = QStringLiteral("总金额：");
        r.label4 = QStringLiteral("未付金额：");

        QSqlQuery q;
        try {
            q = rangeQuery(db, QStringLiteral("company_key, totlemoney, receivemoney"), QStringLiteral("sales"),
                QStringLiteral("company_key"), range);
        } catch (const DbError &e) {
            qWarning("sales by customer not read: %s", qPrintable(e.message()));
            return;
        }
        const AnalysisResult unread = r;
        bool any = false;
        QHash<QString, QString> names;
        QString key;
        Money groupAmount;
        Money grandTotal;
        Money unpaidTotal;
        auto closeGroup = [&] {
            // A key without a customer row (dine-in orders when no "堂吃" customer was made)
            // is shown by its key.
            const auto found = names.constFind(key);
            const QString label = found == names.constEnd() ? key : *found;
            r.rows.append({ label, groupAmount.toDouble() });
            r.appendLine(label + QLatin1Char('\t') + plain(groupAmount) + QLatin1Char('\t'));
        };
        while (q.next()) {
            const QString orderKey = q.value(0).toString();
            const Money total = fixed(q.value(1));
            const Money received = fixed(q.value(2));
            add(grandTotal, total);
            if (const std::optional<Money> unpaid = total.minus(received))
                add(unpaidTotal, *unpaid);
            if (!any) {
                any = true;
                names = customerNames(db);
                key = orderKey;
            } else if (orderKey != key) {
                closeGroup();
                key = orderKey;
                groupAmount = Money();
            }
            add(groupAmount, total);
        }
        if (q.lastError().isValid()) {
            qWarning("sales by customer not read: %s", qPrintable(q.lastError().text()));
            r = unread;
            return;
        }
        if (!any)
            return;
        closeGroup();
        r.appendLine(QStringLiteral("总计：\t") + plain(grandTotal) + QStringLiteral("\t "));
        r.label3 += plain(grandTotal);
        r.label4 += plain(unpaidTotal);
    }

}

AnalysisResult analyse(const QSqlDatabase &db, Mode mode, const AnalysisRange &range)
{
    AnalysisResult r;
    if (mode == Mode::ByCustomer)
        byCustomer(db, range, r);
    else
        byDish(db, range, r);
    return r;
}

}
