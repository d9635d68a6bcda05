/*
 * Builds a table of button cases, each made of plain strings and two callables that a test runs
 * around one window. The prepare step fills the test home, sets the application state that the
 * window reads on opening, and hands back a counter; the fill step then enters the boxes of the
 * open window. So prepare has to come before the window opens, and fill after it. Counters read a
 * database, a local gateway or the order grid on the screen afresh at each call, and only the
 * difference between two readings means anything, since seeded rows may already be in the first
 * one.
 */
#pragma once
// The buttons that run once per activation, for the tests that press them: what each
// action needs, its boxes as the operator types them, and a count of what it does (rows
// stored, writes of a settings row, rows deleted, requests to the SMS gateway; on the order
// windows' lines, lines removed and portions added).

#include "../orders/OrderDetailFixture.h"
#include "../sms/LocalGateway.h"
#include "TestHome.h"

#include "core/AppPaths.h"
#include "core/AppState.h"
#include "core/Database.h"
#include "ui/orders/DishMenu.h"
#include "ui/orders/OrderLineEditor.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <memory>

namespace SaveWindows
{

// What a save stores (rows, writes of a settings row, requests to the gateway), counted.
using Count = std::function<int()>;

// The entries below are written as positional lists (name, button, writtenFile, prepare, fill,
// again, onTheGrid), so a field put in the middle shifts the values of every entry. New fields
// belong at the end with a default, as the two flags have.
struct SaveWindow {
    // Does not identify a case on its own: SalesDetail has four entries in the full list. Name and
    // button together do.
    QString name;
    // Spelled with the case each window uses, "command1" in one and "Command1" in another; Qt
    // compares object names case-sensitively.
    QString button;
    QString writtenFile; // under the home
    // Makes what the save needs; gives what counts its stores. `keep` holds what must live
    // as long as the case (the gateway).
    std::function<Count(TestHome &, std::shared_ptr<QObject> &keep)> prepare;
    // May be empty (several entries pass nullptr), so test it before the call: calling an empty
    // std::function throws.
    std::function<void(QWidget *)> fill; // the boxes, as the operator types them
    // The window stays open after its save, and the next save of its boxes stores again.
    bool again = false;
    // Acts on the window's order lines alone: it stores nothing and tells nothing, so no
    // message or lock can come between its clicks.
    bool onTheGrid = false;
};

// Searches the whole tree below `w`, and both the name and the class must fit: a control of that
// name but another class counts as absent. The result is never null, because qFatal ends the run
// first, and callers dereference it unchecked.
template <class T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

// Runs on the connection it is given, which lets it read the SMS database as well as the main one.
// A query that fails ends the run, because a 0 returned instead would read as "nothing stored".
inline int countIn(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        qFatal("cannot count: %s", qPrintable(q.lastError().text()));
    return q.value(0).toInt();
}

// Each write of `table` (insert or update, or the kinds given) leaves a row in test_writes.
inline Count writesOf(
    const TestHome &home, const QString &table, std::initializer_list<const char *> kinds = { "insert", "update" })
{
    // The log table is shared by all watched tables of a home, hence "if not exists". The triggers
    // below have no such guard, and a trigger name can exist only once in a database: call this
    // once for each table and kind in a home.
    home.exec(QStringLiteral("create table if not exists test_writes (tbl text)"));
    // For `sales` this makes test_insert_sales and test_update_sales. SQLite fires them for each
    // row touched, so an update of three rows counts three, and an update that leaves the values
    // as they were counts too. Rows seeded before this point are not logged, which is why the
    // callers seed first.
    for (const char *kind : kinds)
        home.exec(QStringLiteral("create trigger test_%1_%2 after %1 on %2 begin "
                                 "insert into test_writes values ('%2'); end")
                      .arg(QString::fromLatin1(kind), table));
    // Holds the home by reference, so the counter must not outlive it; the table name is copied.
    return [&home, table] { return home.count(QStringLiteral("test_writes"), QStringLiteral("tbl = ?"), { table }); };
}

// Sends real key events to the box, ending with Return. Setting the text from code would not give
// the window the Return key that enters a dish code.
inline void keyIn(QWidget *box, const QString &text)
{
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// Makes the list's row that shows `text` in its second column the current one (the first
// row when no text is given), as a click on it does.
inline void pickRow(QWidget *w, const QString &text = {})
{
    // Asked for as the common base class, so table views, tree views and table widgets are all
    // accepted.
    auto *grid = child<QAbstractItemView>(w, "DataGrid1");
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        const QModelIndex at = grid->model()->index(r, 1);
        // The match is exact and the first one wins. With no text, row 0 matches at once whatever
        // it shows.
        if (text.isEmpty() || at.data().toString() == text) {
            grid->setCurrentIndex(at);
            return;
        }
    }
    // Also reached when the list is empty, even if no text was asked for.
    qFatal("no row %s", qPrintable(text));
}

// The order lines of the open window `name` (none while it is not open).
inline const QTableWidget *orderLines(const QString &name)
{
    // Qt lists hidden top-level windows here as well, so a closed window that still exists has to
    // be ruled out by its visibility.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w->findChild<QTableWidget *>(QStringLiteral("MSFlexGrid1"));
    return nullptr;
}

// A table widget gives no item for a cell that was never set or a row that does not exist. Both
// read as empty text, so the callers can ask for row 0 of an empty grid.
inline QString lineCell(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QString();
}

// Lines removed from the window's order: lines that hold a dish, fewer (a delete of the
// first line empties it).
inline Count linesRemoved(const QString &window)
{
    // Keeps only the name and looks the grid up at each call: the counter is made in prepare,
    // before the window exists.
    return [window] {
        const QTableWidget *grid = orderLines(window);
        int filled = 0;
        // A null grid (window not open) skips the loop and gives 0, so take both readings while
        // the window is open.
        for (int r = 0; grid && r < grid->rowCount(); ++r)
            filled += lineCell(grid, r, OrderLineEditor::ColName).isEmpty() ? 0 : 1;
        // Negated so that a removal makes the count rise like a store does: three filled lines
        // read -3, two read -2, a difference of 1.
        return -filled;
    };
}

// Portions added to the window's order: its quantities, summed.
inline Count portionsAdded(const QString &window)
{
    return [window] {
        const QTableWidget *grid = orderLines(window);
        int portions = 0;
        // An empty cell, or text that is not a whole number, adds 0. Three lines of one portion
        // read 3; one more portion, on its own line or on an existing one, reads 4.
        for (int r = 0; grid && r < grid->rowCount(); ++r)
            portions += lineCell(grid, r, OrderLineEditor::ColQuantity).toInt();
        return portions;
    };
}

// Call it from a prepare step, not while the table is built: the settings path is asked for at the
// moment of the call. The caller has to store the returned pointer, since the server lives only as
// long as someone holds it.
inline std::shared_ptr<LocalGateway> gateway(const QByteArray &answer)
{
    auto server = std::make_shared<LocalGateway>();
    server->configureHome(AppPaths::settingsFile());
    server->body = answer;
    return server;
}

// Building the list touches no database and no window; all such work waits inside the callables.
// These outlive this function, so they capture its locals and helpers by value. With false the
// list ends after 19 entries, with true it has 38.
inline QList<SaveWindow> windows(bool everyWindow)
{
    const QString mainFile = QStringLiteral("tavio/tavio.tvd");
    const QString smsFileName = QStringLiteral("tavio/SMS.mdb");
    // For windows that save into a settings table. It counts writes, not rows, because an update
    // of an existing row leaves the row count unchanged.
    const auto settings = [mainFile](const QString &name, const QString &button, const QString &table,
                              std::function<void(QWidget *)> fill = nullptr, bool again = false) {
        return SaveWindow { name, button, mainFile,
            [table](TestHome &home, std::shared_ptr<QObject> &) { return writesOf(home, table); }, std::move(fill),
            again };
    };
    const auto customer = [](TestHome &home, std::shared_ptr<QObject> &) -> Count {
        // A customer with the caller's telephone: each save asks whether to store another.
        home.addCustomer(QStringLiteral("老客户"), { { "company_tel", app().PhoneID } });
        // The customer added above is already in the first reading, so a stored copy shows as a
        // rise of one.
        return [&home] { return home.count(QStringLiteral("company")); };
    };
    const auto typeAddress
        = [](QWidget *w) { child<QLineEdit>(w, "company_address")->setText(QStringLiteral("幸福路1号")); };
    // The codes 001 and 002 are what the fill steps type into Text2; change them together.
    const auto dishes = [](TestHome &home) {
        home.addProduct(QStringLiteral("宫保鸡丁"), 12.5, { { "Product_no", "001" }, { "kcl", 50 } });
        home.addProduct(QStringLiteral("可乐"), 3.5, { { "Product_no", "002" }, { "kcl", 20 } });
    };
    // The order the detail window opens: each save or dispatch writes its row once.
    const auto order = [](TestHome &home, std::shared_ptr<QObject> &) {
        // Has to be set before the window opens, as this is how it learns which order to show.
        // Seeding comes before writesOf, so that the seeded row itself is not counted as a write.
        app().CurrentRecordId = qint32(seedDetailOrder(home).id);
        return writesOf(home, QStringLiteral("sales"));
    };
    // A new follow-up record for customer K1, or the record `row` that the detail window opens.
    const auto followUp = [](const QString &table, const QVariantMap &row = {}) {
        return [table, row](TestHome &home, std::shared_ptr<QObject> &) {
            home.addCustomer(QStringLiteral("张三"), { { "company_key", "K1" } });
            // ServiceAdd's fill picks entry 0 of its type list, and the ServiceDetal record
            // carries this same text.
            home.insert(QStringLiteral("servertype"), { { "servertype", QStringLiteral("投诉") } });
            if (!row.isEmpty()) {
                // Copied because the captured map is const inside the lambda; the copy gets the
                // customer's key.
                QVariantMap r = row;
                r.insert(QStringLiteral("company_key"), QStringLiteral("K1"));
                app().CurrentRecordId = qint32(home.insert(table, r));
            }
            // A new record raises the number of rows, while a save of an existing one only updates
            // it, so that case counts writes. The explicit Count gives both branches of the
            // conditional the same type.
            return row.isEmpty() ? Count([&home, table] { return home.count(table); }) : writesOf(home, table);
        };
    };
    // Seeds nothing and suits buttons that insert; an update would not show in this count.
    const auto rowsOf = [](const QString &table) {
        return [table](TestHome &home, std::shared_ptr<QObject> &) -> Count {
            return [&home, table] { return home.count(table); };
        };
    };
    // The order windows' lines and menu: three dishes (the detail window's order has them
    // stored), the delivery order for a customer. A delete counts the lines removed, a pick
    // the portions added.
    const auto orderLinesOf = [dishes](const QString &name, bool remove) {
        return [dishes, name, remove](TestHome &home, std::shared_ptr<QObject> &) -> Count {
            // This window shows a stored order, so its lines must be in the database before it
            // opens. The other two start with an empty grid, and their lines are typed in later by
            // secondLineSelected.
            if (name == QLatin1String("SalesDetail")) {
                const DetailOrder o = seedDetailOrder(home);
                // Tied to the seeded order by its indexflag; without the same value the line would
                // not belong to that order.
                home.insert(QStringLiteral("SalesMX"),
                    { { "indexflag", o.indexFlag }, { "company_key", "K1" }, { "productname", "米饭" }, { "price", 2 },
                        { "num", 1 }, { "zk", 100 }, { "unitprice", 2 }, { "salesdate", "2026-12-14 12:00:00" } });
                app().CurrentRecordId = qint32(o.id);
            } else {
                dishes(home);
                // The third code that secondLineSelected types, and the dish that
                // riceSelectedInTheMenu looks for.
                home.addProduct(QStringLiteral("米饭"), 2, { { "Product_no", "003" }, { "kcl", 30 } });
                home.addCustomer(
                    QStringLiteral("张三"), { { "company_key", "K1" }, { "company_address", "东风路1号" } });
                app().CurrentCustomerKey = QStringLiteral("K1");
            }
            // The home is not needed by these counters: they read the open window's grid.
            return remove ? linesRemoved(name) : portionsAdded(name);
        };
    };
    // The second of three lines selected (typed in by their codes where the order is new).
    const auto secondLineSelected = [](QWidget *w) {
        auto *grid = child<QTableWidget>(w, "MSFlexGrid1");
        // An empty first line means a new order, so the three dishes are entered by code. A stored
        // order already has its lines, and typing would add to them.
        if (lineCell(grid, 0, OrderLineEditor::ColName).isEmpty())
            for (const char *code : { "001", "002", "003" })
                keyIn(child<QLineEdit>(w, "Text2"), QString::fromLatin1(code));
        // Row 1, not row 0, because deleting the first line only empties it. The lines above and
        // below remain.
        grid->setCurrentCell(1, OrderLineEditor::ColName);
    };
    const auto riceSelectedInTheMenu = [](QWidget *w) {
        auto *menu = child<QTableWidget>(w, "datagrid3");
        // Searched by name, so the case does not depend on where the menu sorts the dish.
        for (int r = 0; r < menu->rowCount(); ++r)
            if (lineCell(menu, r, DishMenu::ColName) == QStringLiteral("米饭")) {
                menu->setCurrentCell(r, DishMenu::ColName);
                return;
            }
        qFatal("no 米饭 in the menu");
    };
    // Stores one call and makes it the current record. Both users run it before writesOf, so this
    // insert stays out of their counts.
    const auto call = [](TestHome &home) {
        app().CurrentRecordId
            = qint32(home.addCall(QDateTime(QDate(2026, 12, 14), QTime(12, 0)), QStringLiteral("02088886666")));
    };
    // The position matters: underRealInput() takes this list and the grid cases after it, so an
    // entry placed here runs in the slow tests too.
    QList<SaveWindow> windows {
        { QStringLiteral("frmCustAdd"), QStringLiteral("command1"), mainFile, customer, typeAddress },
        { QStringLiteral("frmCustAdd"), QStringLiteral("command2"), mainFile, customer, typeAddress, true },
        { QStringLiteral("SalesAdd"), QStringLiteral("command1"), mainFile,
            [dishes](TestHome &home, std::shared_ptr<QObject> &) -> Count {
                dishes(home);
                home.addCustomer(
                    QStringLiteral("张三"), { { "company_key", "K1" }, { "company_address", "东风路1号" } });
                app().CurrentCustomerKey = QStringLiteral("K1");
                // Counts orders, not their lines: the two dishes typed below end in one row of
                // `sales`.
                return [&home] { return home.count(QStringLiteral("sales")); };
            },
            [](QWidget *w) {
                keyIn(child<QLineEdit>(w, "Text2"), QStringLiteral("001"));
                keyIn(child<QLineEdit>(w, "Text2"), QStringLiteral("002"));
            } },
        { QStringLiteral("Tangchi"), QStringLiteral("command1"), mainFile,
            [dishes](TestHome &home, std::shared_ptr<QObject> &) -> Count {
                dishes(home);
                return [&home] { return home.count(QStringLiteral("sales")); };
            },
            [](QWidget *w) {
                keyIn(child<QLineEdit>(w, "Text2"), QStringLiteral("001"));
                // Covers the one dish ordered, which costs 12.5.
                child<QLineEdit>(w, "receivemoney")->setText(QStringLiteral("20"));
            } },
        settings(QStringLiteral("CompanySet"), QStringLiteral("command2"), QStringLiteral("DriveInfo")),
        settings(QStringLiteral("sysOther"), QStringLiteral("command1"), QStringLiteral("DriveInfo"),
            [](QWidget *w) {
                child<QLineEdit>(w, "Text4")
                    ->setText(AppPaths::join(AppPaths::programFolder(), QStringLiteral("WavFile")));
            }),
        settings(QStringLiteral("frmNetSet"), QStringLiteral("command2"), QStringLiteral("DriveInfo"), nullptr, true),
        SaveWindow { QStringLiteral("changePwd"), QStringLiteral("command2"), mainFile,
            [](TestHome &home, std::shared_ptr<QObject> &) { return writesOf(home, QStringLiteral("sys_user")); },
            [](QWidget *w) {
                child<QLineEdit>(w, "Text1")->setText(QStringLiteral("system"));
                child<QLineEdit>(w, "Text3")->setText(QStringLiteral("n1"));
                child<QLineEdit>(w, "Text4")->setText(QStringLiteral("n1"));
            } },
        settings(QStringLiteral("SetJiFen"), QStringLiteral("command1"), QStringLiteral("JSQ")),
        settings(QStringLiteral("SetMoneyType"), QStringLiteral("command1"), QStringLiteral("smtp"), nullptr, true),
        { QStringLiteral("SMSSet"), QStringLiteral("command1"), smsFileName,
            [](TestHome &, std::shared_ptr<QObject> &keep) -> Count {
                auto server = gateway("1");
                // The counter below holds only a bare pointer to the server, so `keep` has to own
                // it for as long as the counter is used.
                keep = server;
                return [s = server.get()] { return int(s->requests.size()); };
            },
            [](QWidget *w) {
                child<QLineEdit>(w, "Text1")->setText(QStringLiteral("acc"));
                child<QLineEdit>(w, "Text2")->setText(QStringLiteral("pw"));
            } },
        { QStringLiteral("SMSeditpas"), QStringLiteral("command1"), smsFileName,
            [](TestHome &home, std::shared_ptr<QObject> &keep) -> Count {
                // The account must be stored before the window opens; the fill step types this
                // same "pw" into Text3.
                Db::exec(home.smsDb(), QStringLiteral("insert into SMSSET(RegNO, RegPass) values(?, ?)"),
                    { QStringLiteral("acc"), QStringLiteral("pw") });
                auto server = gateway("1");
                keep = server;
                return [s = server.get()] { return int(s->requests.size()); };
            },
            [](QWidget *w) {
                child<QLineEdit>(w, "Text3")->setText(QStringLiteral("pw"));
                child<QLineEdit>(w, "Text1")->setText(QStringLiteral("new"));
                child<QLineEdit>(w, "Text2")->setText(QStringLiteral("new"));
            } },
        { QStringLiteral("SMSsend"), QStringLiteral("command1"), smsFileName,
            [](TestHome &home, std::shared_ptr<QObject> &) -> Count {
                // The messages are in the SMS database, a separate connection, so home.count on
                // the main one is not used here.
                return [&home] { return countIn(home.smsDb(), QStringLiteral("select count(*) from sms")); };
            },
            [](QWidget *w) {
                child<QPlainTextEdit>(w, "Text1")->setPlainText(QStringLiteral("13900000001;13900000002"));
                child<QPlainTextEdit>(w, "Text2")->setPlainText(QStringLiteral("午市套餐八折"));
            },
            true },
    };
    // Two cases for each of the three order windows: Image5 removes the selected line, Image4 adds
    // the selected dish. Both set `again` and `onTheGrid`; the file named in them is only a
    // filler, as these clicks store nothing.
    for (const char *name : { "SalesDetail", "Tangchi", "SalesAdd" }) {
        const QString window = QString::fromLatin1(name);
        windows += SaveWindow { window, QStringLiteral("Image5"), mainFile, orderLinesOf(window, true),
            secondLineSelected, true, true };
        windows += SaveWindow { window, QStringLiteral("Image4"), mainFile, orderLinesOf(window, false),
            riceSelectedInTheMenu, true, true };
    }
    if (!everyWindow)
        return windows;
    windows += QList<SaveWindow> {
        { QStringLiteral("AddChance"), QStringLiteral("Command1"), mainFile,
            [](TestHome &home, std::shared_ptr<QObject> &) -> Count {
                // The 100 in company_income is more than the 30 that the fill step enters in
                // Chance_No.
                home.addCustomer(QStringLiteral("张三"), { { "company_key", "K1" }, { "company_income", 100 } });
                return [&home] { return home.count(QStringLiteral("chance")); };
            },
            [](QWidget *w) {
                // Must be the key given to the customer in prepare, here and in the other windows
                // with a KH_ID box.
                child<QLineEdit>(w, "KH_ID")->setText(QStringLiteral("K1"));
                child<QLineEdit>(w, "CustName")->setText(QStringLiteral("张三"));
                child<QLineEdit>(w, "Chance_No")->setText(QStringLiteral("30"));
                child<QLineEdit>(w, "chance_title")->setText(QStringLiteral("保温杯"));
            } },
        { QStringLiteral("SalesDetail"), QStringLiteral("command1"), mainFile, order,
            [](QWidget *w) { child<QPlainTextEdit>(w, "HtContent")->setPlainText(QStringLiteral("多放辣")); } },
        { QStringLiteral("SalesDetail"), QStringLiteral("Image6"), mainFile, order, nullptr },
        { QStringLiteral("frmCustDetail"), QStringLiteral("command1"), mainFile,
            [](TestHome &home, std::shared_ptr<QObject> &) -> Count {
                app().CurrentRecordId = qint32(home.addCustomer(
                    QStringLiteral("张三"), { { "company_key", "K1" }, { "company_address", "东风路1号" } }));
                // Called after the customer is added, so only the window's own save is counted.
                return writesOf(home, QStringLiteral("company"));
            },
            typeAddress },
        { QStringLiteral("ActionAdd"), QStringLiteral("Command1"), mainFile, followUp(QStringLiteral("KH_ACT")),
            [](QWidget *w) {
                child<QLineEdit>(w, "KH_ID")->setText(QStringLiteral("K1"));
                child<QLineEdit>(w, "CustName")->setText(QStringLiteral("张三"));
                child<QLineEdit>(w, "ActionTitle")->setText(QStringLiteral("回访"));
            } },
        { QStringLiteral("ActionDetal"), QStringLiteral("Command1"), mainFile,
            followUp(QStringLiteral("KH_ACT"), { { "ActionTitle", "回访" } }), nullptr },
        { QStringLiteral("ServiceAdd"), QStringLiteral("Command1"), mainFile, followUp(QStringLiteral("service")),
            [](QWidget *w) {
                child<QLineEdit>(w, "KH_ID")->setText(QStringLiteral("K1"));
                child<QLineEdit>(w, "CustName")->setText(QStringLiteral("张三"));
                child<QLineEdit>(w, "service_title")->setText(QStringLiteral("送餐慢"));
                child<QLineEdit>(w, "service_connect")->setText(QStringLiteral("张先生"));
                child<QComboBox>(w, "service_type")->setCurrentIndex(0);
            } },
        { QStringLiteral("ServiceDetal"), QStringLiteral("Command1"), mainFile,
            followUp(QStringLiteral("service"),
                { { "service_title", "送餐慢" }, { "service_connect", "张先生" }, { "service_type", "投诉" } }),
            nullptr },
        settings(QStringLiteral("systx"), QStringLiteral("command1"), QStringLiteral("DriveInfo"),
            [](QWidget *w) { child<QLineEdit>(w, "alertpl")->setText(QStringLiteral("5")); }),
        { QStringLiteral("frmComeing"), QStringLiteral("image1"), mainFile,
            [call](TestHome &home, std::shared_ptr<QObject> &) {
                call(home);
                return writesOf(home, QStringLiteral("Tv_Cidlist"));
            },
            [](QWidget *w) { child<QLineEdit>(w, "Text1")->setText(QStringLiteral("要两份")); } },
        { QStringLiteral("frmComeing"), QStringLiteral("image2"), mainFile,
            [call](TestHome &home, std::shared_ptr<QObject> &) {
                call(home);
                // Counts deletes alone. A log of deleted rows rises with each one, where a count
                // of the table's rows would fall.
                return writesOf(home, QStringLiteral("Tv_Cidlist"), { "delete" });
            },
            nullptr },
        // The lookup lists: a name added, the discount period's starting texts added, a row deleted.
        { QStringLiteral("setclient_type"), QStringLiteral("command3"), mainFile, rowsOf(QStringLiteral("client_type")),
            [](QWidget *w) { child<QLineEdit>(w, "servicetype")->setText(QStringLiteral("散客")); }, true },
        { QStringLiteral("setprogramstate"), QStringLiteral("command3"), mainFile,
            rowsOf(QStringLiteral("programstate")), nullptr, true },
        { QStringLiteral("setclient_type"), QStringLiteral("command1"), mainFile,
            [](TestHome &home, std::shared_ptr<QObject> &) {
                // Three rows, because `again` is set: after one delete there is still a row for
                // the next. The texts are Chinese, hence fromUtf8 and not fromLatin1.
                for (const char *kind : { "散客", "公司", "学校" })
                    home.insert(QStringLiteral("client_type"), { { "client_type", QString::fromUtf8(kind) } });
                return writesOf(home, QStringLiteral("client_type"), { "delete" });
            },
            [](QWidget *w) { pickRow(w); }, true },
        // The dish catalogue: a dish added, the current dish deleted.
        { QStringLiteral("productmgr"), QStringLiteral("command3"), mainFile, rowsOf(QStringLiteral("product")),
            [](QWidget *w) {
                child<QLineEdit>(w, "product")->setText(QStringLiteral("鱼香肉丝"));
                child<QLineEdit>(w, "productNO")->setText(QStringLiteral("003"));
                child<QLineEdit>(w, "productPrice")->setText(QStringLiteral("15"));
                child<QLineEdit>(w, "ProductDw")->setText(QStringLiteral("份"));
            } },
        { QStringLiteral("productmgr"), QStringLiteral("command1"), mainFile,
            [dishes](TestHome &home, std::shared_ptr<QObject> &) {
                dishes(home);
                // A third dish, so that repeated deletes do not run out of rows.
                home.addProduct(QStringLiteral("米饭"), 2, { { "Product_no", "003" } });
                return writesOf(home, QStringLiteral("product"), { "delete" });
            },
            [](QWidget *w) { pickRow(w); }, true },
        // The operators: one added, one's rights changed, one deleted.
        { QStringLiteral("frmUserManage"), QStringLiteral("command1"), mainFile, rowsOf(QStringLiteral("sys_user")),
            [](QWidget *w) {
                child<QLineEdit>(w, "User_name")->setText(QStringLiteral("小张"));
                child<QLineEdit>(w, "User_pwd")->setText(QStringLiteral("1"));
            } },
        { QStringLiteral("frmUserManage"), QStringLiteral("command3"), mainFile,
            [](TestHome &home, std::shared_ptr<QObject> &) {
                home.addUser(QStringLiteral("bob"), QStringLiteral("1"));
                // Counts the update of bob's row; adding him came before the triggers and is not
                // in it.
                return writesOf(home, QStringLiteral("sys_user"));
            },
            [](QWidget *w) { pickRow(w, QStringLiteral("bob")); }, true },
        { QStringLiteral("frmUserManage"), QStringLiteral("command4"), mainFile,
            [](TestHome &home, std::shared_ptr<QObject> &) {
                // With two operators added, the fill step has to choose bob by name: the first row
                // could be someone else.
                for (const char *name : { "amy", "bob" })
                    home.addUser(QString::fromUtf8(name), QStringLiteral("1"));
                return writesOf(home, QStringLiteral("sys_user"), { "delete" });
            },
            [](QWidget *w) { pickRow(w, QStringLiteral("bob")); } },
    };
    return windows;
}

// Every window's save button.
inline QList<SaveWindow> all()
{
    return windows(true);
}

// Those pressed under real input too (slow): the first ones. (The points redemption stored
// once there even unwired: its window closes at its save, before the second click comes.)
inline QList<SaveWindow> underRealInput()
{
    return windows(false);
}

}
