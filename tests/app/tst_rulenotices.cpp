// What the rules that write announce, one table over all of them: saves, edits, dispatch,
// the deletes of the main list, the purge, the import, the lookup lists, the reminder settings,
// the call log and the rename of an operator (the purge and the rename also as the job that
// the windows have run beside them). Each case runs with input the rule refuses,
// while another PC holds the write lock, and for real: the first two send nothing and
// change nothing; the last sends exactly its notices, each when the change is already to
// be seen from another connection. Beside the table: the purge stopped part way, the end
// of a recording, and a password change that renames nobody.
#include "../callerid/FakeTelephoneBox.h"
#include "../customers/ImportFixture.h"
#include "NoticeLog.h"
#include "TestHome.h"

#include "callerid/CallLog.h"
#include "callerid/TelephoneBoxMonitor.h"
#include "core/AppState.h"
#include "core/Database.h"
#include "core/JobControl.h"
#include "core/ListQuery.h"
#include "core/PasswordHash.h"
#include "core/Rights.h"
#include "core/Seams.h"
#include "customers/CustomerDetail.h"
#include "customers/ImportRun.h"
#include "customers/NewCustomerSave.h"
#include "followups/InteractionRecords.h"
#include "followups/PointsRedemption.h"
#include "followups/Reminders.h"
#include "followups/ServiceRecords.h"
#include "mainwindow/RecordDelete.h"
#include "orders/DeliveryOrderSave.h"
#include "orders/DineInSave.h"
#include "orders/OrderDispatch.h"
#include "orders/OrderEditSave.h"
#include "orders/OrderLine.h"
#include "orders/OrderPurge.h"
#include "refdata/ReferenceLists.h"
#include "settings/PasswordChange.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

