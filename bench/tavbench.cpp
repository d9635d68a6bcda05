// Times the system's own code paths on a large shop, each beside a bare baseline that
// does the same row work with the SQLite C API. `tavbench --smoke` runs a small shop once
// (CI); `tavbench` the full shop (100,000 customers, 1,000,000 orders and calls).
#include "BenchShop.h"
#include "Harness.h"

#include "core/AppState.h"
#include "core/ConnectionString.h"
#include "core/Database.h"
#include "core/HomeSetup.h"
#include "core/ListGrid.h"
#include "core/Seams.h"
#include "customers/CustomerList.h"
#include "customers/CustomerPickerQuery.h"
#include "customers/FindDuplicatePhone.h"
#include "customers/frmCustDetail.h"
#include "mainwindow/CustomerExport.h"
#include "mainwindow/MainLists.h"
#include "mainwindow/RecordDelete.h"
#include "orders/DeliveryOrderSave.h"
#include "orders/Money.h"
#include "orders/PendingOrders.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <xlsxwriter.h>

#include "BenchSteps.h"

namespace
{

class BenchClock : public Clock
{
public:
    QDateTime moment = QDateTime(QDate(2026, 12, 14), QTime(12, 30));
    QDateTime now() const override { return moment; }
};

// The bare baseline: one C-API connection, prepared statements, the same rows.
struct Bare {
    sqlite3 *db = nullptr;
    explicit Bare(const QString &path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(db, 5000);
    }
    ~Bare() { sqlite3_close(db); }
    // Runs `sql` with text bindings and steps through at most `limit` rows.
    int rows(const char *sql, std::initializer_list<QString> binds, int limit = 1 << 30)
    {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        int i = 1;
        for (const QString &b : binds) {
            const QByteArray u = b.toUtf8();
            sqlite3_bind_text(s, i++, u.constData(), u.size(), SQLITE_TRANSIENT);
        }
        int n = 0;
        while (n < limit && sqlite3_step(s) == SQLITE_ROW)
            ++n;
        sqlite3_finalize(s);
        return n;
    }
    void exec(const char *sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
};

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication a(argc, argv);
    const bool smoke = QApplication::arguments().contains(QStringLiteral("--smoke"));
    const int runs = smoke ? 2 : 15;
    ShopSize size;
    if (smoke)
        size = ShopSize { 2000, 5000, 3, 5000, 30, 50, 50 };

    // `--home DIR` keeps the generated shop there and reuses it on the next run.
    QTemporaryDir temp;
    const int homeArg = QApplication::arguments().indexOf(QStringLiteral("--home"));
    const QString home = homeArg > 0 ? QApplication::arguments().value(homeArg + 1) : temp.path();
    struct {
        QString p;
        QString path() const { return p; }
    } dir { home };
    installRealServices();
    auto clock = std::make_shared<BenchClock>();
    services().clock = clock;
    if (!HomeSetup::ensureHome(dir.path(), { false })) {
        std::fprintf(stderr, "could not make the home\n");
        return 1;
    }
    const QString dbPath = QDir(dir.path()).filePath(QStringLiteral("tavio/tavio.tvd"));
    app().ConnectionString = ConnectionText::forFile(dbPath);
    if (Db::scalar(Db::main(), QStringLiteral("select count(*) from company")).toInt() < size.customers) {
        Db::closeAll();
        std::printf("generating shop: %d customers, %d orders x %d lines, %d calls ...\n", size.customers, size.orders,
            size.linesPerOrder, size.calls);
        std::fflush(stdout);
        const double genSeconds = generateShop(dbPath, size, QStringLiteral("2026-12-14"));
        std::printf("generated in %.1f s\n\n", genSeconds);
    }

