#include "BenchShop.h"

#include <QDate>
#include <QElapsedTimer>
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

QString ShopSize::signature() const
{
    return QStringLiteral(
        "shop 2: %1 customers, %2 orders x %3 lines, %4 calls (%5 today), %6 dishes, %7 orders of one")
        .arg(customers)
        .arg(orders)
        .arg(linesPerOrder)
        .arg(calls)
        .arg(callsToday)
        .arg(dishes)
        .arg(ordersOfBigCustomer);
}

QString customerPhone(int i)
{
    return QStringLiteral("0518%1").arg(80000000 + i);
}
QString customerMobile(int i)
{
    return QStringLiteral("139%1").arg(10000000 + i * 7, 8, 10, QLatin1Char('0'));
}
QString bigCustomerKey()
{
    return QStringLiteral("BIG0000001");
}

double generateShop(const QString &databasePath, const ShopSize &size, const QString &today)
{
    QElapsedTimer t;
    t.start();
    sqlite3 *db = nullptr;
    check(sqlite3_open(databasePath.toUtf8().constData(), &db), db, "open");
    sqlite3_exec(
        db, "pragma journal_mode=WAL; pragma synchronous=OFF; pragma cache_size=-400000;", nullptr, nullptr, nullptr);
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
    const char *owners[] = { "system", "小王", "小李" };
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
            "company_client_type, company_industry, company_field1, company_createtime, KH_CZZ, KH_GK) "
            "values(?,?,?,?,?,?,?,?,?,?,?)");
        for (int i = 0; i < size.customers; ++i) {
            const std::string key = i == 0 ? s(bigCustomerKey()) : "K" + std::to_string(1000000 + i);
            c.text(1, key)
                .text(2, s(QStringLiteral("客户%1").arg(i)))
                .text(3, s(QStringLiteral("东风路%1号").arg(i)))
                .text(4, s(customerPhone(i)))
                .text(5, s(customerMobile(i)))
                .text(6, i % 5 ? "普通" : "VIP")
                .text(7, s(QStringLiteral("配送员%1").arg(i % 10)))
                .real(8, (i % 7) * 10)
                .text(9, s(day.addDays(-(i % 900)).toString(Qt::ISODate)))
                .text(10, owners[i % 3])
                .text(11, i % 2 ? "1" : "0")
                .step();
        }
    }
    {
        Stmt o(db,
            "insert into sales(company_key, sales_connect, salesdate, orderno, Createtime, totlemoney, "
            "receivemoney, sal_CZZ, Sal_GK, indexflag, ckflag, description, invoicetype) "
            "values(?,?,?,?,?,?,?,?,?,?,?,?,'0')");
        Stmt l(db,
            "insert into SalesMX(productname, price, num, zk, unitprice, indexflag, salesdate, company_key, mxOther) "
            "values(?,?,?,100,?,?,?,?,?)");
        std::uniform_int_distribution<int> cust(1, size.customers - 1), dish(0, size.dishes - 1), qty(1, 3);
        for (int i = 0; i < size.orders; ++i) {
            const int c = i < size.ordersOfBigCustomer ? 0 : cust(rng);
            const std::string key = c == 0 ? s(bigCustomerKey()) : "K" + std::to_string(1000000 + c);
            const QDate d = day.addDays(-(i % 1000));
            // Stored as the order windows store them: the moment, in ISO form.
            const std::string date = s(
                QDateTime(d, QTime(10, 0).addSecs((i * 37) % 36000)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            const std::string flag = "F" + std::to_string(i);
            double total = 0;
            for (int k = 0; k < size.linesPerOrder; ++k) {
                const int di = dish(rng);
                const int q = qty(rng);
                const double price = 8 + (di % 40);
                total += price * q;
                l.text(1, s(QStringLiteral("菜品%1").arg(di)))
                    .real(2, price)
                    .integer(3, q)
                    .real(4, price * q)
                    .text(5, flag)
                    .text(6, date)
                    .text(7, key)
                    .text(8, "")
                    .step();
            }
            o.text(1, key)
                .text(2, s(QStringLiteral("配送员%1").arg(i % 10)))
                .text(3, date)
                .text(4,
                    s(d.toString(QStringLiteral("yyMMdd"))
                        + QStringLiteral("-%1").arg(i % 500 + 1, 5, 10, QLatin1Char('0'))))
                .text(5, date)
                .real(6, total)
                .real(7, total)
                .text(8, owners[i % 3])
                .text(9, i % 2 ? "1" : "0")
                .text(10, flag)
                .text(11, i % 50 ? "1" : "0")
                .text(12, "")
                .step();
        }
    }
    {
        Stmt call(db, "insert into Tv_Cidlist(DateTime, CallerID, UserNO, CidName) values(?,?,?,?)");
        std::uniform_int_distribution<int> cust(0, size.customers - 1);
        const int old = size.calls - size.callsToday;
        const int todaySeconds = 13 * 3600; // 08:00 to 21:00
        for (int i = 0; i < size.calls; ++i) {
            const int c = cust(rng);
            const QDateTime when = i < old
                ? QDateTime(day.addDays(-1 - (i % 1000)), QTime(10, 0).addSecs(i % 36000))
                : QDateTime(day, QTime(8, 0).addSecs(qint64(i - old) * todaySeconds / size.callsToday));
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
        }
    }
    check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db, "commit");
    // The search indexes of the customers, built once, and their triggers back.
    check(sqlite3_exec(db,
              "begin; insert into company_phone(company_phone) values('rebuild'); "
              "insert into company_text(company_text) values('rebuild'); "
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
