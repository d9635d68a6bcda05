// Times the system's own code paths on large shops, each beside its floor: the least
// work that gives the same rows, made bare with the SQLite C API. Every path runs warm
// and cold; see usage() for the options.
//
// Each size's shop is generated once in DIR/<size> and kept; every run works on a fresh
// copy of it (DIR/<size>-run), so the shop does not grow from run to run.
#include "BenchShop.h"
#include "BenchSteps.h"
#include "Harness.h"

#include "AppWiring.h"
#include "callerid/CustomerPhoneLookup.h"
#include "core/AppState.h"
#include "core/ConnectionString.h"
#include "core/Database.h"
#include "core/HomeSetup.h"
#include "core/JobRunner.h"
#include "core/ListPaging.h"
#include "core/ListQuery.h"
#include "core/PasswordHash.h"
#include "core/Result.h"
#include "core/SchemaUpgrade.h"
#include "core/Seams.h"
#include "customers/CustomerList.h"
#include "customers/CustomerPickerQuery.h"
#include "customers/FindDuplicatePhone.h"
#include "mainwindow/CustomerExport.h"
#include "mainwindow/MainLists.h"
#include "mainwindow/RecordDelete.h"
#include "orders/DeliveryOrderSave.h"
#include "orders/Money.h"
#include "orders/PendingOrders.h"
#include "ui/core/DocumentPrinter.h"
#include "ui/core/ListGrid.h"
#include "ui/core/RealServices.h"
#include "ui/core/WindowRegistry.h"
#include "ui/customers/frmCustDetail.h"
#include "ui/customers/frmSelectKH.h"
#include "ui/orders/TicketPrinter.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>
#include <sqlite3.h>
#include <xlsxwriter.h>