namespace
{

// The SQL is decoded as UTF-8 because some of the queries compare with Chinese names; read as
// Latin-1 those names would match no row. A null result comes back as an empty string.
QString text(TestHome &home, const char *sql)
{
    return home.value(QString::fromUtf8(sql)).toString();
}

// The highest id in the table, which after a case has run is the row it has just added. The table
// name is put straight into the statement since SQL can't bind a name as a value. On an empty
// table max(id) is null and the text is empty, so an expected notice would end at its colon.
QString lastId(TestHome &home, const char *table)
{
    return home.value(QStringLiteral("select max(id) from %1").arg(QLatin1String(table))).toString();
}

// What a case expects whatever the run: the notices in a fixed list.
std::function<QStringList(TestHome &)> just(const QStringList &notices)
{
    // The list is captured by copy, because the function is kept in the static table of cases long
    // after the argument is gone. The home is ignored: these notices don't depend on ids or keys
    // made during the run.
    return [notices](TestHome &) { return notices; };
}

// ---- Customers

void addZhangSan(TestHome &home)
{
    // The key is fixed so that orders, calls and follow-ups can be tied to this customer by K1.
    // The company_income of 50 is what the redemption case draws on: 10 points go through, 51 are
    // refused.
    home.addCustomer("张三", { { "company_key", "K1" }, { "company_address", "东风路1号" }, { "company_income", 50 } });
}

// Only the address varies, and a blank one is what gets the new customer refused. The name 李四 must
// stay as it is, because the expected notice finds the new row by that name.
CustomerForm customerForm(const QString &address)
{
    CustomerForm f;
    f.companyname = QStringLiteral("李四");
    f.company_address = address;
    f.tel = QStringLiteral("5551234");
    return f;
}

// Whether the save went through, with the reason for a refusal dropped. The operator is the one
// signed in, so a refusal here comes from the form and not from missing rights.
bool newCustomer(const QSqlDatabase &db, const QString &address)
{
    return NewCustomerSave(db, appClock()).save(Operator::current(), customerForm(address)).ok();
}

// 张三 renamed 张三丰, by an operator with or without the right to edit customers.
bool editCustomer(const QSqlDatabase &db, const Operator &op)
{
    // The id is looked up by key and not assumed. If there is no such row the value converts to 0.
    const qint64 id = Db::scalar(db, QStringLiteral("select id from company where company_key = 'K1'")).toLongLong();
    // Two things can go wrong, and both end the edit: the result itself fails when the read fails,
    // and the optional inside it is empty when no customer has that id.
    const Result<std::optional<StoredCustomer>> read = CustomerDetail(db).load(id);
    if (!read || !*read)
        return false;
    const std::optional<StoredCustomer> &shown = *read;
    // The edited form starts as a copy of the loaded one, so the name is the only difference
    // between the two forms handed to save.
    CustomerForm edited = shown->form;
    edited.companyname = QStringLiteral("张三丰");
    // Save gets the form as it was shown as well as the edited one. Anything but Saved counts as
    // refused, whether the cause is the rights or something else.
    return CustomerDetail(db).save(op, id, shown->form, edited).outcome == CustomerDetail::Outcome::Saved;
}

// A file of our own format beside the database: customers, dishes, a category and orders.
QString importFile()
{
    // Worked out from the path of the main database on each call, so the prepare step that writes
    // the file and the run that opens it meet at the same place without sharing a variable.
    return QFileInfo(Db::mainPath()).dir().filePath(QStringLiteral("old.mdb"));
}

// Imports one table of the source file. As many rows are written at once, the notices expected of
// it name no single one: customerAdded has an empty key and orderSaved has 0. An unknown table
// name is the input that gets refused.
bool import(const QSqlDatabase &db, const QString &table)
{
    // The opened source has to live until the run has ended, since the run reads from it.
    const auto source = ImportSource::open(importFile());
    if (!source)
        return false;
    ImportRun::Request r;
    r.table = table;
    // The file is in our own format, so each customer field is read from a source column of the
    // same name.
    for (const ImportRun::Field &f : ImportRun::customerFields())
        r.sourceColumns.append(f.column);
    r.owner = app().CurrentUserName;
    // The first star unwraps the result of the opening, the second reaches the source it holds.
    return ImportRun::run(db, **source, r).ok();
}

// ---- Orders

void addShop(TestHome &home)
{
    // The customer and the dish that the order cases rely on. The dish has the same name and price
    // as the line made by cola().
    addZhangSan(home);
    home.addProduct(QStringLiteral("可乐"), 3, { { "kcl", 20 } });
}

// An order of 张三 taken a year and more ago, with one line.
void addOrder(TestHome &home)
{
    // Being the first row of its table the order gets id 1, which the edit and the dispatch use.
    // Its date, 2025-12-01, lies before the 2025-12-13 given to the purge, so the purge takes it.
    // The values of ckflag, sales_connect and description are starting points that the dispatch
    // and edit cases look at for a change.
    addShop(home);
    home.insert(QStringLiteral("sales"),
        { { "company_key", "K1" }, { "orderno", "251201-00001" }, { "indexflag", "IF1" },
            { "salesdate", "2025-12-01 12:00:00" }, { "sales_connect", "" }, { "ckflag", "0" }, { "totlemoney", 6 },
            { "description", "少辣" } });
    // The indexflag IF1 ties the line to its order. The amounts agree with each other: price 3
    // times num 2 at 100 gives 6, the same as totlemoney above.
    home.insert(QStringLiteral("SalesMX"),
        { { "indexflag", "IF1" }, { "company_key", "K1" }, { "productname", "可乐" }, { "price", 3 }, { "num", 2 },
            { "zk", 100 }, { "unitprice", 6 }, { "salesdate", "2025-12-01 12:00:00" } });
}

// One line that adds up: 3 times 2 at a discount of 100 is 6. The callers that are meant to
// succeed pass a total of 6 to go with it; change one and the other must follow.
QList<OrderLine> cola()
{
    OrderLine l;
    l.name = QStringLiteral("可乐");
    l.price = QStringLiteral("3");
    l.quantity = QStringLiteral("2");
    l.discount = QStringLiteral("100");
    l.amount = QStringLiteral("6");
    return { l };
}

// An empty customerKey makes this an order of a new customer, for whom name and address are then
// needed; with K1 it belongs to the stored one. The received sum always equals the total, so a
// refusal for a total of 0 is not mixed with a difference between the two.
DeliveryOrderInput delivery(const QString &customerKey, const QString &total)
{
    DeliveryOrderInput o;
    o.customerKey = customerKey;
    o.name = QStringLiteral("李四");
    o.address = QStringLiteral("西山路2号");
    o.salesDate = QStringLiteral("2026-12-14 12:30:00");
    o.total = total;
    o.received = total;
    o.lines = cola();
    return o;
}

// The whole result is folded into one bool, as in the other helpers, so that a case can tell a
// refusal from a success without knowing the rule's own outcome type.
bool deliver(const QSqlDatabase &db, const DeliveryOrderInput &order)
{
    return DeliveryOrderSave(db, appClock()).save(Operator::current(), order).ok();
}

// A dine-in order has a table and no customer, so it is expected to send orderSaved alone. An
// empty total is the refused input.
bool dineIn(const QSqlDatabase &db, const QString &total)
{
    DineInOrder o;
    o.table = QStringLiteral("5");
    o.salesDate = QStringLiteral("2026-12-14 12:30:00");
    o.total = total;
    o.lines = cola();
    return DineInSave(db, appClock()).save(Operator::current(), o).ok();
}

// The order is the one from addOrder, with id 1. The successful run passes the date already
// stored, so the new description is the change that the case looks for: 少辣 becomes 不要辣. A date
// that can't be read gets the edit refused.
bool editOrder(const QSqlDatabase &db, const QString &salesDate)
{
    OrderEdit e;
    e.orderId = 1;
    e.salesDate = salesDate;
    e.total = QStringLiteral("6");
    e.description = QStringLiteral("不要辣");
    e.lines = cola();
    return OrderEditSave(db, appClock()).save(Operator::current(), e).ok();
}

// Id 1 is the order from addOrder, and any other id finds none. The case looks at ckflag joined to
// sales_connect, which is just 0 before the dispatch.
bool dispatch(const QSqlDatabase &db, qint64 orderId)
{
    DispatchRequest r;
    r.orderId = orderId;
    r.deliveryPerson = QStringLiteral("小王");
    r.lines = cola();
    r.total = QStringLiteral("6");
    return OrderDispatch(db, appClock()).dispatch(r).ok();
}

// Takes the orders older than the given date. The notice expected of it carries 0 and not an id,
// since one purge may delete many orders.
bool purge(const QSqlDatabase &db, const Operator &op)
{
    return OrderPurge::run(db, op, QDate(2025, 12, 13), { 4, 1, 0 }).ok();
}

// As the window has it run beside it: through the job runner's control.
bool purgeJob(const QSqlDatabase &db, const Operator &op)
{
    // Nobody asks this control to stop, so the job runs to its end. The date and the other
    // settings are those of purge(), and both ways of running are held to the same notice.
    JobControl job;
    const auto ended = OrderPurge::runJob(db, op, QDate(2025, 12, 13), job, { 4, 1, 0 });
    return ended.ok();
}

// ---- Follow-ups

InteractionForm interaction(const QString &title)
{
    // The form refers to customer K1, so the case has to add 张三 first. A title of blanks is the
    // refused input for a new record.
    InteractionForm f;
    f.customerKey = QStringLiteral("K1");
    f.customerName = QStringLiteral("张三");
    f.title = title;
    return f;
}

// Also tied to K1. The title is the one part that varies: an empty one is refused, a different one
// makes the edit visible.
ServiceForm service(const QString &title)
{
    ServiceForm f;
    f.customerKey = QStringLiteral("K1");
    f.customerName = QStringLiteral("张三");
    f.title = title;
    f.contact = QStringLiteral("张三");
    f.kind = QStringLiteral("咨询");
    return f;
}

// The points are text, as typed. Against the 50 that addZhangSan gives, 10 can be redeemed and 51
// can't.
bool redeem(const QSqlDatabase &db, const QString &points)
{
    RedemptionForm f;
    f.customerKey = QStringLiteral("K1");
    f.customerName = QStringLiteral("张三");
    f.points = points;
    f.gift = QStringLiteral("杯子");
    f.date = QStringLiteral("2026-12-14");
    return PointsRedemption::redeem(db, Operator::current(), f).saved;
}

// ---- The main list's delete

// 张三 with one record of every kind, each the first row of its table.
void addRecords(TestHome &home)
{
    // All the records share K1, so deleting the customer has them to take along. F1 ties the order
    // to its line and C1 the redemption to its line; the cases that count both tables would show a
    // line left behind.
    home.addProduct("可乐", 3, { { "kcl", 10 } });
    home.addCustomer("张三", { { "company_key", "K1" } });
    home.insert("sales", { { "company_key", "K1" }, { "indexflag", "F1" } });
    home.insert("SalesMX", { { "company_key", "K1" }, { "indexflag", "F1" }, { "productname", "可乐" }, { "num", 2 } });
    home.insert("KH_ACT", { { "company_key", "K1" }, { "ActionTitle", "回访" } });
    home.insert("chance", { { "company_key", "K1" }, { "indexflag", "C1" } });
    home.insert("chanceMX", { { "company_key", "K1" }, { "indexflag", "C1" } });
    home.insert("service", { { "company_key", "K1" }, { "service_title", "送错餐" } });
}

// Deletes the one record that addRecords made of this kind. The expected notices rely on the same
// fixed ids, as in orderDeleted:1.
bool deleteShown(const QSqlDatabase &db, const QString &kind, const Operator &op)
{
    // Id 1 holds for the kinds whose row addRecords put first in its table. Only the customer's id
    // is looked up, by key.
    qint64 id = 1;
    if (kind == ListKind::Cust)
        id = Db::scalar(db, QStringLiteral("select id from company where company_key = 'K1'")).toLongLong();
    return RecordDelete::remove(db, op, kind, id).action == RecordDelete::Outcome::Deleted;
}

// Builds a case in which the real run and the refused one delete the same record and differ only
// in the operator. The name is kept as a pointer, so it has to be a string literal or something
// else that outlives the table.
RuleNoticeCase deleteCase(const char *name, const QString &kind, const char *right, const char *look, QString notice)
{
    // Every delete needs d_cust besides its own right.
    const QString rights = QLatin1String(right) == QLatin1String("d_cust")
        ? QStringLiteral("d_cust=0;")
        : QStringLiteral("d_cust=1;%1=0;").arg(QLatin1String(right));
    // For d_sals the rights read d_cust=1;d_sals=0; so the missing order right alone causes the
    // refusal. For d_cust itself they are just d_cust=0; because naming it twice would contradict
    // itself.
    const Operator refused { QStringLiteral("小王"), rights };
    // The kind and the refused operator are captured by value, as the functions run long after
    // this one has returned.
    return { .name = name,
        .prepare = addRecords,
        .run = [kind](const QSqlDatabase &db) { return deleteShown(db, kind, Operator::current()); },
        .refused = [kind, refused](const QSqlDatabase &db) { return deleteShown(db, kind, refused); },
        .look = QString::fromUtf8(look),
        .expected = just({ notice }) };
}

// ---- Lookup lists: only an administrator changes the service types.

const Operator kClerk { QStringLiteral("小王"), QStringLiteral("per=0;") };

// The list is found under SetServiceType, but its notices carry the table name, servertype. The
// cases expect the latter.
const ReferenceList &serviceTypes()
{
    return *ReferenceLists::find(QStringLiteral("SetServiceType"));
}

// One entry with id 1, the row that changeType and deleteType work on. The case that adds an entry
// needs no row beforehand.
void addServiceType(TestHome &home)
{
    home.insert("servertype", { { "servertype", "咨询" } });
}

bool addType(const QSqlDatabase &db, const Operator &op)
{
    return ReferenceLists::add(db, op, serviceTypes(), { QStringLiteral("投诉") }).ok();
}

// The column is taken from the list's first box, so the test doesn't spell it out a second time.
// As a changed cell leaves the count of rows alone, the case looks at the texts themselves.
bool changeType(const QSqlDatabase &db, const Operator &op)
{
    return ReferenceLists::updateCell(db, op, serviceTypes(), 1, serviceTypes().boxes.first().field, "投诉").ok();
}

bool deleteType(const QSqlDatabase &db, const Operator &op)
{
    return ReferenceLists::remove(db, op, serviceTypes(), 1).ok();
}

// ---- Operators

void addBob(TestHome &home)
{
    // The password is stored as a hash, so that the change can check the typed old one against it.
    // The customer carries bob in KH_CZZ: that is the record the rename has to take along, and the
    // case reads it back.
    home.addUser("bob", PasswordHash::hash("old"));
    home.addCustomer("张三", { { "company_key", "K1" }, { "KH_CZZ", "bob" } });
}

// The values in braces are the present name, the old password, the new name, and the new password
// typed twice. A wrong old password refuses the whole change, the rename included.
bool renameBob(const QSqlDatabase &db, const QString &oldPassword)
{
    return PasswordChange::change(db, QStringLiteral("system"), { "bob", oldPassword, "robert", "new", "new" }).ok;
}

// The window's way: the rename decided on its own thread, the records carried as a job.
bool renameBobAsJob(const QSqlDatabase &db, const QString &oldPassword)
{
    const PasswordChange::Outcome begun
        = PasswordChange::begin(db, QStringLiteral("system"), { "bob", oldPassword, "robert", "new", "new" });
    // With a wrong password nothing is renamed, and the records must not be carried to a name that
    // doesn't exist. Without this check the second step would run on an outcome that has nothing
    // to carry.
    if (!begun.renamed)
        return false;
    JobControl job;
    // Takes the outcome of the first step, and only after this second one has the customer's
    // KH_CZZ changed from bob to robert, which is what the case looks at.
    return PasswordChange::carryRecords(db, begun, {}, job).ok;
}

// ---- Calls

void addCall(TestHome &home)
{
    // The day comes from the home's clock and not from the machine, so the call is of today in the
    // test's own time. It is the first call and gets id 1.
    home.addCall(QDateTime(home.clock->today(), QTime(9, 0)), "13812345678");
}

bool saveNote(const QSqlDatabase &db, qint64 id)
{
    // Two levels have to be right: the result must not be an error, and the outcome in it must be
    // Saved. Asking only for the first would let a save that found no call pass as done.
    const Result<CallLog::NoteOutcome> saved = CallLog::saveNote(db, id, QStringLiteral("要发票"));
    return saved && saved.value() == CallLog::NoteOutcome::Saved;
}

// Deletes call 1 and hands over the recording folder along with it. The outcome is checked as well
// as the result, as in saveNote.
bool deleteCall(const QSqlDatabase &db, const Operator &op)
{
    const Result<CallLog::DeleteResult> deleted = CallLog::deleteCall(db, op, app().RecordingFolder, 1);
    return deleted && deleted->outcome == CallLog::DeleteOutcome::Deleted;
}

// Built once, at the first call, and then kept, so the indexes and name pointers handed to QTest
// stay valid. In each case run and refused do the same work with good and bad input, look is a
// query whose value shows whether the data changed, and expected is a function because some ids
// and keys exist only once the run has written its rows.
const QList<RuleNoticeCase> &cases()
{
    static const QList<RuleNoticeCase> all {
        // Customers
        { .name = "new customer",
            .prepare = {},
            .run = [](const QSqlDatabase &db) { return newCustomer(db, "西山路2号"); },
            .refused = [](const QSqlDatabase &db) { return newCustomer(db, "  "); },
            .look = "select count(*) from company",
            .expected =
                [](TestHome &home) {
                    // The key is made up by the save itself, so it can only be read back from the
                    // new row.
                    return QStringList { "customerAdded:"
                        + text(home, "select company_key from company where company_name = '李四'") };
                } },
        { .name = "customer edit",
            .prepare = addZhangSan,
            .run = [](const QSqlDatabase &db) { return editCustomer(db, Operator::current()); },
            .refused =
                [](const QSqlDatabase &db) {
                    // The form is the same as in the real run; only the right to edit customers is
                    // missing.
                    return editCustomer(db, Operator { "小王", "e_cust=0;" });
                },
            .look = "select company_name from company where company_key = 'K1'",
            .expected = just({ "customerChanged:K1" }) },
        { .name = "import, one notice a kind for all its rows",
            .prepare = [](TestHome &home) { ImportFixture::makeOwnFormatSource(home.path(), importFile()); },
            .run = [](const QSqlDatabase &db) { return import(db, "company"); },
            .refused = [](const QSqlDatabase &db) { return import(db, "no_such_table"); },
            .look = "select (select count(*) from company) || '/' || count(*) from sales",
            .expected = just({ "customerAdded:", "orderSaved:0", "lookupListChanged:client_type" }) },

        // Orders
        { .name = "delivery order of a stored customer",
            .prepare = addShop,
            .run = [](const QSqlDatabase &db) { return deliver(db, delivery("K1", "6")); },
            .refused = [](const QSqlDatabase &db) { return deliver(db, delivery("K1", "0")); },
            .look = "select count(*) from sales",
            .expected = [](TestHome &home) { return QStringList { "orderSaved:" + lastId(home, "sales") }; } },
        { .name = "delivery order of a new customer",
            .prepare = addShop,
            .run = [](const QSqlDatabase &db) { return deliver(db, delivery("", "6")); },
            .refused =
                [](const QSqlDatabase &db) {
                    // The same order without its address: a customer not yet stored can't be added
                    // without one, and the order must not be kept either, which is why the look
                    // counts both tables.
                    DeliveryOrderInput o = delivery("", "6");
                    o.address.clear();
                    return deliver(db, o);
                },
            .look = "select (select count(*) from company) || '/' || count(*) from sales",
            .expected =
                [](TestHome &home) {
                    // One save sends two notices, the customer's first. Both parts are read back
                    // from the rows that it wrote.
                    return QStringList { "customerAdded:"
                            + text(home, "select company_key from company where company_name = '李四'"),
                        "orderSaved:" + lastId(home, "sales") };
                } },
        { .name = "dine-in order",
            .prepare = addShop,
            .run = [](const QSqlDatabase &db) { return dineIn(db, "6"); },
            .refused = [](const QSqlDatabase &db) { return dineIn(db, ""); },
            .look = "select count(*) from sales",
            .expected = [](TestHome &home) { return QStringList { "orderSaved:" + lastId(home, "sales") }; } },
        { .name = "order edit",
            .prepare = addOrder,
            .run = [](const QSqlDatabase &db) { return editOrder(db, "2025-12-01 12:00:00"); },
            .refused = [](const QSqlDatabase &db) { return editOrder(db, "不是日期"); },
            .look = "select description from sales",
            .expected = just({ "orderChanged:1" }) },
        { .name = "dispatch",
            .prepare = addOrder,
            .run = [](const QSqlDatabase &db) { return dispatch(db, 1); },
            .refused = [](const QSqlDatabase &db) { return dispatch(db, 2); }, // no such order
            .look = "select ckflag || sales_connect from sales",
            .expected = just({ "orderChanged:1" }) },
        { .name = "purge",
            .prepare = addOrder,
            .run = [](const QSqlDatabase &db) { return purge(db, Operator::current()); },
            .refused =
                [](const QSqlDatabase &db) {
                    // The date would take the same order as the real run, so it is the operator's
                    // rights that stop it.
                    return purge(db, Operator { "小王", "per=0;" });
                },
            .look = "select (select count(*) from SalesMX) || '/' || count(*) from sales",
            .expected = just({ "orderDeleted:0" }) },
        { .name = "purge as a job",
            .prepare = addOrder,
            .run = [](const QSqlDatabase &db) { return purgeJob(db, Operator::current()); },
            .refused =
                [](const QSqlDatabase &db) {
                    return purgeJob(db, Operator { "小王", "per=0;" });
                },
            .look = "select (select count(*) from SalesMX) || '/' || count(*) from sales",
            .expected = just({ "orderDeleted:0" }) },

        // Follow-ups
        { .name = "new interaction",
            .prepare = addZhangSan,
            .run =
                [](const QSqlDatabase &db) {
                    return InteractionRecords::addNew(db, Operator::current(), interaction("回访")).saved;
                },
            .refused =
                [](const QSqlDatabase &db) {
                    return InteractionRecords::addNew(db, Operator::current(), interaction(" ")).saved;
                },
            .look = "select count(*) from KH_ACT",
            .expected = [](TestHome &home) { return QStringList { "interactionAdded:" + lastId(home, "KH_ACT") }; } },
        { .name = "interaction edit",
            .prepare =
                [](TestHome &home) {
                    // The customer comes first because the form used for the edit refers to K1.
                    // The interaction is the first row of its table, hence the id 1 below.
                    addZhangSan(home);
                    home.insert("KH_ACT", { { "company_key", "K1" }, { "ActionTitle", "回访" } });
                },
            .run =
                [](const QSqlDatabase &db) {
                    // The row is loaded just before the save, on the same connection, so what the
                    // edit was opened with still matches what is stored.
                    return InteractionRecords::saveEdit(db, Operator::current(),
                        OpenedRow::after(1, InteractionRecords::load(db, 1)), interaction("再次回访"))
                        .saved;
                },
            .refused =
                [](const QSqlDatabase &db) {
                    // Same row and same form as in the real run, with an operator who lacks
                    // e_acti.
                    return InteractionRecords::saveEdit(db, Operator { "小王", "e_acti=0;" },
                        OpenedRow::after(1, InteractionRecords::load(db, 1)), interaction("再次回访"))
                        .saved;
                },
            .look = "select ActionTitle from KH_ACT",
            .expected = just({ "interactionChanged:1" }) },
        { .name = "new service record",
            .prepare = addZhangSan,
            .run =
                [](const QSqlDatabase &db) {
                    return ServiceRecords::addNew(db, Operator::current(), service("送错餐")).saved;
                },
            .refused
            = [](const QSqlDatabase &db) { return ServiceRecords::addNew(db, Operator::current(), service("")).saved; },
            .look = "select count(*) from service",
            .expected = [](TestHome &home) { return QStringList { "serviceAdded:" + lastId(home, "service") }; } },
        { .name = "service record edit",
            .prepare =
                [](TestHome &home) {
                    addZhangSan(home);
                    home.insert("service", { { "company_key", "K1" }, { "service_title", "送错餐" } });
                },
            .run =
                [](const QSqlDatabase &db) {
                    // Works like the interaction edit: load row 1, then save it with another
                    // title, which the look reads back.
                    return ServiceRecords::saveEdit(
                        db, Operator::current(), OpenedRow::after(1, ServiceRecords::load(db, 1)), service("送晚了"))
                        .saved;
                },
            .refused =
                [](const QSqlDatabase &db) {
                    return ServiceRecords::saveEdit(db, Operator { "小王", "e_serv=0;" },
                        OpenedRow::after(1, ServiceRecords::load(db, 1)), service("送晚了"))
                        .saved;
                },
            .look = "select service_title from service",
            .expected = just({ "serviceChanged:1" }) },
        { .name = "redemption",
            .prepare = addZhangSan,
            .run = [](const QSqlDatabase &db) { return redeem(db, "10"); },
            .refused = [](const QSqlDatabase &db) { return redeem(db, "51"); }, // more than the customer has
            .look
            = "select (select company_income from company where company_key = 'K1') || '/' || count(*) from chance",
            .expected = [](TestHome &home) { return QStringList { "redemptionAdded:" + lastId(home, "chance") }; } },
        { .name = "reminder settings",
            .prepare = {},
            .run =
                [](const QSqlDatabase &db) {
                    // Loaded and handed back like the record edits, with 0 where those pass a row
                    // id.
                    return Reminders::saveSettings(db, OpenedRow::after(0, Reminders::loadSettings(db)), true, "7")
                        .saved;
                },
            .refused =
                [](const QSqlDatabase &db) {
                    // Letters in place of the number of the real run; the settings must stay as
                    // they were.
                    return Reminders::saveSettings(db, OpenedRow::after(0, Reminders::loadSettings(db)), true, "abc")
                        .saved;
                },
            .look = "select Sys_alert || '/' || alertpl from DriveInfo",
            .expected = just({ "reminderSettingsChanged" }) },

        // The main list's delete of its current record
        deleteCase("delete of a customer with its records", ListKind::Cust, "d_cust",
            "select (select count(*) from company) || '/' || count(*) from sales", "customerDeleted:K1"),
        deleteCase("delete of an order", ListKind::Sales, "d_sals",
            "select (select count(*) from SalesMX) || '/' || count(*) from sales", "orderDeleted:1"),
        deleteCase("delete of an interaction", ListKind::Action, "d_acti", "select count(*) from KH_ACT",
            "interactionDeleted:1"),
        deleteCase("delete of a redemption", ListKind::Chance, "d_chan",
            "select (select count(*) from chanceMX) || '/' || count(*) from chance", "redemptionDeleted:1"),
        deleteCase("delete of a service record", ListKind::Service, "d_serv", "select count(*) from service",
            "serviceDeleted:1"),

        // Lookup lists
        { .name = "lookup entry added",
            .prepare = {},
            .run = [](const QSqlDatabase &db) { return addType(db, Operator::current()); },
            .refused = [](const QSqlDatabase &db) { return addType(db, kClerk); },
            .look = "select count(*) from servertype",
            .expected = just({ "lookupListChanged:servertype" }) },
        { .name = "lookup cell changed",
            .prepare = addServiceType,
            .run = [](const QSqlDatabase &db) { return changeType(db, Operator::current()); },
            .refused = [](const QSqlDatabase &db) { return changeType(db, kClerk); },
            .look = "select group_concat(servertype) from servertype",
            .expected = just({ "lookupListChanged:servertype" }) },
        { .name = "lookup entry deleted",
            .prepare = addServiceType,
            .run = [](const QSqlDatabase &db) { return deleteType(db, Operator::current()); },
            .refused = [](const QSqlDatabase &db) { return deleteType(db, kClerk); },
            .look = "select count(*) from servertype",
            .expected = just({ "lookupListChanged:servertype" }) },

        // Operators
        { .name = "operator rename with its records",
            .prepare = addBob,
            .run = [](const QSqlDatabase &db) { return renameBob(db, "old"); },
            .refused = [](const QSqlDatabase &db) { return renameBob(db, "wrong"); },
            .look = "select KH_CZZ from company where company_key = 'K1'",
            .expected = just({ "operatorRenamed:bob>robert" }) },
        { .name = "operator rename with its records as a job",
            .prepare = addBob,
            .run = [](const QSqlDatabase &db) { return renameBobAsJob(db, "old"); },
            .refused = [](const QSqlDatabase &db) { return renameBobAsJob(db, "wrong"); },
            .look = "select KH_CZZ from company where company_key = 'K1'",
            .expected = just({ "operatorRenamed:bob>robert" }) },

        // Calls
        { .name = "call note",
            .prepare = addCall,
            .run = [](const QSqlDatabase &db) { return saveNote(db, 1); },
            .refused = [](const QSqlDatabase &db) { return saveNote(db, 2); }, // no such call
            .look = "select coalesce(Contant, '') from Tv_Cidlist",
            .expected = just({ "callChanged:1" }) },
        { .name = "call deleted",
            .prepare = addCall,
            .run = [](const QSqlDatabase &db) { return deleteCall(db, Operator::current()); },
            .refused =
                [](const QSqlDatabase &db) {
                    return deleteCall(db, Operator { "小王", "b_work=0;" });
                },
            .look = "select count(*) from Tv_Cidlist",
            .expected = just({ "callDeleted:1" }) },
    };
    return all;
}

}

