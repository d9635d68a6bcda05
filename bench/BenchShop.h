#pragma once
// A large shop for timing: made in a temporary home with the SQLite C API directly.

#include <QString>

struct ShopSize {
    int customers = 100000;
    int orders = 1000000;
    int linesPerOrder = 3;
    int calls = 1000000;
    int callsToday = 300;
    int dishes = 500;
    int ordersOfBigCustomer = 500; // one customer with many orders (detail tabs)
};

// Fills the main database of the home at `programFolder` (made with HomeSetup first).
// Returns the seconds it took.
double generateShop(const QString &databasePath, const ShopSize &size, const QString &today);

// A telephone number of customer i, as the generator stores it.
QString customerPhone(int i);
QString customerMobile(int i);
QString bigCustomerKey();