    app().ConnectionString = ConnectionText::forFile(dbPath);
    app().CurrentUserName = QStringLiteral("system");
    app().UserRights = QStringLiteral("per=1;Uright=1;e_cust=1;e_conn=1;e_acti=1;e_chan=1;e_sals=1;e_serv=1;"
                                      "d_cust=1;d_conn=1;d_acti=1;d_chan=1;d_sals=1;d_serv=1;b_rept=1;b_work=1;");
    app().RecordingFolder = QDir(dir.path()).filePath(QStringLiteral("WavFile"));
    Bare bare(dbPath);
    // The widgets the cases draw on, deleted before the application goes.
    QWidget owner;
    BenchContext ctx { dir.path(), dbPath, size, smoke, clock.get(), &owner };

    QVector<BenchCase> cases;
    addCallCases(ctx, cases);

    // 2. A delivery order with 8 lines, commit included.
    {
        static int serial = 0;
        auto input = [&size] {
            DeliveryOrderInput in;
            in.customerKey = QStringLiteral("K%1").arg(1000000 + 17 + (serial % 100));
            in.address = QStringLiteral("东风路17号");
            in.shownNumber = QStringLiteral("261214-00001");
            in.salesDate = QStringLiteral("2026-12-14");
            in.deliveryPerson = QStringLiteral("配送员1");
            in.total = QStringLiteral("0");
            Money total;
            for (int k = 0; k < 8; ++k) {
                OrderLine l;
                l.name = QStringLiteral("菜品%1").arg((serial * 8 + k) % size.dishes);
                l.price = QString::number(8 + ((serial * 8 + k) % size.dishes) % 40);
                l.quantity = QStringLiteral("2");
                l.discount = QStringLiteral("100");
                l.amount = OrderTotals::lineAmount(l.price, l.quantity, l.discount);
                total = *total.plus(*Money::parse(l.amount));
                in.lines.append(l);
            }
            in.total = total.toText();
            in.received = in.total;
            ++serial;
            return in;
        };
        cases.append({ QStringLiteral("2 delivery order save, 8 lines"),
            [clock, input] {
                DeliveryOrderSave save(Db::main(), *clock);
                auto r = save.save(Operator::current(), input());
                if (!r.ok())
                    std::fprintf(stderr, "save failed: %s\n", qPrintable(r.error()));
            },
            [&] {
                bare.exec("begin immediate");
                bare.rows("update JSQ set LSH = LSH + 1", {});
                bare.rows("select id from sales where orderno = ?", { QStringLiteral("261214-00001") });
                bare.rows("insert into sales(company_key, orderno, Createtime, totlemoney, sal_CZZ, indexflag, "
                          "ckflag) values(?, ?, ?, 100, 'system', ?, '0')",
                    { QStringLiteral("K1000017"), QStringLiteral("261214-00001"), QStringLiteral("2026-12-14 12:30:00"),
                        QStringLiteral("X%1").arg(serial++) });
                bare.rows("update company set company_field1 = company_field1 - 100 where company_key = ?",
                    { QStringLiteral("K1000017") });
                for (int k = 0; k < 8; ++k) {
                    const QString dish = QStringLiteral("菜品%1").arg(k);
                    bare.rows("insert into SalesMX(productname, price, num, zk, unitprice, indexflag, "
                              "company_key) values(?, 10, 2, 100, 20, ?, ?)",
                        { dish, QStringLiteral("X%1").arg(serial), QStringLiteral("K1000017") });
                    bare.rows("update product set kcl = kcl - 2 where product = ?", { dish });
                }
                bare.exec("commit");
            },
            {} });
    }

    // 3. The main window's customer list, widest scope: count label and first screen.
    {
        ListGrid *grid = new ListGrid(&owner);
        grid->resize(1000, 600);
        cases.append({ QStringLiteral("3 customer list: count + first screen"),
            [=] {
                const ListQuery q = CustomerList::query(Operator::current(), CustomerListForm::WithoutDineIn);
                BindListGrid(grid, q.sql(), q.values, CustomerList::columns());
                (void)MainLists::countText(grid->rowTotal());
            },
            [&] {
                bare.rows("select count(*) from company where coalesce(company_name, '') <> '堂吃'", {});
                bare.rows("select * from company where coalesce(company_name, '') <> '堂吃' order by id desc", {}, 200);
            },
            {} });
    }