namespace
{
QStringList leftOut; // the paths --without names
QStringList onlyPaths; // the paths --only names (none: every path)

// A path left out by --without, or not named by --only.
bool isLeftOut(const QString &name)
{
    const auto startsName = [&](const QString &p) { return name.startsWith(p); };
    return std::any_of(leftOut.begin(), leftOut.end(), startsName)
        || (!onlyPaths.isEmpty() && std::none_of(onlyPaths.begin(), onlyPaths.end(), startsName));
}

class BenchClock : public Clock
{
public:
    // After the day's calls (08:00 to 21:00), so that a call coming in is the newest of
    // the day, as it is at a shop.
    QDateTime moment = QDateTime(QDate(2026, 12, 14), QTime(21, 30));
    QDateTime now() const override { return moment; }
};

// What the order save's click hands to the printers and the clipboard, kept in memory.
class NullPrinters : public Printers, public DocumentPrinter
{
public:
    QStringList printerNames() override { return { QStringLiteral("票据打印机") }; }
    bool printText(const PrintJob &) override { return true; }
    bool printDocument(const QString &, QTextDocument &) override { return true; }
    // A report's sheets drawn as a printer would draw them, at 72 dpi.
    Status printSheets(
        const QString &, const QString &, const QSizeF &paperPoints, int pages, const SheetPainter &paint) override
    {
        QImage sheet(paperPoints.toSize(), QImage::Format_RGB32);
        for (int i = 0; i < pages; ++i) {
            sheet.fill(Qt::white);
            QPainter painter(&sheet);
            const SheetStep step = paint(painter, QRectF(sheet.rect()), i);
            if (step == SheetStep::Cancel)
                return Status::failure({});
            if (step == SheetStep::Last)
                break;
        }
        return {};
    }
};
class NullClipboard : public Clipboard
{
public:
    void setText(const QString &t) override { m_text = t; }
    QString text() override { return m_text; }

private:
    QString m_text;
};
// A file the program would open for the user (the export's spreadsheet) stays unopened.
class NullLauncher : public Launcher
{
public:
    bool startProgram(const QString &, const QStringList &) override { return true; }
    bool openFile(const QString &) override { return true; }
    bool openUrl(const QUrl &) override { return true; }
};
// Answers every prompt at once (yes, or OK) and keeps what it was asked.
int shownPrompts = 0;
QString lastPromptText;
class SilentPrompts : public Prompts
{
public:
    PromptAnswer ask(const PromptRequest &r) override
    {
        ++shownPrompts;
        lastPromptText = r.text;
        return r.buttons == PromptButtons::YesNo || r.buttons == PromptButtons::YesNoCancel ? PromptAnswer::Yes
                                                                                            : PromptAnswer::Ok;
    }
};

// A database file copied outside SQLite, so in a child process (see copyInChild); the
// target's log and shared memory go with the file they belonged to.
bool copyFile(const QString &from, const QString &to)
{
    QFile::remove(to + QStringLiteral("-wal"));
    QFile::remove(to + QStringLiteral("-shm"));
    QFile::remove(to + QStringLiteral("-journal"));
    return copyInChild(from, to);
}

// The generated shop of this size in `dir`, made when missing or of another shape.
bool ensureShop(const QString &dir, const ShopSize &size, const QString &today)
{
    if (!HomeSetup::ensureHome(dir, { false })) {
        std::fprintf(stderr, "could not make the home %s\n", qPrintable(dir));
        return false;
    }
    const QString db = QDir(dir).filePath(QStringLiteral("tavio/tavio.tvd"));
    QFile mark(QDir(dir).filePath(QStringLiteral("shop.txt")));
    if (mark.open(QIODevice::ReadOnly) && QString::fromUtf8(mark.readAll()) == size.signature())
        return true;
    mark.close();
    // Made anew: a fresh file with the schema, then the rows.
    QFile::remove(db);
    if (!HomeSetup::ensureHome(dir, { false })) {
        std::fprintf(stderr, "could not make the database in %s\n", qPrintable(dir));
        return false;
    }
    std::printf("generating the %s shop: %s ...\n", qPrintable(size.name), qPrintable(size.signature()));
    std::fflush(stdout);
    const double seconds = generateShop(db, size, today);
    std::printf("generated in %.1f s\n", seconds);
    if (!mark.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    mark.write(size.signature().toUtf8());
    return true;
}

DeliveryOrderInput orderInput(const ShopSize &size)
{
    static int serial = 0;
    DeliveryOrderInput in;
    in.customerKey = QStringLiteral("K%1").arg(1000000 + 17 + (serial % 100));
    in.address = QStringLiteral("东风路17号");
    in.shownNumber = QStringLiteral("261214-00001");
    in.salesDate = QStringLiteral("2026-12-14 12:30:00");
    in.deliveryPerson = QStringLiteral("配送员1");
    in.notifyCourier = true;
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
}

struct Options {
    QString home;
    QStringList sizes { QStringLiteral("100k") };
    int runs = 15;
    int coldRuns = 5;
    bool smoke = false;
};

// Puts a fresh copy of the generated shop in `runHome`; false when it could not.
bool freshCopy(const QString &shopDir, const QString &runHome)
{
    QDir(runHome).removeRecursively();
    const QString folder = app().ProgramFolder;
    const bool made = HomeSetup::ensureHome(runHome, { false }).ok();
    app().ProgramFolder = folder;
    if (!made
        || !copyFile(QDir(shopDir).filePath(QStringLiteral("tavio/tavio.tvd")),
            QDir(runHome).filePath(QStringLiteral("tavio/tavio.tvd")))) {
        std::fprintf(stderr, "could not copy the shop to %s\n", qPrintable(runHome));
        return false;
    }
    return true;
}

// One size: its shop, a fresh copy, every path warm and cold, the start-up and the
// purge. The number of paths over their targets, or -1 when something could not run.
int runSize(const QString &shopDir, const ShopSize &size, const Options &options, BenchClock *clock)
{
    const bool smoke = options.smoke;
    const QString today = clock->moment.date().toString(Qt::ISODate);
    // The file an import reads: another shop, generated once beside the sizes.
    const ShopSize sourceSize = ShopSize::importSource(smoke);
    const QString sourceDir = QDir(options.home).filePath(sourceSize.name);
    if (!ensureShop(sourceDir, sourceSize, today) || !ensureShop(shopDir, size, today))
        return -1;
    const QString runHome = shopDir + QStringLiteral("-run");
    if (!freshCopy(shopDir, runHome))
        return -1;
    // The import takes a file whose name ends in ".mdb"; its reader goes by the content.
    const QString importSource = QDir(runHome).filePath(QStringLiteral("import-source.mdb"));
    if (!copyFile(QDir(sourceDir).filePath(QStringLiteral("tavio/tavio.tvd")), importSource))
        return -1;
    const QString dbPath = QDir(runHome).filePath(QStringLiteral("tavio/tavio.tvd"));
    Db::closeAll();
    app().ProgramFolder = runHome;
    app().ConnectionString = ConnectionText::forFile(dbPath);
    app().CurrentUserName = QStringLiteral("system");
    app().UserRights = QStringLiteral("per=1;Uright=1;e_cust=1;e_conn=1;e_acti=1;e_chan=1;e_sals=1;e_serv=1;"
                                      "d_cust=1;d_conn=1;d_acti=1;d_chan=1;d_sals=1;d_serv=1;b_rept=1;b_work=1;");
    app().RecordingFolder = QDir(runHome).filePath(QStringLiteral("WavFile"));
    // The copy gets this program's indexes, as the login gives a shop made by an older one.
    if (const Status up = SchemaUpgrade::bringIndexesUpToDate(Db::main(), QStringLiteral(":/schema/main.sql")); !up)
        std::fprintf(stderr, "the shop's indexes: %s\n", qPrintable(up.error()));
    // Another operator, who owns a third of the records: the list of own and public ones, the rename.
    const auto addOperator = [] {
        Db::exec(Db::main(),
            QStringLiteral("insert or ignore into sys_user(user_name, user_pwd, permission, Uright) "
                           "values ('小王', ?, '0', '2')"),
            { PasswordHash::hash(QString()) });
    };
    addOperator();
    // The program's first login upgrades a file of an earlier version: what it keeps (the
    // sales per day, the orders without their customer, the customers counted per owner)
    // is added and filled once (a copy of the shop is such a file). Timed with calls
    // ringing (0) unless left out.
    const auto upgradeQuietly = [] {
        if (const Status s = SchemaUpgrade::upgrade(Db::main()); !s) {
            std::fprintf(stderr, "the upgrade failed: %s\n", qPrintable(s.error()));
            return false;
        }
        return true;
    };

    std::printf("\n== %s: %d customers, %d orders with %d lines, %d calls (%d today); WAL (one PC); warm: %d "
                "warm-up runs, then up to %d runs of the program and its floor alternating; cold: up to %d runs\n",
        qPrintable(size.name), size.customers, size.orders, size.orders * size.linesPerOrder, size.calls,
        size.callsToday, smoke ? 0 : 2, options.runs, options.coldRuns);
    std::fflush(stdout);

    Bare bare(dbPath);
    QWidget owner;
    const QDir home(runHome);
    const QStringList shopFiles { dbPath, dbPath + QStringLiteral("-wal"),
        home.filePath(QStringLiteral("tavio/SMS.mdb")), home.filePath(QStringLiteral("tavio/SMS.mdb-wal")),
        home.filePath(QStringLiteral("MobilDB.mdb")), importSource };
    auto makeCold = [&bare, shopFiles] {
        Db::closeAll();
        bare.close();
        dropFromOsCache(shopFiles);
    };
    BenchContext ctx { runHome, dbPath, size, smoke, clock, &owner, &bare, clock->moment.date(), makeCold,
        importSource };
    int over = 0;
    if (isLeftOut(QStringLiteral("0 upgrade"))) {
        if (!upgradeQuietly())
            return -1;
    } else {
        const int upgrade = reportUpgrade(ctx);
        if (upgrade < 0)
            return -1;
        over += upgrade;
    }
    QVector<BenchCase> cases;
    addCallCases(ctx, cases);

    // 2. A delivery order of 8 lines as the save button does it: the save, the ticket to
    // the printers, the courier's notice queued, and the pending list shown again.
    {
        auto *pending = new ListGrid(&owner);
        const QDate since = ctx.today.addDays(-30);
        cases.append({ QStringLiteral("2 delivery order saved (click to pending list)"),
            [clock, size, pending, since] {
                DeliveryOrderSave save(Db::main(), *clock);
                const Operator op = Operator::current();
                auto r = save.save(op, orderInput(size));
                if (!r.ok()) {
                    std::fprintf(stderr, "save failed: %s\n", qPrintable(r.error()));
                    return;
                }
                TicketPrinter().print(TicketForm::Delivery, r->ticket, r->settings);
                if (const Status queued = save.queueNotice(Db::sms(), op, *r); !queued)
                    std::fprintf(stderr, "notice not queued: %s\n", qPrintable(queued.error()));
                const ListQuery q = PendingOrders::query(op, since);
                BindListGrid(pending, q.sql(), q.values, MainLists::salesColumns());
                clipboard().setText(r->ticket);
            },
            [&bare, since, runHome] {
                static int n = 0;
                const QString flag = QStringLiteral("X%1").arg(n++);
                bare.exec("begin immediate");
                bare.rows(QStringLiteral("select id, NoTitle, Today, LSH from JSQ order by id limit 1"));
                bare.rows(QStringLiteral("update JSQ set LSH = LSH + 1"));
                bare.rows(QStringLiteral("select id from sales where orderno = ?"), { QStringLiteral("261214-00001") });
                bare.rows(QStringLiteral("insert into sales(company_key, orderno, salesdate, Createtime, totlemoney, "
                                         "sal_CZZ, indexflag, ckflag) values(?, ?, ?, ?, 100, 'system', ?, '0')"),
                    { QStringLiteral("K1000017"), QStringLiteral("261214-00001"), QStringLiteral("2026-12-14 12:30:00"),
                        QStringLiteral("2026-12-14 12:30:00"), flag });
                bare.rows(
                    QStringLiteral("update company set company_field1 = company_field1 - 100 where company_key = ?"),
                    { QStringLiteral("K1000017") });
                for (int k = 0; k < 8; ++k) {
                    const QString dish = QStringLiteral("菜品%1").arg(k);
                    bare.rows(QStringLiteral("insert into SalesMX(productname, price, num, zk, unitprice, indexflag, "
                                             "company_key) values(?, 10, 2, 100, 20, ?, ?)"),
                        { dish, flag, QStringLiteral("K1000017") });
                    bare.rows(QStringLiteral("update product set kcl = kcl - 2 where product = ?"), { dish });
                }
                bare.exec("commit");
                {
                    Bare sms(QDir(runHome).filePath(QStringLiteral("tavio/SMS.mdb")));
                    sms.rows(QStringLiteral("insert into sms(LmtSend, SendTime, MobilNO, Content, RecState, SMSCZZ, "
                                            "RecTime) values('1', '', ?, ?, '0', 'system', ?)"),
                        { QStringLiteral("13900001001"), QStringLiteral("x"), QStringLiteral("2026-12-14") });
                }
                const ListQuery q = PendingOrders::query(Operator::current(), since);
                const ListPaging paging(q.sql(), q.values);
                for (const ListPaging::Statement &st : paging.pageAfter({}, false))
                    bare.rows(st.sql, st.values, 200);
                const ListPaging::Statement count = leastCount(bare, paging.count());
                bare.rows(count.sql, count.values);
            },
            {}, 0, 2 });
    }

    // 3-4. The lists: customers (first screen; own and public; sorted by address to its
    // end), pending orders from an early date, and every order of 1,000 days.
    {
        const Operator all = Operator::current();
        const Operator ownAndPublic { QStringLiteral("小王"), QStringLiteral("Uright=2;") };
        const ListQuery customers = CustomerList::query(all, CustomerListForm::WithoutDineIn);
        addListCase(ctx, cases, QStringLiteral("3a customer list: count + first screen"), customers,
            CustomerList::columns(), ListAccess::FirstScreen);
        addListCase(ctx, cases, QStringLiteral("3b customer list, own and public"),
            CustomerList::query(ownAndPublic, CustomerListForm::WithoutDineIn), CustomerList::columns(),
            ListAccess::FirstScreen);
        const ListQuery byAddress = CustomerList::sortedBy(all, 3);
        addListCase(ctx, cases, QStringLiteral("3c customers by address: first screen"), byAddress,
            CustomerList::columns(), ListAccess::FirstScreen);
        addListCase(ctx, cases, QStringLiteral("3d customers by address: last page"), byAddress,
            CustomerList::columns(), ListAccess::LastPage);
        const ListQuery pending = PendingOrders::query(all, ctx.today.addDays(-1000));
        addListCase(ctx, cases, QStringLiteral("4a pending orders since 1,000 days"), pending,
            MainLists::salesColumns(), ListAccess::FirstScreen);
        // Every order since the date, as the order lists show them.
        ListQuery orders = PendingOrders::query(all, ctx.today.addDays(-1000));
        orders.conditions.removeFirst(); // not only the pending ones
        addListCase(ctx, cases, QStringLiteral("4b all orders of 1,000 days: first screen"), orders,
            MainLists::salesColumns(), ListAccess::FirstScreen);
        addListCase(ctx, cases, QStringLiteral("4c all orders of 1,000 days: next page"), orders,
            MainLists::salesColumns(), ListAccess::NextPage);
        addListCase(ctx, cases, QStringLiteral("4d all orders of 1,000 days: last page"), orders,
            MainLists::salesColumns(), ListAccess::LastPage);
        addListCase(ctx, cases, QStringLiteral("4e all orders of 1,000 days: middle page"), orders,
            MainLists::salesColumns(), ListAccess::MiddlePage);
    }

    // 5. A customer with 500 orders opened in its window.
    {
        const qint64 bigId = Db::scalar(
            Db::main(), QStringLiteral("select id from company where company_key = ?"), { bigCustomerKey() })
                                 .toLongLong();
        cases.append({ QStringLiteral("5 customer window (500 orders)"),
            [bigId] {
                app().CurrentRecordId = qint32(bigId);
                frmCustDetail *w = frmCustDetail::openCurrent();
                QApplication::processEvents();
                delete w;
            },
            [&bare, bigId] {
                for (const char *t : { "client_type", "industry", "clientsource", "client_status" })
                    bare.rows(QStringLiteral("select %1 from %1 order by rowid").arg(QLatin1String(t)));
                bare.rows(QStringLiteral("select * from company where id = ?"), { bigId });
                bare.rows(QStringLiteral("select * from KH_ACT where company_key = ? order by id"),
                    { bigCustomerKey() }, 200);
            },
            {}, 0, 0 });
    }

    // 6. The picker: opened, and searched by telephone and by name; the duplicate check;
    // the call-content window's customer of a number.
    {
        const QString part = customerPhone(size.customers / 2).mid(2, 7);
        const QString name = QStringLiteral("客户%1").arg(size.customers / 3);
        auto *grid = new ListGrid(&owner);
        grid->resize(800, 500);
        auto pickerCase = [&](const QString &title, const QString &field, const QString &key) {
            cases.append({ title,
                [grid, field, key] {
                    const PickerQuery q = CustomerPickerQuery::search(Db::main(), Operator::current(), field, key);
                    BindListGrid(grid, q.list.sql(), q.list.values, CustomerPickerQuery::columns());
                    grid->viewport()->repaint();
                },
                [&bare, field, key] {
                    const PickerQuery q = CustomerPickerQuery::search(Db::main(), Operator::current(), field, key);
                    const ListPaging paging(q.list.sql(), q.list.values);
                    for (const ListPaging::Statement &st : paging.pageAfter({}, false))
                        bare.rows(st.sql, st.values, 200);
                },
                {}, 50, 0 });
        };
        cases.append({ QStringLiteral("6a picker opened"),
            [] {
                auto *w = new frmSelectKH;
                w->show();
                QApplication::processEvents();
                delete w;
            },
            [&bare] {
                const PickerQuery q = CustomerPickerQuery::all(Operator::current());
                const ListPaging paging(q.list.sql(), q.list.values);
                for (const ListPaging::Statement &st : paging.pageAfter({}, false))
                    bare.rows(st.sql, st.values, 200);
                const ListPaging::Statement count = leastCount(bare, paging.count());
                bare.rows(count.sql, count.values);
            },
            {}, 0, 0 });
        pickerCase(QStringLiteral("6b picker search by telephone"), QStringLiteral("电话"), part);
        pickerCase(QStringLiteral("6c picker search by name"), QStringLiteral("客户名称"), name);
        const QString tel = customerPhone(size.customers - 3);
        const QString mobil = customerMobile(size.customers - 3);
        cases.append({ QStringLiteral("6d duplicate-telephone check"),
            [tel, mobil] { (void)FindDuplicatePhone(Db::main(), tel, mobil); },
            [&bare, tel, mobil] {
                bare.rows(QStringLiteral("select 1 from company where company_tel = ? or company_mobil = ? limit 1"),
                    { tel, mobil });
            },
            {}, 0, 0 });
        const QString unknown = QStringLiteral("15500001234");
        cases.append({ QStringLiteral("6e call-content customer of an unknown number"),
            [unknown] {
                CustomerPhoneLookup lookup(Db::main(), CustomerPhoneLookup::Columns::TelSecondAddressAndMobile);
                (void)lookup.find(unknown);
            },
            {}, {}, 50, 0 });
    }

    // 7. The customer list exported to a spreadsheet: every customer, newest first.
    {
        const QString target = QDir(runHome).filePath(QStringLiteral("Export2excel.xlsx"));
        const QString bareTarget = QDir(runHome).filePath(QStringLiteral("bare-export.xlsx"));
        cases.append({ QStringLiteral("7 customer export to a spreadsheet"),
            [=] {
                // As the main window runs it: through the job runner, the window's events served.
                const ListQuery q = CustomerList::query(Operator::current(), CustomerListForm::WithoutDineIn);
                JobRunner runner;
                QEventLoop waiting;
                if (runner.run<qint64>(
                        Db::mainPath(),
                        [q, target](const QSqlDatabase &db, JobControl &job) {
                            return CustomerExport::run(db, q, target, job);
                        },
                        [&waiting](JobEnd<qint64> end) {
                            if (!end.result)
                                std::fprintf(stderr, "the export failed: %s\n", qPrintable(end.result.error()));
                            waiting.quit();
                        }))
                    waiting.exec();
            },
            [&bare, bareTarget] {
                lxw_workbook_options options {};
                options.constant_memory = LXW_TRUE;
                lxw_workbook *book = workbook_new_opt(bareTarget.toUtf8().constData(), &options);
                lxw_worksheet *sheet = workbook_add_worksheet(book, "data");
                sqlite3_stmt *s = nullptr;
                sqlite3_prepare_v2(bare.handle(),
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
            {}, 0, 0 });
    }

    // 8. A customer with 500 orders deleted with everything that hangs on it, one
    // transaction; each run deletes a fresh copy of the big customer (copied untimed).
    {
        const QString copyKey = QStringLiteral("K-BENCH-DELETE");
        const QStringList tables { "KH_ACT", "chance", "chanceMX", "sales", "SalesMX", "service", "LXR" };
        auto copyBig = [=] {
            QSqlDatabase db = Db::main();
            Db::Transaction tx(db);
            Db::exec(db, QStringLiteral("drop table if exists temp.bench_copy"));
            Db::exec(db, QStringLiteral("create temp table bench_copy as select * from company where company_key = ?"),
                { bigCustomerKey() });
            Db::exec(db, QStringLiteral("update temp.bench_copy set id = null, company_key = ?"), { copyKey });
            Db::exec(db, QStringLiteral("insert into company select * from temp.bench_copy"));
            for (const QString &t : tables) {
                Db::exec(db, QStringLiteral("drop table temp.bench_copy"));
                Db::exec(db,
                    QStringLiteral("create temp table bench_copy as select * from %1 where company_key = ?").arg(t),
                    { bigCustomerKey() });
                Db::exec(db, QStringLiteral("update temp.bench_copy set id = null, company_key = ?"), { copyKey });
                Db::exec(db, QStringLiteral("insert into %1 select * from temp.bench_copy").arg(t));
            }
            Db::exec(db, QStringLiteral("drop table temp.bench_copy"));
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
                    bare.rows(
                        QStringLiteral("delete from %1 where company_key = ?").arg(QLatin1String(t)), { copyKey });
                bare.rows(QStringLiteral("delete from company where company_key = ?"), { copyKey });
                bare.exec("commit");
            },
            copyBig, 0, 0 });
    }

    addMainWindowCase(ctx, cases);
    addReportCases(ctx, cases);
    addSmsCases(ctx, cases);

    // An indented row (a part of the path above it) goes with that path.
    bool previousLeftOut = false;
    cases.removeIf([&](const BenchCase &c) {
        if (!c.name.startsWith(QLatin1Char(' ')))
            previousLeftOut = isLeftOut(c.name);
        return previousLeftOut;
    });
    for (const Cache cache : { Cache::Warm, Cache::Cold }) {
        RunPlan plan;
        plan.cache = cache;
        plan.runs = cache == Cache::Warm ? options.runs : options.coldRuns;
        plan.warmups = smoke ? 0 : 2;
        plan.makeCold = makeCold;
        std::printf("\n");
        printHeader(cache);
        over += runCases(cases, plan).over;
        // The paths that run once in each table, left out by their numbers too.
        if (!isLeftOut(QStringLiteral("10 rename")))
            over += reportRename(ctx, cache);
        if (!isLeftOut(QStringLiteral("11 import")))
            over += reportImport(ctx, cache);
        // The smoke run rings calls during the long paths warm only, but for the first
        // report: cold they take the same code paths, only far longer.
        const bool smokeCold = smoke && cache == Cache::Cold;
        over += reportIntakeDuringReports(ctx, cache, [smokeCold](const QString &path) {
            return isLeftOut(path) || (smokeCold && path != QLatin1String("16a"));
        });
        if (!smokeCold && !isLeftOut(QStringLiteral("17 export")))
            over += reportIntakeDuringExport(ctx, cache);
        if (!smokeCold && !isLeftOut(QStringLiteral("18 integrity check")))
            over += reportIntakeDuringCheck(ctx, cache);
        if (!smokeCold && !isLeftOut(QStringLiteral("19 SMS select-all")))
            over += reportIntakeDuringSms(ctx, cache);
    }
    std::printf("\n");
    if (!isLeftOut(QStringLiteral("8 start-up"))) {
        const int startup = reportStartup(ctx);
        if (startup < 0)
            return -1;
        over += startup;
    }
    // The purge last, for it takes most of the orders away: warm on this copy, cold on a
    // fresh one.
    if (!isLeftOut(QStringLiteral("9 purge"))) {
        const int warm = reportPurge(ctx, Cache::Warm);
        Db::closeAll();
        bare.close();
        if (warm < 0 || !freshCopy(shopDir, runHome))
            return -1;
        addOperator();
        if (!upgradeQuietly())
            return -1;
        const int cold = reportPurge(ctx, Cache::Cold);
        if (cold < 0)
            return -1;
        over += warm + cold;
    }
    return over;
}

}

int promptsShown()
{
    return shownPrompts;
}

QString lastPrompt()
{
    return lastPromptText;
}

namespace
{
const char *const kUsage = R"(usage: tavbench --home DIR [--sizes 10k,100k,1m] [options]
       tavbench --smoke
       tavbench --help

Times the program's paths on generated shops, each beside its floor (the least work
that gives the same rows), warm and cold, and counts the paths over their targets.

