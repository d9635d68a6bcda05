#pragma once
// Customers enough for a report of many pages: "客户0", "客户1", … with an address each,
// written in one transaction.

#include "TestHome.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

inline void addManyCustomers(const TestHome &home, int n)
{
    QSqlDatabase db = home.db();
    QVERIFY(db.transaction());
    QSqlQuery q(db);
    QVERIFY(q.prepare("insert into company(company_key, company_name, company_address) values(?, ?, ?)"));
    for (int i = 0; i < n; ++i) {
        q.addBindValue(QStringLiteral("M%1").arg(i));
        q.addBindValue(QStringLiteral("客户%1").arg(i));
        q.addBindValue(QStringLiteral("人民路%1号").arg(i));
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    QVERIFY(db.commit());
}