    // 4. The pending-orders list, and a customer with 500 orders opened in its window.
    {
        ListGrid *grid = new ListGrid(&owner);
        grid->resize(1000, 600);
        const QDate since = QDate(2026, 12, 14).addDays(-30);
        cases.append({ QStringLiteral("4a pending orders list"),
            [=] {
                const ListQuery q = PendingOrders::query(Operator::current(), since);
                BindListGrid(grid, q.sql(), q.values, MainLists::salesColumns());
            },
            // By value: the block's locals are gone when the cases run.
            [&bare, since] {
                bare.rows("select count(*) from company a, sales b where a.company_key = b.company_key and "
                          "b.ckflag = '0' and b.Createtime >= ?",
                    { isoSince(since) });
                bare.rows("select a.company_name, b.* from company a, sales b where a.company_key = "
                          "b.company_key and b.ckflag = '0' and b.Createtime >= ? order by b.Createtime desc, "
                          "a.company_address desc",
                    { isoSince(since) }, 200);
            },
            {} });
        const qint64 bigId = Db::scalar(
            Db::main(), QStringLiteral("select id from company where company_key = ?"), { bigCustomerKey() })
                                 .toLongLong();
        cases.append({ QStringLiteral("4b customer window, 500 orders"),
            [=] {
                app().CurrentRecordId = qint32(bigId);
                frmCustDetail *w = frmCustDetail::openCurrent();
                QApplication::processEvents();
                if (w)
                    delete w;
            },
            [&bare, bigId] {
                bare.rows("select * from company where id = ?", { QString::number(bigId) });
                bare.rows("select * from KH_ACT where company_key = ? order by id desc", { bigCustomerKey() });
                bare.rows("select * from sales where company_key = ? order by id desc", { bigCustomerKey() });
            },
            {} });
    }

    // 5. The picker's search by telephone, and the duplicate-telephone check.
    {
        ListGrid *grid = new ListGrid(&owner);
        grid->resize(800, 500);
        const QString part = customerPhone(size.customers / 2).mid(2, 7);
        cases.append({ QStringLiteral("5a picker search by telephone"),
            [=] {
                const PickerQuery q
                    = CustomerPickerQuery::search(Db::main(), Operator::current(), QStringLiteral("电话"), part);
                BindListGrid(grid, q.list.sql(), q.list.values, MainLists::customerColumns());
            },
            [&bare, part] {
                bare.rows("select * from company where company_tel like ? escape '\\' order by id desc",
                    { QLatin1Char('%') + part + QLatin1Char('%') }, 200);
            },
            {} });
        const QString tel = customerPhone(size.customers - 3);
        const QString mobil = customerMobile(size.customers - 3);
        cases.append({ QStringLiteral("5b duplicate-telephone check"),
            [=] { (void)FindDuplicatePhone(Db::main(), tel, mobil); },
            [&bare, tel, mobil] {
                bare.rows("select 1 from company where company_tel = ? or company_mobil = ? limit 1", { tel, mobil });
            },
            {} });
    }