  --home DIR        where the generated shops are kept (each size in DIR/<size>, made
                    once; a run works on a fresh copy in DIR/<size>-run)
  --sizes LIST      the shop sizes, comma-separated: 10k, 100k, 1m (default 100k)
  --runs N          timed runs of a path warm, at most (default 15; a slow path runs fewer)
  --cold-runs N     timed runs of a path cold, at most (default 5)
  --without LIST    leaves out the paths whose names start so, e.g. 8,9,11 (0: the upgrade
                    at the first login is done without timing it)
  --only LIST       runs only the paths whose names start so, e.g. 4b,9 ("purge" is 9);
                    the file is upgraded first all the same
  --plans           prints each floor's statement with its query plan
  --smoke           a small shop, every path once, in a temporary home (the test run)
  --help            this text
)";

// The options, or a message for what is wrong with them (an unknown option, a missing
// or unreadable value).
Result<Options> readOptions(const QStringList &args)
{
    using R = Result<Options>;
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= args.size() || args.at(i + 1).startsWith(QLatin1String("--")))
                return std::nullopt;
            return args.at(++i);
        };
        auto number = [&](int &to) {
            const auto v = value();
            bool ok = false;
            const int n = v ? v->toInt(&ok) : 0;
            if (ok && n > 0)
                to = n;
            return ok && n > 0;
        };
        if (a == QLatin1String("--smoke")) {
            o.smoke = true;
        } else if (a == QLatin1String("--plans")) {
            Bare::showPlans(true);
        } else if (a == QLatin1String("--home")) {
            const auto v = value();
            if (!v)
                return R::failure(QStringLiteral("--home needs a folder"));
            o.home = *v;
        } else if (a == QLatin1String("--sizes")) {
            const auto v = value();
            if (!v)
                return R::failure(QStringLiteral("--sizes needs a list such as 10k,100k,1m"));
            o.sizes = v->split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (QString &name : o.sizes) {
                name = name.trimmed();
                if (ShopSize::named(name).customers <= 0)
                    return R::failure(QStringLiteral("unknown size %1 (10k, 100k, 1m)").arg(name));
            }
        } else if (a == QLatin1String("--runs")) {
            if (!number(o.runs))
                return R::failure(QStringLiteral("--runs needs a number above 0"));
        } else if (a == QLatin1String("--cold-runs")) {
            if (!number(o.coldRuns))
                return R::failure(QStringLiteral("--cold-runs needs a number above 0"));
        } else if (a == QLatin1String("--without")) {
            const auto v = value();
            if (!v)
                return R::failure(QStringLiteral("--without needs a list of path numbers"));
            for (const QString &p : v->split(QLatin1Char(','), Qt::SkipEmptyParts))
                leftOut.append(p.trimmed());
        } else if (a == QLatin1String("--only")) {
            const auto v = value();
            if (!v)
                return R::failure(QStringLiteral("--only needs a list of path numbers"));
            for (const QString &p : v->split(QLatin1Char(','), Qt::SkipEmptyParts))
                onlyPaths.append(p.trimmed() == QLatin1String("purge") ? QStringLiteral("9") : p.trimmed());
        } else {
            return R::failure(QStringLiteral("unknown option %1").arg(a));
        }
    }
    if (o.smoke) {
        o.sizes = { QStringLiteral("smoke") };
        o.runs = o.coldRuns = 1;
    }
    return o;
}
}

