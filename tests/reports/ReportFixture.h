#pragma once
// Orders for the report tests, written straight into the tables the reports read.

#include "TestHome.h"

#include <QDir>
#include <QTest>
#include <QWidget>

namespace ReportFixture
{

struct Line {
    QString dish;
    QVariant price;
    QVariant num;
    QVariant amount;
    QString companyKey = {}; // "" : the order's customer
};

// One delivery order with its lines; the lines carry the order's date, as the order
// windows write them.
inline void addOrder(const TestHome &home, const QString &indexFlag, const QString &companyKey,
    const QString &salesDate, const QString &orderNo, const QString &person, const QList<Line> &lines)
{
    home.insert(QStringLiteral("sales"),
        { { "indexflag", indexFlag }, { "company_key", companyKey }, { "salesdate", salesDate }, { "orderno", orderNo },
            { "sales_connect", person } });
    for (const Line &l : lines)
        home.insert(QStringLiteral("SalesMX"),
            { { "indexflag", indexFlag }, { "company_key", l.companyKey.isEmpty() ? companyKey : l.companyKey },
                { "salesdate", salesDate }, { "productname", l.dish }, { "price", l.price }, { "num", l.num },
                { "unitprice", l.amount } });
}

// An order as the statistics read it: its moment in Sal_DATE with the totals.
struct Sale {
    QString when; // Sal_DATE
    QVariant total;
    QVariant quantity;
    QString person = {};
    QString customerNo = {};
    QVariant ht = {};
    QVariant received = {};
};

inline void addSale(const TestHome &home, const Sale &s)
{
    QVariantMap c { { "Sal_DATE", s.when }, { "salesdate", s.when }, { "totlemoney", s.total },
        { "TotalNum", s.quantity }, { "sales_connect", s.person }, { "HT", s.ht }, { "receivemoney", s.received } };
    if (!s.customerNo.isEmpty())
        c.insert(QStringLiteral("KH_NO"), s.customerNo);
    home.insert(QStringLiteral("sales"), c);
}

// A dish line as the by-dish statistic reads it.
inline void addDishLine(
    const TestHome &home, const QString &when, const QString &dish, const QVariant &amount, const QVariant &num)
{
    home.insert(QStringLiteral("SalesMX"),
        { { "Sal_DATE", when }, { "salesdate", when }, { "productname", dish }, { "unitprice", amount },
            { "num", num } });
}

inline void shoot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("TAVDESK_SHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

}
