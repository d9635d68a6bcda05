#pragma once
// A saved delivery order for the order detail window's tests: customer 张三 with a
// prepaid balance and points, a small catalogue, two delivery staff and the order
// 261214-00003 with two lines (宫保鸡丁 x2 with a request, 可乐 x2) whose stored total
// (99) differs on purpose from the sum of its lines (30).
#include "Shots.h"
#include "TestHome.h"

#include "core/AppState.h"
#include "ui/core/WindowOpeners.h"
#include "ui/orders/SalesDetail.h"

#include <QDir>
#include <QPointer>
#include <QTest>

struct DetailOrder {
    qint64 id = 0;
    qint64 customerId = 0;
    QString orderNo = QStringLiteral("261214-00003");
    QString indexFlag = QStringLiteral("2026121412000012345");
};

inline DetailOrder seedDetailOrder(TestHome &home, const QVariantMap &header = {})
{
    DetailOrder o;
    o.customerId = home.addCustomer(QStringLiteral("张三"),
        { { "company_key", "K1" }, { "company_tel", "12345678" }, { "company_mobil", "13900000000" },
            { "company_address", "东风路1号" }, { "company_field1", 100 }, { "company_income", 5 },
            { "company_zgrs", 7 }, { "company_prestige", 50 } });
    home.addProduct(QStringLiteral("宫保鸡丁"), 12, { { "Product_no", "A01" }, { "dw", "份" }, { "kcl", 10 } });
    home.addProduct(QStringLiteral("可乐"), 3, { { "Product_no", "B01" }, { "dw", "瓶" }, { "kcl", 20 } });
    home.addProduct(QStringLiteral("米饭"), 2, { { "Product_no", "C01" }, { "dw", "碗" }, { "kcl", 30 } });
    for (const char *name : { "小王", "小李" })
        home.insert(QStringLiteral("industry"), { { "industry", QString::fromUtf8(name) } });
    home.insert(QStringLiteral("Prestige"), { { "Prestige", "少辣" } });

    QVariantMap h { { "company_key", "K1" }, { "orderno", o.orderNo }, { "indexflag", o.indexFlag },
        { "salesdate", "2026-12-14 12:00:00" }, { "Createtime", "2026-12-14" }, { "sales_connect", "小王" },
        { "ckflag", "0" }, { "totlemoney", 99 }, { "receivemoney", 40 }, { "description", "少放盐" },
        { "invoicetype", "1" }, { "sal_CZZ", "老板" }, { "Sal_GK", "1" } };
    for (auto it = header.cbegin(); it != header.cend(); ++it)
        h.insert(it.key(), it.value());
    o.id = home.insert(QStringLiteral("sales"), h);
    auto line = [&](const char *name, double price, int num, double amount, const char *request) {
        home.insert(QStringLiteral("SalesMX"),
            { { "indexflag", o.indexFlag }, { "company_key", "K1" }, { "productname", QString::fromUtf8(name) },
                { "price", price }, { "num", num }, { "zk", 100 }, { "unitprice", amount },
                { "mxOther", QString::fromUtf8(request) }, { "salesdate", "2026-12-14 12:00:00" } });
    };
    line("宫保鸡丁", 12, 2, 24, "少辣");
    line("可乐", 3, 2, 6, "");
    return o;
}

// Opens the detail window as the main list does: the row id in CurrentRecordId.
inline SalesDetail *openDetail(qint64 id)
{
    app().CurrentRecordId = qint32(id);
    auto *w = qobject_cast<SalesDetail *>(WindowOpeners::open(QStringLiteral("SalesDetail")));
    if (w)
        (void)QTest::qWaitForWindowExposed(w);
    return w;
}

inline qint64 stockOf(const TestHome &home, const QString &dish)
{
    return home.value(QStringLiteral("select kcl from product where product = ? collate binary order by id"), { dish })
        .toLongLong();
}

// Every write of a new order line fails, as a full disk would.
inline void failLineWrites(const TestHome &home)
{
    home.exec(QStringLiteral("create trigger fail_lines before insert on SalesMX "
                             "begin select raise(abort, 'disk full'); end"));
}