    // 7. The customer list exported to a spreadsheet: every customer, newest first.
    {
        const QString target = QDir(dir.path()).filePath(QStringLiteral("Export2excel.xlsx"));
        const QString bareTarget = QDir(dir.path()).filePath(QStringLiteral("bare-export.xlsx"));
        cases.append({ QStringLiteral("7 customer export to a spreadsheet"),
            [=] {
                const ListQuery q = CustomerList::query(Operator::current(), CustomerListForm::WithoutDineIn);
                (void)CustomerExport::write(Db::main(), q, target, [](qint64, qint64) {
                    QApplication::processEvents();
                    return true;
                });
            },
            [&bare, bareTarget] {
                lxw_workbook_options options {};
                options.constant_memory = LXW_TRUE;
                lxw_workbook *book = workbook_new_opt(bareTarget.toUtf8().constData(), &options);
                lxw_worksheet *sheet = workbook_add_worksheet(book, "data");
                sqlite3_stmt *s = nullptr;
                sqlite3_prepare_v2(bare.db,
                    "select company_name, company_address, company_fax, company_client_type, company_tel, "
                    "company_mobil, company_industry, company_clientsource, company_client_status, company_field1, "
                    "company_income, company_zgrs, company_prestige, company_description from company "
                    "where coalesce(company_name, '') <> '堂吃' order by id desc",
                    -1, &s, nullptr);
                lxw_row_t row = 1;
                while (sqlite3_step(s) == SQLITE_ROW) {
                    for (int c = 0; c < 14; ++c) {
                        if (sqlite3_column_type(s, c) == SQLITE_NULL)
                            continue;
                        if (sqlite3_column_type(s, c) == SQLITE_TEXT)
                            worksheet_write_string(sheet, row, lxw_col_t(c),
                                reinterpret_cast<const char *>(sqlite3_column_text(s, c)), nullptr);
                        else
                            worksheet_write_number(sheet, row, lxw_col_t(c), sqlite3_column_double(s, c), nullptr);
                    }
                    ++row;
                }
                sqlite3_finalize(s);
                workbook_close(book);
            },
            {} });
    }

    // 8. A customer with 500 orders deleted with everything that hangs on it, one
    // transaction; each run deletes a fresh copy of the big customer (copied untimed).
    {
        const QString copyKey = QStringLiteral("K-BENCH-DELETE");
        const QStringList tables { "KH_ACT", "chance", "chanceMX", "sales", "SalesMX", "service", "LXR" };
        auto copyBig = [=] {
            QSqlDatabase db = Db::main();
            Db::Transaction tx(db);
            Db::run(db, QStringLiteral("drop table if exists temp.bench_copy"));
            Db::run(db, QStringLiteral("create temp table bench_copy as select * from company where company_key = ?"),
                { bigCustomerKey() });
            Db::run(db, QStringLiteral("update temp.bench_copy set id = null, company_key = ?"), { copyKey });
            Db::run(db, QStringLiteral("insert into company select * from temp.bench_copy"));
            for (const QString &t : tables) {
                Db::run(db, QStringLiteral("drop table temp.bench_copy"));
                Db::run(db,
                    QStringLiteral("create temp table bench_copy as select * from %1 where company_key = ?").arg(t),
                    { bigCustomerKey() });
                Db::run(db, QStringLiteral("update temp.bench_copy set id = null, company_key = ?"), { copyKey });
                Db::run(db, QStringLiteral("insert into %1 select * from temp.bench_copy").arg(t));
            }
            Db::run(db, QStringLiteral("drop table temp.bench_copy"));
            tx.commit();
        };
        cases.append({ QStringLiteral("8 customer delete, 500 orders"),
            [=] {
                const QVariant id = Db::scalar(
                    Db::main(), QStringLiteral("select id from company where company_key = ?"), { copyKey });
                (void)RecordDelete::remove(Db::main(), Operator::current(), ListKind::Cust, id);
            },
            [&bare, copyKey] {
                bare.exec("begin immediate");
                for (const char *t : { "LXR", "KH_ACT", "chance", "chanceMX", "sales", "SalesMX", "service" })
                    bare.rows(QStringLiteral("delete from %1 where company_key = ?")
                                  .arg(QLatin1String(t))
                                  .toUtf8()
                                  .constData(),
                        { copyKey });
                bare.rows("delete from company where company_key = ?", { copyKey });
                bare.exec("commit");
            },
            copyBig });
    }

    printTable(cases, runs);
    std::printf("\n");
    addStartupReport(ctx);
    return 0;
}
