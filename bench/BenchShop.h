#pragma once
// A large shop for timing: made in a home of its own with the SQLite C API directly, and
// kept there for the next run.

#include <QString>

struct ShopSize {
    QString name = QStringLiteral("100k");
    int customers = 100000;
    int orders = 100000; // scaled with the customers
    int linesPerOrder = 3;
    int calls = 100000;
    int callsToday = 3000;
    int dishes = 500;
    int ordersOfBigCustomer = 500; // one customer with many orders (detail tabs)
    QString keyPrefix = QStringLiteral("K"); // customer and order keys start so

    // "10k", "100k", "1m", or "smoke" (a small shop for the test run); nullopt-like
    // (customers 0) for an unknown name.
    static ShopSize named(const QString &name);
    // The shop a 10k-customer import comes from (a small one for the test run).
    static ShopSize importSource(bool small);
    // What the generated file records, so a home made for another shape or by an older
    // generator is made again.
    QString signature() const;
    QString bigKey() const; // the customer with many orders
};

// Fills the main database at `databasePath` (made with HomeSetup first): customers with
// their triggers' indexes, orders with their lines, calls (today's ringing from mobiles
// and landlines), dishes and delivery staff. Returns the seconds it took.
double generateShop(const QString &databasePath, const ShopSize &size, const QString &today);

// A telephone number of customer i, as the generator stores it.
QString customerPhone(int i);
QString customerMobile(int i);
// The i-th caller of a day as the benchmark rings them, in turn: mobiles, landlines with
// and without their area code, strangers; the customers spread over the whole shop.
QString callerNumber(int i, int customers);
QString bigCustomerKey();
