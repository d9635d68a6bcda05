#include "BenchShop.h"

#include <QDate>
#include <QElapsedTimer>
#include <cmath>
#include <cstdio>
#include <random>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace
{
void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

struct Stmt {
    sqlite3_stmt *s = nullptr;
    sqlite3 *db;
    Stmt(sqlite3 *d, const char *sql)
        : db(d)
    {
        check(sqlite3_prepare_v2(d, sql, -1, &s, nullptr), d, sql);
    }
    ~Stmt() { sqlite3_finalize(s); }
    Stmt &text(int i, const std::string &v)
    {
        sqlite3_bind_text(s, i, v.c_str(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt &real(int i, double v)
    {
        sqlite3_bind_double(s, i, v);
        return *this;
    }
    Stmt &integer(int i, long long v)
    {
        sqlite3_bind_int64(s, i, v);
        return *this;
    }
    void step()
    {
        check(sqlite3_step(s), db, "step");
        sqlite3_reset(s);
    }
};

std::string s(const QString &q)
{
    return q.toStdString();
}

// The days of the shop's history, today the last.
constexpr int kDays = 1000;
}

ShopSize ShopSize::named(const QString &name)
{
    ShopSize s;
    s.name = name;
    if (name == QLatin1String("smoke")) {
        s.customers = s.orders = s.calls = 3000;
        s.callsToday = 300;
        s.dishes = 50;
        s.ordersOfBigCustomer = 50;
    } else if (name == QLatin1String("10k")) {
        s.customers = s.orders = s.calls = 10000;
    } else if (name == QLatin1String("100k")) {
        s.customers = s.orders = s.calls = 100000;
    } else if (name == QLatin1String("1m")) {
        s.customers = s.orders = s.calls = 1000000;
    } else {
        s.customers = 0;
    }
    return s;
}

ShopSize ShopSize::importSource(bool small)
{
    // Another shop's file: its own keys, so that none of them is one the shop holds (the
    // usual import; a clash of keys is the import's rare case).
    ShopSize s = named(small ? QStringLiteral("smoke") : QStringLiteral("10k"));
    s.name = small ? QStringLiteral("import-smoke") : QStringLiteral("import-10k");
    if (small)
        s.customers = s.orders = 300;
    s.calls = s.callsToday = 0;
    s.ordersOfBigCustomer = 0;
    s.keyPrefix = QStringLiteral("M");
    return s;
}

QString ShopSize::bigKey() const
{
    return keyPrefix == QLatin1String("K") ? QStringLiteral("BIG0000001") : keyPrefix + QStringLiteral("BIG000001");
}

QString ShopSize::signature() const
{
    // The first number is the generator's version: a shop made by an older generator is
    // made anew.
    return QStringLiteral("shop 6: %1 customers, %2 orders x %3 lines, %4 calls (%5 today), %6 dishes, %7 orders of "
                          "one, keys %8")
        .arg(customers)
        .arg(orders)
        .arg(linesPerOrder)
        .arg(calls)
        .arg(callsToday)
        .arg(dishes)
        .arg(ordersOfBigCustomer)
        .arg(keyPrefix);
}

QString customerPhone(int i)
{
    return QStringLiteral("0518%1").arg(80000000 + i);
}
QString customerMobile(int i)
{
    return QStringLiteral("139%1").arg(10000000 + i * 7, 8, 10, QLatin1Char('0'));
}
QString callerNumber(int i, int customers)
{
    const int c = int((qint64(i) * 7919) % customers);
    switch (i % 4) {
    case 0:
        return customerPhone(c);
    case 1:
        return customerPhone(c).mid(4);
    case 2:
        return QStringLiteral("136%1").arg(i % 100000000, 8, 10, QLatin1Char('0'));
    default:
        return customerMobile(c);
    }
}
QString bigCustomerKey()
{
    return ShopSize().bigKey();
}

double generateShop(const QString &databasePath, const ShopSize &size, const QString &today)
{
    QElapsedTimer t;
    t.start();
    sqlite3 *db = nullptr;
    check(sqlite3_open(databasePath.toUtf8().constData(), &db), db, "open");
    sqlite3_exec(
        db, "pragma journal_mode=WAL; pragma synchronous=OFF; pragma cache_size=-400000;", nullptr, nullptr, nullptr);
    // A shop's file as an older program left it: without the totals, the orders without
    // their customer and the customer counts that the program keeps by triggers. Its first
    // login installs and fills them, as it does in a shop. (Left in place, the bulk load
    // below would pass by the customers' counting triggers and leave the counts wrong.)
    {
        std::vector<std::string> kept;
        sqlite3_stmt *t = nullptr;
        sqlite3_prepare_v2(db,
            "select name from sqlite_master where type = 'trigger' and name like 'tr\\_%' escape '\\'", -1, &t,
            nullptr);
        while (sqlite3_step(t) == SQLITE_ROW)
            kept.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(t, 0)));
        sqlite3_finalize(t);
        for (const std::string &n : kept)
            check(sqlite3_exec(db, ("drop trigger " + n).c_str(), nullptr, nullptr, nullptr), db, "drop trigger");
        check(sqlite3_exec(db,
                  "drop view if exists SalesLineUnits; drop view if exists SalesOrderUnits; "
                  "drop table if exists SalesDayDish; drop table if exists SalesDay; drop table if exists "
                  "SalesWithoutCustomer; drop table if exists CompanyCount; drop table if exists CompanyCountFill; "
                  "drop table if exists SchemaFill;",
                  nullptr, nullptr, nullptr),
            db, "drop the kept tables");
    }
    // The customers' triggers keep their search indexes one row at a time; for the bulk load
    // they are set aside and the indexes built once afterwards.
    std::vector<std::string> triggers;
    {
        sqlite3_stmt *t = nullptr;
        sqlite3_prepare_v2(
            db, "select sql from sqlite_master where type = 'trigger' and tbl_name = 'company'", -1, &t, nullptr);
        while (sqlite3_step(t) == SQLITE_ROW)
            triggers.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(t, 0)));
        sqlite3_finalize(t);
        sqlite3_prepare_v2(
            db, "select name from sqlite_master where type = 'trigger' and tbl_name = 'company'", -1, &t, nullptr);
        std::vector<std::string> names;
        while (sqlite3_step(t) == SQLITE_ROW)
            names.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(t, 0)));
        sqlite3_finalize(t);
        for (const std::string &n : names)
            check(sqlite3_exec(db, ("drop trigger " + n).c_str(), nullptr, nullptr, nullptr), db, "drop trigger");
    }
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    std::mt19937 rng(42);
    const QDate day = QDate::fromString(today, Qt::ISODate);
    // The shop's history: kDays days up to today, its customers coming in over them (in
    // the order of their ids) and ordering from the day they came.
    const QDate firstDay = day.addDays(-(kDays - 1));
    const char *owners[] = { "system", "小王", "小李" };
    const std::string prefix = s(size.keyPrefix);
    auto customerKey = [&](int c) { return c == 0 ? s(size.bigKey()) : prefix + std::to_string(1000000 + c); };
    // The number a customer carries in the statistics' column KH_NO (a number no window
    // writes; an older program filled it).
    auto customerNumber = [&](int c) { return prefix + std::to_string(50000000 + c); };
    {
        Stmt dish(db, "insert into product(Product_no, product, dw, price, kcl, category) values(?,?,?,?,?,?)");
        for (int i = 0; i < size.dishes; ++i)
            dish.text(1, std::to_string(1000 + i))
                .text(2, s(QStringLiteral("菜品%1").arg(i)))
                .text(3, "份")
                .real(4, 8 + (i % 40))
                .integer(5, 1000000)
                .text(6, s(QStringLiteral("分类%1").arg(i % 12)))
                .step();
        Stmt staff(db, "insert into industry(industry, py_code) values(?, ?)");
        for (int i = 0; i < 10; ++i)
            staff.text(1, s(QStringLiteral("配送员%1").arg(i)))
                .text(2, s(QStringLiteral("1390000%1").arg(1000 + i)))
                .step();
    }
    {
        Stmt c(db,
            "insert into company(company_key, company_name, company_address, company_tel, company_mobil, "
            "company_client_type, company_industry, company_field1, company_createtime, KH_CZZ, KH_GK, "
            "company_postcode, KH_NO) values(?,?,?,?,?,?,?,?,?,?,?,?,?)");
        for (int i = 0; i < size.customers; ++i) {
            c.text(1, customerKey(i))
                .text(2, s(QStringLiteral("客户%1").arg(i)))
                .text(3, s(QStringLiteral("东风路%1号").arg(i)))
                .text(4, s(customerPhone(i)))
                .text(5, s(customerMobile(i)))
                .text(6, i % 5 ? "普通" : "VIP")
                .text(7, s(QStringLiteral("配送员%1").arg(i % 10)))
                .real(8, (i % 7) * 10)
                .text(9, s(firstDay.addDays(qint64(i) * kDays / size.customers).toString(Qt::ISODate)))
                .text(10, owners[i % 3])
                .text(11, i % 2 ? "1" : "0")
                .text(12, std::to_string(222000 + i % 100))
                .text(13, customerNumber(i))
                .step();
        }
    }
    qint64 ordersToday = 0;
    {
        // Saved as the order windows save them: one day after the other, each day's orders
        // numbered from 1 in the order they came (yyMMdd-NNNNN, as the daily counter gives
        // them out), the date the day alone, the moment in ISO form on the order and its
        // lines; the columns of the statistics that no window writes filled as an older
        // program did.
        Stmt o(db,
            "insert into sales(company_key, sales_connect, salesdate, orderno, Createtime, totlemoney, "
            "receivemoney, sal_CZZ, Sal_GK, indexflag, ckflag, description, invoicetype, Sal_DATE, TotalNum, KH_NO) "
            "values(?,?,?,?,?,?,?,?,?,?,?,?,'0',?,?,?)");
        Stmt l(db,
            "insert into SalesMX(productname, price, num, zk, unitprice, indexflag, salesdate, company_key, mxOther, "
            "Sal_DATE) values(?,?,?,100,?,?,?,?,?,?)");
        std::uniform_int_distribution<int> dish(0, size.dishes - 1), qty(1, 3);
        std::vector<std::string> dishNames, staffNames;
        for (int k = 0; k < size.dishes; ++k)
            dishNames.push_back(s(QStringLiteral("菜品%1").arg(k)));
        for (int k = 0; k < 10; ++k)
            staffNames.push_back(s(QStringLiteral("配送员%1").arg(k)));
        // The big customer's orders come at even steps through the whole history.
        const int bigEvery = size.ordersOfBigCustomer > 0 ? size.orders / size.ordersOfBigCustomer : 0;
        int bigGiven = 0;
        int i = 0;
        for (int k = 0; k < kDays; ++k) {
            const QDate d = firstDay.addDays(k);
            // The orders spread evenly over the days; the later days take the remainder.
            const int n = size.orders / kDays + (k >= kDays - size.orders % kDays ? 1 : 0);
            // The customers who had come by this day.
            const int known = int(qMax<qint64>(2, qint64(size.customers) * (k + 1) / kDays));
            std::uniform_int_distribution<int> cust(1, qMin(known, size.customers) - 1);
            const std::string dayText = s(d.toString(Qt::ISODate));
            const std::string numberDay = s(d.toString(QStringLiteral("yyMMdd")));
            for (int j = 0; j < n; ++j, ++i) {
                const bool big = bigEvery > 0 && i % bigEvery == 0 && bigGiven < size.ordersOfBigCustomer;
                bigGiven += big ? 1 : 0;
                const int c = big ? 0 : cust(rng);
                const std::string key = customerKey(c);
                // From 10:00 to 20:00, in the order of their numbers.
                const std::string date = s(QDateTime(d, QTime(10, 0).addSecs(qint64(j) * 36000 / n))
                                               .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
                const std::string flag = prefix + "F" + std::to_string(i);
                char serial[16];
                std::snprintf(serial, sizeof serial, "-%05d", j + 1);
                double total = 0;
                int quantity = 0;
                for (int line = 0; line < size.linesPerOrder; ++line) {
                    const int di = dish(rng);
                    const int q = qty(rng);
                    const double price = 8 + (di % 40);
                    total += price * q;
                    quantity += q;
                    l.text(1, dishNames[size_t(di)])
                        .real(2, price)
                        .integer(3, q)
                        .real(4, price * q)
                        .text(5, flag)
                        .text(6, date)
                        .text(7, key)
                        .text(8, "")
                        .text(9, date)
                        .step();
                }
                // Some orders are owed: one in nine not paid at all, one in thirteen half.
                const double received = i % 9 == 4 ? 0 : i % 13 == 6 ? std::floor(total / 2) : total;
                o.text(1, key)
                    .text(2, staffNames[size_t(i % 10)])
                    .text(3, date)
                    .text(4, numberDay + serial)
                    .text(5, dayText)
                    .real(6, total)
                    .real(7, received)
                    .text(8, owners[i % 3])
                    .text(9, i % 2 ? "1" : "0")
                    .text(10, flag)
                    .text(11, i % 50 ? "1" : "0")
                    .text(12, "")
                    .text(13, date)
                    .integer(14, quantity)
                    .text(15, customerNumber(c))
                    .step();
            }
            if (d == day)
                ordersToday = n;
        }
    }
    // The daily counter stands where today's orders left it, so the next order saved
    // takes the next number.
    Stmt(db, "update JSQ set Today = ?, LSH = ?").text(1, s(today)).integer(2, ordersToday).step();
    {
        Stmt call(db, "insert into Tv_Cidlist(DateTime, CallerID, UserNO, CidName) values(?,?,?,?)");
        std::uniform_int_distribution<int> cust(0, qMax(1, size.customers) - 1);
        const int old = size.calls - size.callsToday;
        const int todaySeconds = 13 * 3600; // 08:00 to 21:00
        // Logged as they came: the days before today from 10:00 to 20:00, then today's.
        int i = 0;
        auto logCall = [&](const QDateTime &when) {
            const int c = cust(rng);
            // Mobiles and landlines; some callers are no customer; landlines also ring
            // without their area code (found inside the stored number).
            QString number = i % 4 ? customerMobile(c) : customerPhone(c);
            if (i % 10 == 3)
                number = QStringLiteral("137%1").arg(i, 8, 10, QLatin1Char('0'));
            else if (i % 10 == 7)
                number = customerPhone(c).mid(4);
            call.text(1, s(when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))))
                .text(2, s(number))
                .text(3, s(QStringLiteral("客户%1").arg(c)))
                .text(4, "system")
                .step();
            ++i;
        };
        for (int k = 0; k < kDays && old > 0; ++k) {
            const QDate d = day.addDays(-kDays + k);
            const int n = old / kDays + (k >= kDays - old % kDays ? 1 : 0);
            for (int j = 0; j < n; ++j)
                logCall(QDateTime(d, QTime(10, 0).addSecs(qint64(j) * 36000 / n)));
        }
        for (int j = 0; j < size.callsToday; ++j)
            logCall(QDateTime(day, QTime(8, 0).addSecs(qint64(j) * todaySeconds / size.callsToday)));
    }
    check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db, "commit");
    // The search indexes of the customers, built once, and their triggers back. A shop's
    // own writes keep its full-text indexes merged as they go (a little with each write);
    // a build in bulk leaves them in pieces, which the first writes after it would merge at
    // once (at 100k a quarter of a second inside the import's first batch), so they are
    // merged here.
    check(sqlite3_exec(db,
              "begin; insert into company_phone(company_phone) values('rebuild'); "
              "insert into company_text(company_text) values('rebuild'); "
              "insert into company_phone(company_phone) values('optimize'); "
              "insert into company_text(company_text) values('optimize'); "
              "insert or ignore into company_phone_suffix(suffix, id) select substr(lower(company_tel), k), id "
              "from company, text_positions where k <= length(company_tel) - 4; "
              "insert or ignore into company_phone_suffix(suffix, id) select substr(lower(company_mobil), k), id "
              "from company, text_positions where k <= length(company_mobil) - 4; commit;",
              nullptr, nullptr, nullptr),
        db, "search indexes");
    for (const std::string &t : triggers)
        check(sqlite3_exec(db, t.c_str(), nullptr, nullptr, nullptr), db, "trigger");
    sqlite3_exec(db, "analyze", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return t.elapsed() / 1000.0;
}