int main(int argc, char **argv)
{
    Db::configureLibrary(); // as the program does
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    Result<Options> read = readOptions(args);
    if (!read) {
        std::fprintf(stderr, "tavbench: %s\n\n%s", qPrintable(read.error()), kUsage);
        return 2;
    }
    Options options = *read;
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication a(argc, argv);
    QTemporaryDir temp;
    if (options.home.isEmpty())
        options.home = temp.path();

    installRealServices();
    auto clock = std::make_shared<BenchClock>();
    services().clock = clock;
    const auto nullPrinters = std::make_shared<NullPrinters>();
    services().printers = nullPrinters;
    installDocumentPrinter(nullPrinters);
    services().clipboard = std::make_shared<NullClipboard>();
    services().prompts = std::make_shared<SilentPrompts>();
    services().launcher = std::make_shared<NullLauncher>();
    AppWiring::registerWindows();

    int over = 0;
    for (const QString &name : std::as_const(options.sizes)) {
        const ShopSize size = ShopSize::named(name);
        const int result = runSize(QDir(options.home).filePath(size.name), size, options, clock.get());
        Db::closeAll();
        if (result < 0) {
            std::fprintf(stderr, "the %s benchmark could not run\n", qPrintable(size.name));
            return 1;
        }
        std::printf("\n%s: %d path(s) over their targets\n", qPrintable(size.name), result);
        over += result;
    }
    if (options.sizes.size() > 1)
        std::printf("\n%d path(s) over their targets in all\n", over);
    // The windows the paths opened go before the end, as they would in the program.
    WindowRegistry::instance().deleteAllNewestFirst();
    QApplication::processEvents();
    // The smoke run checks that every path runs and shows what its floor finds; the
    // times are the full run's business.
    if (const int failed = runFailures(); failed > 0) {
        std::fprintf(stderr, "the run failed: %d figure(s) unlike their floors' or locks lost (above)\n", failed);
        return 1;
    }
    return 0;
}