// QTest runs the private slots one after another, and rules_data supplies the rows for rules. Each
// of the other three builds a home of its own, so none depends on what another left behind.
class TestRuleNotices : public QObject
{
    Q_OBJECT
private slots:
    void rules_data();
    void rules();
    void purgeStoppedPartWayAnnouncesOnce();
    void recordingEndAnnouncedByTheMonitor();
    void passwordChangeWithoutRenameAnnouncesNothing();
};

void TestRuleNotices::rules_data()
{
    QTest::addColumn<int>("index");
    // A row holds just the index of its case. The case itself is made of functions and would have
    // to be known to Qt's meta types to travel as a column.
    for (int i = 0; i < cases().size(); ++i)
        QTest::newRow(cases().at(i).name) << i;
}

void TestRuleNotices::rules()
{
    QFETCH(int, index);
    checkRuleNotices(cases().at(index));
}

// Checks that the notice hangs on the end of the purge object and not on its steps, so that a
// purge given up half way still tells of the orders already gone.
void TestRuleNotices::purgeStoppedPartWayAnnouncesOnce()
{
    // The window stops the purge between two steps: it is announced when it goes, once.
    TestHome home;
    addOrder(home);
    // A second order old enough to go. With only the one from addOrder there would be nothing left
    // to do after the first deletion, and the purge could not be stopped part way.
    home.insert(QStringLiteral("sales"), { { "indexflag", "IF2" }, { "salesdate", "2025-11-01 12:00:00" } });
    NoticeLog log;
    {
        // The braces around the job matter: its destructor sends the notice, and the log has to be
        // read both before and after that.
        OrderPurge job(home.db(), Operator::current(), QDate(2025, 12, 13), { 4, 1, 0 });
        QVERIFY(job.start().ok());
        // Steps until the first order is counted as deleted. A step that returns false fails the
        // test at once, so the loop can't go on without progress.
        while (job.outcome().orders == 0)
            QVERIFY(job.step());
        // Shows that work was left, and that the deletion so far has not been announced yet.
        QVERIFY(!job.finished());
        QCOMPARE(log.seen, QStringList());
    }
    QCOMPARE(log.seen, QStringList { "orderDeleted:0" });

    // A purge with nothing due announces nothing.
    log.seen.clear();
    // Both orders date from 2025, so a limit of 2020-01-01 finds none. The log was emptied first,
    // so the earlier notice can't hide a new one.
    QVERIFY(OrderPurge::run(home.db(), Operator::current(), QDate(2020, 1, 1)).ok());
    QCOMPARE(log.seen, QStringList());
}

void TestRuleNotices::recordingEndAnnouncedByTheMonitor()
{
    // With no window open: the monitor itself announces.
    TestHome home;
    // Declared before the monitor and so destroyed after it: the fake box is still there while the
    // monitor goes.
    TelephoneBoxGuard guard;
    TelephoneBoxMonitor monitor;
    // Captured by reference below, so that setting it to 0 later changes what the next call gets
    // from the intake.
    qint64 row = 7;
    // Stands in for the code that logs a call, and answers with the number and the row it was
    // written to. The row is what the notice must carry at the end.
    monitor.intake = [&row](int, const QString &) { return TelephoneBoxMonitor::PendingCall { "88886666", row }; };
    monitor.recordFlag = [] { return QStringLiteral("1"); };
    monitor.recordingFolder = [] { return app().RecordingFolder; };
    QVERIFY(monitor.open().opened);
    NoticeLog log;

    // A logged call: its row hears of the recording's end at the hang-up.
    guard.box->fskCallerId(0, "88886666");
    guard.box->offHook(0);
    // The fake box only changes its state; the monitor learns of it at the tick. Without a tick
    // after each change neither the start nor the end of the recording would be handled.
    monitor.tick();
    QVERIFY(guard.box->isRecording(0));
    // A recording that begins is not announced, only one that ends.
    QCOMPARE(log.seen, QStringList());
    guard.box->hangUp(0);
    monitor.tick();
    QCOMPARE(log.seen, QStringList { "recordingFinished:7" });

    // A call still waiting for its row: announced when the row is written, not here.
    row = 0;
    // The other line is used, so nothing of the first call is left to affect this one.
    guard.box->fskCallerId(1, "88886666");
    guard.box->offHook(1);
    monitor.tick();
    guard.box->hangUp(1);
    monitor.tick();
    // The log has not been cleared: it still holds the notice of the first call and nothing was
    // added.
    QCOMPARE(log.seen, QStringList { "recordingFinished:7" });
}

void TestRuleNotices::passwordChangeWithoutRenameAnnouncesNothing()
{
    // No row that a list shows has changed; the same name in other letters does rename.
    TestHome home;
    addBob(home);
    NoticeLog log;
    // An empty new name changes the password alone. The calls build on each other: each gives as
    // old password the one set by the call before, so their order can't be changed.
    QVERIFY(PasswordChange::change(home.db(), "system", { "bob", "old", "", "new", "new" }).ok);
    // Giving the present name again counts as no rename either.
    QVERIFY(PasswordChange::change(home.db(), "system", { "bob", "new", "bob", "newer", "newer" }).ok);
    QCOMPARE(log.seen, QStringList());
    // Bob differs from bob in one capital letter, and that is enough for a rename.
    QVERIFY(PasswordChange::change(home.db(), "system", { "bob", "newer", "Bob", "x", "x" }).ok);
    // The log runs from the start of the test, so this one entry also confirms that the two
    // changes before it sent nothing.
    QCOMPARE(log.seen, QStringList { "operatorRenamed:bob>Bob" });
}

// The class with Q_OBJECT stands in this source file and not in a header, so its moc output has to
// be included here, after the class is defined.
QTEST_MAIN(TestRuleNotices)
#include "tst_rulenotices.moc"
