// The import run over a real target database: customers from the Access sample and from
// foreign tables, our own format with dishes, categories, orders and lines, unique keys,
// dates, values that do not fit, refusals and a failure that leaves nothing behind.
#include "ImportFixture.h"
#include "TestHome.h"

#include "core/AppState.h"
#include "core/Database.h"
#include "core/HomeSetup.h"
#include "customers/ImportRun.h"

#include <QSet>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

namespace
{

using Boxes = QMap<QString, QString>;

// Turns boxes, which maps a form box to a source column, into the positional list that ImportRun
// reads. The owner is taken from the signed-in user at the moment of the call, so a test that
// needs a certain owner has to log in before it builds the request.
ImportRun::Request request(const QString &table, const Boxes &boxes, bool withOrders = true)
{
    ImportRun::Request r;
    r.table = table;
    // One entry per customer field, in the order of customerFields(). A box missing from the map
    // yields an empty name instead of being skipped; skipping it would shift the later columns
    // onto the wrong fields.
    for (const ImportRun::Field &f : ImportRun::customerFields())
        r.sourceColumns.append(boxes.value(f.box));
    r.withOrders = withOrders;
    r.owner = app().CurrentUserName;
    return r;
}

// What "数据库对导" sets.
ImportRun::Request ownFormat(bool withOrders = true)
{
    // Pairs each box with the target column's own name, so a source table called company is copied
    // column onto column of the same name.
    Boxes boxes;
    for (const ImportRun::Field &f : ImportRun::customerFields())
        boxes.insert(f.box, f.column);
    return request("company", boxes, withOrders);
}

// Opens the file and runs the request against the main database. A source that cannot be opened
// comes back as a failure starting with "source: ", which tells it apart from a refusal by the run
// itself. When stages is given, it receives the stages in the order they were entered.
Result<ImportRun::Outcome> importFrom(
    const QString &path, const ImportRun::Request &r, QList<ImportRun::Stage> *stages = nullptr)
{
    const auto source = ImportSource::open(path);
    if (!source)
        return Result<ImportRun::Outcome>::failure("source: " + source.error());
    // The callback may report one stage many times with growing figures, so a stage is noted only
    // when it differs from the last one noted: Customers, Customers, Orders gives two entries. A
    // stage entered again after another would show up a second time, and the comparisons on the
    // list would catch that.
    return ImportRun::run(Db::main(), **source, r, [stages](ImportRun::Stage s, qint64, qint64) {
        if (stages && (stages->isEmpty() || stages->last() != s))
            stages->append(s);
    });
}

// Reads the first column of the result as text, row by row. A null becomes "<null>", because
// toString() would make it look the same as an empty text.
QStringList column(const QString &sql, const QVariantList &values = {})
{
    QStringList out;
    QSqlQuery q = Db::run(Db::main(), sql, values);
    while (q.next())
        out.append(q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString());
    return out;
}

// Returns the values of the first row and ignores further ones; a query without rows gives an
// empty list. The values keep their database types, so comparing two such lists also compares
// numbers as numbers.
QVariantList row(const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q = Db::run(Db::main(), sql, values);
    QVariantList out;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            out.append(q.value(i));
    return out;
}

// Serves as a watermark: taken before an import, it lets a test pick the imported rows with "id >
// ?". An empty table gives 0, so the same condition then matches whatever is added. The table name
// is put into the text because SQL cannot bind a name as a value.
qint64 maxId(const QString &table)
{
    return Db::scalar(Db::main(), QStringLiteral("select coalesce(max(id), 0) from %1").arg(table)).toLongLong();
}

// Replaces the queued random values by count consecutive ones, so that the fresh keys an import
// draws can be foretold: a count of 6 from 20001 queues 20001 to 20006. Clearing first matters,
// since a value left in the queue would be drawn ahead of these.
void scriptKeys(TestHome &home, int count, qint64 first)
{
    home.random->values.clear();
    for (int i = 0; i < count; ++i)
        home.random->values.enqueue(first + i);
}

// Row counts of the tables an import could touch, as one map. Comparing the map from before with
// the one from after shows in a single check that a refused or failed run left no row behind.
QMap<QString, int> counts(const TestHome &home)
{
    QMap<QString, int> out;
    for (const char *t : { "company", "product", "client_type", "sales", "SalesMX", "JSQ" })
        out.insert(t, home.count(t));
    return out;
}

}

// Each test builds its own TestHome as the target, takes the Access sample or writes a source file
// into a temporary directory, imports it and compares the target with what the source held. Most
// go through importFrom(); the refusal test calls check() and run() itself to compare their
// answers. The slots ending in _data supply the rows that the test of the same name fetches. Fresh
// keys hold a random number, so tests that state such a key script the random values before the
// import that draws them.
class TestImportRun : public QObject
{
    Q_OBJECT

private slots:
    void accessSampleTwice();
    void ownFormatCopiesEverythingAsIs();
    void ownFormatWithoutOrders();
    void sameSourceTwiceKeepsEachCopyApart();
    void keysHeldByTheShopAreReplaced();
    void keysRepeatedInTheSourceGetFreshOnes();
    void renumberedCustomersTakeTheirOrders_data();
    void renumberedCustomersTakeTheirOrders();
    void foreignTableByLetterCase_data();
    void foreignTableByLetterCase();
    void refusedBeforeAnythingIsWritten_data();
    void refusedBeforeAnythingIsWritten();
    void failureRollsEverythingBack();
    void datesAndValuesThatDoNotFit();
    void valueWithANulInsideIsNeverCut();
};

void TestImportRun::accessSampleTwice()
{
    SKIP_WITHOUT_FIXTURE("access-dates-jet4.mdb");
    TestHome home;
    // The login has to precede request(), which copies the current user's name as owner. That name
    // lands in KH_CZZ, and the queries below find the imported customers by it.
    home.loginAs("小王", TestHome::allRights());
    const QMap<QString, int> before = counts(home);
    const auto r = request("DateTest", { { "KHKH", "ShortTextCol" }, { "Text10", "DateTimeCol" } });

    const auto first = importFrom(fixturePath("access-dates-jet4.mdb"), r);
    QVERIFY2(first, qPrintable(first.error()));
    QCOMPARE(first->customers, 6);
    // None of these counts can be negative, so a sum of zero proves that each of the three is
    // zero. Orders were asked for, but the sample has no order tables, and that is no error.
    QCOMPARE(first->orders + first->lines + first->products, 0);
    QVERIFY(first->leftOut.isEmpty());
    QCOMPARE(ImportRun::doneMessage(*first), QString("数据已成功导入!"));

    // A template: arg() puts the wanted expression in place of %1. Ordering by id gives the
    // customers in the order they were written, which the comparisons below rely on.
    const QString mine = "select %1 from company where KH_CZZ = '小王' order by id";
    // No box supplies a key, so a customer gets "123456" followed by its row number: the first row
    // becomes 1234561 and the sixth 1234566.
    QCOMPARE(column(mine.arg("company_key")),
        (QStringList { "1234561", "1234562", "1234563", "1234564", "1234565", "1234566" }));
    QCOMPARE(column(mine.arg("company_name")),
        (QStringList { "Hello", "Year 1999", "Pre-1900 years", "Pre-1000 years", "Escaped new line \\r\\n in field",
            "No new line" }));
    // The source column holds dates while the target column holds text, so they arrive written out
    // in ISO form. The four moments looked for include years before 1900 and the year 9999.
    const QStringList descriptions = column(mine.arg("company_description"));
    for (const char *moment :
        { "2021-12-02 00:00:00", "9999-01-01 00:00:00", "1898-01-01 00:00:00", "0632-01-01 00:00:00" })
        QVERIFY2(descriptions.contains(moment), moment);
    QVERIFY(!descriptions.join('|').contains("1900-01-00"));
    // No creation date or public flag of its own: the table's defaults.
    QCOMPARE(column(mine.arg("coalesce(company_createtime, '') || '/' || KH_GK")), QStringList(6, "/0"));
    QCOMPARE(home.count("sales"), before["sales"]);
    QCOMPARE(home.count("SalesMX"), before["SalesMX"]);

    // The same keys again are held now: every one is replaced.
    scriptKeys(home, 6, 20001);
    // The request is the same, so the run first forms 1234561 to 1234566 again, finds them taken
    // by the first import and has to draw a replacement for each.
    const auto second = importFrom(fixturePath("access-dates-jet4.mdb"), r);
    QVERIFY2(second, qPrintable(second.error()));
    QCOMPARE(second->customers, 6);
    QCOMPARE(home.count("company", "KH_CZZ = '小王'"), 12);
    // As many different keys as customers means that no two customers share one, the shop's own
    // included.
    QCOMPARE(home.value("select count(distinct company_key) from company").toInt(), home.count("company"));
    // Twelve customers now belong to this user. The first six in id order came with the first
    // import, so mid(6) leaves the keys of the second.
    const QStringList again = column(mine.arg("company_key")).mid(6);
    // A fresh key is a fixed part followed by the number drawn; the first number scripted was
    // 20001, and it goes to the first customer.
    QCOMPARE(again.first(), QString("2026121412300") + "20001");
    for (const QString &k : again)
        QVERIFY2(!k.startsWith("123456"), qPrintable(k));
}

void TestImportRun::ownFormatCopiesEverythingAsIs()
{
    TestHome home;
    QTemporaryDir dir;
    const QString old = dir.filePath("old.mdb");
    ImportFixture::makeOwnFormatSource(dir.path(), old);
    // What the shop holds already: stock, a balance with points, the counter.
    home.addProduct("炒饭", 12, { { "kcl", 5 } });
    home.addCustomer("老客", { { "company_key", "OLD" }, { "company_field1", 100 }, { "company_income", 7 } });
    // The counter, like the balance and the points above, is given values of its own, so that a
    // change made by the import would show when the rows are compared at the end.
    home.exec("update JSQ set LSH = 41, Today = '2026-12-14', isJiFen = '1'");
    // Whole rows are kept from before the import. Since they are read with "select *", a change in
    // any column of theirs would be noticed, not just in those named here.
    const QVariantList jsq = row("select * from JSQ");
    const QVariantList oldCustomer = row("select * from company where company_key = 'OLD'");
    const QVariantList oldDish = row("select * from product");
    // Rows with ids above these two marks came from the import; the shop's old customer and dish
    // lie at or below them.
    const qint64 lastCustomer = maxId("company");
    const qint64 lastDish = maxId("product");

    QList<ImportRun::Stage> stages;
    const auto done = importFrom(old, ownFormat(), &stages);
    QVERIFY2(done, qPrintable(done.error()));
    QVERIFY(done->ownFormat);
    QCOMPARE(done->customers, 3);
    QCOMPARE(done->products, 2);
    QCOMPARE(done->categories, 1);
    QCOMPARE(done->orders, 2);
    QCOMPARE(done->lines, 3);
    // Dishes and categories are copied as well, but they report no stage of their own: the list
    // goes from customers straight to orders and lines.
    QCOMPARE(stages,
        (QList<ImportRun::Stage> { ImportRun::Stage::Customers, ImportRun::Stage::Orders, ImportRun::Stage::Lines }));
    QStringList stageTexts;
    for (ImportRun::Stage s : stages)
        stageTexts.append(ImportRun::stageText(s));
    QCOMPARE(stageTexts, (QStringList { "正在导入客户资料", "正在导入订单", "正在导入订单明细" }));

    // Keys are kept; the customer without one gets the row-number form.
    QCOMPARE(column("select company_key from company where id > ? order by id", { lastCustomer }),
        (QStringList { "K-A", "1234562", "K-C" }));
    // The last column goes through coalesce so that a missing creation date appears as a text that
    // can be compared. The figures are expected as numbers, not as text.
    QCOMPARE(row("select company_name, company_address, company_fax, company_client_type, company_tel, "
                 "company_industry, company_mobil, company_clientsource, company_client_status, company_description, "
                 "company_income, company_zgrs, company_prestige, company_field1, KH_CZZ, "
                 "coalesce(company_createtime, '<null>') "
                 "from company where company_key = 'K-A'"),
        (QVariantList { "张三", "幸福路1号", "8号楼", "老客户", "0518-1234567", "小李", "13812345678", "电话", "正常",
            "爱吃辣", 10, 20, 300.5, 50.5, "system", "<null>" }));

    // Dishes: seven columns, no category.
    QCOMPARE(column("select Product_no || '|' || product || '|' || dw || '|' || price || '|' || InPrice || '|' || "
                    "description || '|' || kcl || '|' || coalesce(category, '<none>') from product where id > ? "
                    "order by id",
                 { lastDish }),
        (QStringList { "001|炒饭|份|12.0|6.5|招牌|30|<none>", "002|面条|碗|10.0|5.0||20|<none>" }));
    // The categories are expected to be exactly the one from the source, so the comparison fails
    // both when it is missing and when it was added twice.
    QCOMPARE(column("select client_type from client_type"), QStringList { "老客户" });

    // Orders and lines: every copied column as the source holds it.
    const QString cols = ImportFixture::orderColumns().join(',');
    // The shop holds no orders of its own here, so the orders keep their keys and can be looked up
    // by the same indexflag on both sides.
    for (const char *key : { "IF-1", "IF-2" })
        QCOMPARE(row(QStringLiteral("select %1 from sales where indexflag = ?").arg(cols), { key }),
            ImportFixture::rowOf(old, QStringLiteral("select %1 from sales where indexflag = ?").arg(cols), { key }));
    const QString lineCols = ImportFixture::lineColumns().join(',');
    // Lines are paired by position: i from 1 to 3 gives offsets 0 to 2 in id order. This works
    // because the target held no lines before the import; one of its own would shift the pairs.
    for (int i = 1; i <= 3; ++i)
        QCOMPARE(row(QStringLiteral("select %1 from SalesMX order by id limit 1 offset %2").arg(lineCols).arg(i - 1)),
            ImportFixture::rowOf(
                old, QStringLiteral("select %1 from SalesMX order by id limit 1 offset %2").arg(lineCols).arg(i - 1)));

    // Nothing is derived from the copied rows.
    QCOMPARE(row("select * from JSQ"), jsq);
    QCOMPARE(row("select * from company where company_key = 'OLD'"), oldCustomer);
    // The first value of the saved row is its id, so this reads back the same dish and compares it
    // whole, stock included.
    QCOMPARE(row("select * from product where id = ?", { oldDish.first() }), oldDish);
}

void TestImportRun::ownFormatWithoutOrders()
{
    TestHome home;
    QTemporaryDir dir;
    const QString old = dir.filePath("old.mdb");
    ImportFixture::makeOwnFormatSource(dir.path(), old);
    QList<ImportRun::Stage> stages;
    // Without the orders, the run still takes the customers and the dishes. It then reports a
    // single stage, as the check at the end shows.
    const auto done = importFrom(old, ownFormat(false), &stages);
    QVERIFY2(done, qPrintable(done.error()));
    QCOMPARE(done->customers, 3);
    QCOMPARE(done->products, 2);
    QCOMPARE(done->orders + done->lines, 0);
    QCOMPARE(home.count("sales"), 0);
    QCOMPARE(home.count("SalesMX"), 0);
    QCOMPARE(stages, QList<ImportRun::Stage> { ImportRun::Stage::Customers });
}

void TestImportRun::sameSourceTwiceKeepsEachCopyApart()
{
    TestHome home;
    QTemporaryDir dir;
    const QString old = dir.filePath("old.mdb");
    ImportFixture::makeOwnFormatSource(dir.path(), old);
    // The first import fills the shop with the very keys the second one will bring: K-A, 1234562
    // and K-C for the customers, IF-1 and IF-2 for the orders.
    QVERIFY(importFrom(old, ownFormat()));
    // Marks between the two copies. Rows with a higher id belong to the second one.
    const qint64 customersBefore = maxId("company");
    const qint64 ordersBefore = maxId("sales");
    const qint64 linesBefore = maxId("SalesMX");

    scriptKeys(home, 10, 30001);
    const auto second = importFrom(old, ownFormat());
    QVERIFY2(second, qPrintable(second.error()));
    QCOMPARE(second->orders, 2);
    QCOMPARE(second->lines, 3);
    // Every customer and every order must have a key of its own after both runs; a key used twice
    // would make the distinct count smaller than the row count.
    QCOMPARE(home.value("select count(distinct company_key) from company").toInt(), home.count("company"));
    QCOMPARE(home.value("select count(distinct indexflag) from sales").toInt(), home.count("sales"));

    // Each second-copy order lists under its own second-copy customer, with only its lines.
    const QMap<QString, int> expectedLines { { "张三", 2 }, { "王五", 1 } };
    QSqlQuery orders = Db::run(Db::main(), "select company_key, indexflag from sales where id > ?", { ordersBefore });
    // Counts the orders visited. Without the check after the loop, a second import that wrote no
    // orders would pass, because the loop body would never run.
    int seen = 0;
    while (orders.next()) {
        ++seen;
        const QString customerKey = orders.value(0).toString();
        const QString orderKey = orders.value(1).toString();
        QVERIFY(customerKey != "K-A" && customerKey != "K-C");
        QVERIFY(orderKey != "IF-1" && orderKey != "IF-2");
        // The order's key must lead to exactly one customer. The id check below then makes sure
        // that it is the one from the second copy.
        QCOMPARE(home.count("company", "company_key = ?", { customerKey }), 1);
        const QVariantList customer
            = row("select id, company_name from company where company_key = ?", { customerKey });
        QVERIFY(customer.at(0).toLongLong() > customersBefore);
        const QString name = customer.at(1).toString();
        // Two counts with the same expected number: this one takes in whatever lines carry the
        // order's key, the next only new lines that also name the right customer. Both hold
        // together only if no line of the first copy joined the order and none of its own names
        // somebody else.
        QCOMPARE(home.count("SalesMX", "indexflag = ?", { orderKey }), expectedLines.value(name));
        QCOMPARE(home.count(
                     "SalesMX", "indexflag = ? and id > ? and company_key = ?", { orderKey, linesBefore, customerKey }),
            expectedLines.value(name));
    }
    QCOMPARE(seen, 2);
    // The first copy still has exactly its own lines.
    QCOMPARE(home.count("SalesMX", "indexflag = 'IF-1'"), 2);
    QCOMPARE(home.count("SalesMX", "indexflag = 'IF-2'"), 1);
}

void TestImportRun::keysHeldByTheShopAreReplaced()
{
    TestHome home;
    QTemporaryDir dir;
    const QString old = dir.filePath("old.mdb");
    ImportFixture::makeOwnFormatSource(dir.path(), old);
    // The source also holds a dine-in order and a line whose order it lacks.
    ImportFixture::runOn(old,
        QStringList { "insert into sales(company_key, indexflag, orderno) values('堂吃', 'IF-T', 'T1')",
            "insert into SalesMX(indexflag, company_key, productname) values('IF-9', 'K-C', '孤行')" });
    // The shop holds a customer with key K-A, and orders IF-1 and IF-9 with a line each.
    home.addCustomer("店里的客户", { { "company_key", "K-A" } });
    home.insert("sales", { { "company_key", "K-A" }, { "indexflag", "IF-1" } });
    home.insert("SalesMX", { { "company_key", "K-A" }, { "indexflag", "IF-1" }, { "productname", "店里的菜" } });
    // An order IF-9 in the shop matches the key of the source's stray line. Copied unchanged, that
    // line would turn up in an order it has nothing to do with.
    home.insert("sales", { { "company_key", "K-A" }, { "indexflag", "IF-9" } });
    home.insert("SalesMX", { { "company_key", "K-A" }, { "indexflag", "IF-9" }, { "productname", "店里的菜" } });
    scriptKeys(home, 10, 40001);

    const auto done = importFrom(old, ownFormat());
    QVERIFY2(done, qPrintable(done.error()));
    // Looked up by name, because the key is what the import may change. His is the first customer
    // key to clash, so he gets the first scripted number, 40001.
    const QString zhang = home.value("select company_key from company where company_name = '张三'").toString();
    QCOMPARE(zhang, QString("2026121412300") + "40001");
    QCOMPARE(home.value("select company_key from company where company_name = '王五'").toString(), QString("K-C"));
    // The imported IF-1 became a new order of the new customer, with its two lines.
    const QString order = home.value("select indexflag from sales where orderno = '261201-00001'").toString();
    QVERIFY(order != "IF-1");
    QCOMPARE(home.value("select company_key from sales where indexflag = ?", { order }).toString(), zhang);
    // Both keys of a line have to follow: indexflag to the renamed order and company_key to the
    // renamed customer. A line left with an old key would be absent here or show K-A before the
    // dish.
    QCOMPARE(column("select company_key || ':' || productname from SalesMX where indexflag = ? order by id", { order }),
        (QStringList { zhang + ":炒饭", zhang + ":面条" }));
    // The shop's orders keep exactly their own lines; the stray line joined none of them.
    QCOMPARE(column("select productname from SalesMX where indexflag = 'IF-1'"), QStringList { "店里的菜" });
    QCOMPARE(column("select productname from SalesMX where indexflag = 'IF-9'"), QStringList { "店里的菜" });
    // The stray line is still imported, but under a key that matches no order, neither the shop's
    // nor an imported one.
    QCOMPARE(home.count("SalesMX", "productname = '孤行' and indexflag not in (select indexflag from sales)"), 1);
    // A dine-in order stays with the shop's dine-in customer.
    QCOMPARE(home.value("select company_key from sales where orderno = 'T1'").toString(), QString("堂吃"));
}

// An older file's customer table may repeat a key (letter case aside): the first row keeps
// it, each repeat gets a fresh one, also where the repeat, or a fresh key drawn, is one of
// the rows gathered in the same transaction and not written yet.
void TestImportRun::keysRepeatedInTheSourceGetFreshOnes()
{
    TestHome home;
    QTemporaryDir dir;
    const QString source = dir.filePath("repeats.tvd");
    // The source gets the schema of a real shop database. Its unique index on the key has to go
    // before repeated keys can be inserted, which is why the drop comes first in the list below.
    QVERIFY(HomeSetup::createDatabase(source, QStringLiteral(":/schema/main.sql"), nullptr));
    const QString customer = "insert into company(company_key, company_name, company_createtime, KH_CZZ) "
                             "values(?, ?, '2026-01-02', '老王')";
    QList<QPair<QString, QVariantList>> rows { { "drop index ux_company_key", {} }, { customer, { "K-1", "张一" } },
        { customer, { "k-1", "张二" } }, { customer, { "K-1", "张三" } }, { customer, { "K-2", "李四" } } };
    // Enough customers after them that the first ones are written before the last repeat.
    for (int i = 0; i < 40; ++i)
        rows.append({ customer, { QString("F-%1").arg(i), QString("客户%1").arg(i) } });
    rows.append({ customer, { "K-1", "王五" } });
    const QString order = "insert into sales(company_key, indexflag, orderno) values(?, ?, ?)";
    rows.append({ order, { "K-1", "IF-1", "A1" } });
    rows.append({ order, { "K-2", "IF-2", "A2" } });
    ImportFixture::runOn(source, rows);
    home.addCustomer("店里的客户", { { "company_key", "K-2" } });
    // The second draw gives the first one's key again: it is drawn anew.
    home.random->values.clear();
    // How the draws go: 张二 has k-1, the same as K-1 but for letter case, and gets 50001. 张三
    // repeats K-1, draws 50001 again and, as it was just given away, takes 50002. 李四 has K-2,
    // which the shop holds, and gets 50003. 王五 repeats K-1 long after and gets 50004.
    for (qint64 v : { 50001, 50001, 50002, 50003, 50004 })
        home.random->values.enqueue(v);

    const auto done = importFrom(source, ownFormat());
    QVERIFY2(done, qPrintable(done.error()));
    // Four customers at the start, the forty in between and the late repeat make 45: a repeated
    // key costs no customer its row.
    QCOMPARE(done->customers, 45);
    const QString fresh = "2026121412300";
    // Finds a customer's key by name. The names differ from each other in this test, so the query
    // has a single match.
    const auto keyOf = [&](const QString &name) {
        return home.value("select company_key from company where company_name = ?", { name }).toString();
    };
    QCOMPARE(keyOf("张一"), QString("K-1"));
    QCOMPARE(keyOf("张二"), fresh + "50001");
    QCOMPARE(keyOf("张三"), fresh + "50002");
    QCOMPARE(keyOf("李四"), fresh + "50003");
    QCOMPARE(keyOf("王五"), fresh + "50004");
    QCOMPARE(keyOf("客户39"), QString("F-39"));
    QCOMPARE(home.value("select count(distinct company_key) from company").toInt(), home.count("company"));
    // In the order of the source.
    QCOMPARE(column("select company_name from company where id > (select id from company where company_name = "
                    "'店里的客户') order by id limit 4"),
        (QStringList { "张一", "张二", "张三", "李四" }));
    // The repeated key's order stays with its first customer; the shop's key's order follows
    // the customer that came with it under its fresh key.
    QCOMPARE(home.value("select company_key from sales where orderno = 'A1'").toString(), QString("K-1"));
    QCOMPARE(home.value("select company_key from sales where orderno = 'A2'").toString(), fresh + "50003");
}

void TestImportRun::renumberedCustomersTakeTheirOrders_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QStringList>("orders"); // every order's text and its customer's name, in order
    // The Access sample brings no orders, so only those of the second import are expected. In the
    // other row both imports bring two, and the first pair must still belong to its own customers.
    QTest::newRow("the Access sample, then a foreign source with orders")
        << "access" << QStringList { "丙的订单|丙", "丁的订单|丁" };
    QTest::newRow("a foreign source with orders twice")
        << "foreign" << QStringList { "甲的订单|甲", "乙的订单|乙", "丙的订单|丙", "丁的订单|丁" };
}

void TestImportRun::renumberedCustomersTakeTheirOrders()
{
    // A foreign source's customers get the keys "123456" and their row number, and its
    // orders name them so. When a first import holds those keys already, the second
    // import's customers are renumbered, and their orders and lines must go with them,
    // not to the first import's customers.
    QFETCH(QString, first);
    QFETCH(QStringList, orders);
    if (first == "access")
        SKIP_WITHOUT_FIXTURE("access-dates-jet4.mdb");
    TestHome home;
    QTemporaryDir dir;
    // Writes a source whose customer table has no key column, while its orders refer to customers
    // by row number: the first name is 1234561, the second 1234562. Every order gets two lines.
    // The order keys contain the customer's name, so the orders of two such files do not clash and
    // only the customers do.
    const auto foreign = [&](const QString &file, const QStringList &names) {
        const QString path = dir.filePath(file);
        QList<QPair<QString, QVariantList>> sql { { "create table kh(name, tel)", {} },
            { "create table sales(company_key, indexflag, description, totlemoney)", {} },
            { "create table salesMX(company_key, indexflag, productname, num)", {} } };
        for (int i = 0; i < names.size(); ++i) {
            const QString key = QString("123456%1").arg(i + 1);
            const QString order = names.at(i) + "-单";
            sql.append({ "insert into kh values(?, ?)", { names.at(i), QString("0518-70%1").arg(i) } });
            sql.append({ "insert into sales values(?, ?, ?, 10)", { key, order, names.at(i) + "的订单" } });
            for (const char *dish : { "米饭", "青菜" })
                sql.append({ "insert into salesMX values(?, ?, ?, 1)", { key, order, QString::fromUtf8(dish) } });
        }
        ImportFixture::runOn(path, sql);
        return path;
    };
    const auto boxes = request("kh", { { "KHKH", "name" }, { "KHDH", "tel" } });
    const auto firstDone = first == "access"
        ? importFrom(fixturePath("access-dates-jet4.mdb"), request("DateTest", { { "KHKH", "ShortTextCol" } }))
        : importFrom(foreign("first.mdb", { "甲", "乙" }), boxes);
    QVERIFY2(firstDone, qPrintable(firstDone.error()));
    // The premise of the test: both keys the second source refers to are already taken. Without
    // this, nothing would be renumbered and the checks below would prove little.
    QCOMPARE(home.count("company", "company_key in ('1234561', '1234562')"), 2);

    scriptKeys(home, 10, 60001);
    const auto second = importFrom(foreign("second.mdb", { "丙", "丁" }), boxes);
    QVERIFY2(second, qPrintable(second.error()));
    QCOMPARE(second->orders, 2);
    // Both customers were renumbered, in source order: 丙 with the first scripted number and 丁 with
    // the second.
    QCOMPARE(column("select company_key from company where company_name in ('丙', '丁') order by id"),
        (QStringList { "2026121412300"
                       "60001",
            "2026121412300"
            "60002" }));
    // The left join keeps an order whose key leads to no customer and shows it as 没有客户, so a lost
    // link fails the comparison visibly instead of dropping the row.
    QCOMPARE(
        column("select s.description || '|' || coalesce(c.company_name, '没有客户') from sales s left join company "
               "c on c.company_key = s.company_key order by s.id"),
        orders);
    // Each line names its order's customer.
    QCOMPARE(home.count("SalesMX"), 2 * orders.size());
    QCOMPARE(home.count(
                 "SalesMX", "company_key = (select s.company_key from sales s where s.indexflag = SalesMX.indexflag)"),
        2 * orders.size());
}

void TestImportRun::foreignTableByLetterCase_data()
{
    QTest::addColumn<Boxes>("boxes");
    QTest::addColumn<QString>("figures"); // income|zgrs|prestige|field1 of the first customer

    // The source does have a company_field1 column holding 99.5, yet with no figure box filled in
    // the balance stays 0.0.
    QTest::newRow("no figure boxes: no balance") << Boxes { { "KHKH", "name" } } << "0|0|0.0|0.0";
    // The box kyjf puts the 8 from pts into the income column. Although no box names
    // company_field1, its 99.5 comes along once a figure box is used.
    QTest::newRow("available points bring the balance")
        << Boxes { { "KHKH", "name" }, { "kyjf", "pts" } } << "8|0|0.0|99.5";
    // Here the 8 goes to the prestige column instead, and the balance comes too. PTS finds the
    // column pts, as letter case is ignored.
    QTest::newRow("spending brings it too, whatever the box names")
        << Boxes { { "KHKH", "name" }, { "ljxf", "PTS" } } << "0|0|8.0|99.5";
}

void TestImportRun::foreignTableByLetterCase()
{
    QFETCH(Boxes, boxes);
    QFETCH(QString, figures);
    TestHome home;
    QTemporaryDir dir;
    const QString path = dir.filePath("foreign.mdb");
    // A column spelt Company_Client_Type does not make the source our own format.
    ImportFixture::runOn(path,
        QStringList { "create table kh(name, Company_Client_Type, company_key, company_field1, pts)",
            "insert into kh values('甲', 'A', 'KEY-1', 99.5, 8)", "insert into kh values('乙', 'B', 'KEY-2', 1, 2)",
            "create table product(Product_no, product, dw, price, InPrice, description, kcl)",
            "insert into product(product) values('炒饭')", "create table client_type(client_type)",
            "insert into client_type values('老客户')" });
    const auto done = importFrom(path, request("kh", boxes, false));
    QVERIFY2(done, qPrintable(done.error()));
    QVERIFY(!done->ownFormat);
    // The source has tables named product and client_type with a row in each, but dishes and
    // categories are copied only from a source recognised as our own format.
    QCOMPARE(done->products + done->categories, 0);
    QCOMPARE(home.count("product") + home.count("client_type"), 0);
    // The source's company_key column with KEY-1 and KEY-2 is not used either: the customers get
    // keys by row number, like those of any foreign table.
    QCOMPARE(column("select company_key from company where company_name in ('甲', '乙') order by id"),
        (QStringList { "1234561", "1234562" }));
    // Joining with || turns the figures into text as SQLite writes them. A real number keeps its
    // decimal point, hence 0.0 beside a plain 0 in the expected text.
    QCOMPARE(home.value("select company_income || '|' || company_zgrs || '|' || company_prestige || '|' || "
                        "company_field1 from company where company_name = '甲'")
                 .toString(),
        figures);
}

void TestImportRun::refusedBeforeAnythingIsWritten_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<Boxes>("boxes");
    QTest::addColumn<QString>("message"); // "" when the run goes ahead

    // Without a table and without the orders there is nothing to import.
    QTest::newRow("no table, no orders") << "" << Boxes { { "KHKH", "ShortTextCol" } }
                                         << "选择数据表：请先选择要导入的数据表，没有导入任何数据。";
    QTest::newRow("no such table") << "Kunden" << Boxes { { "KHKH", "ShortTextCol" } }
                                   << "选择数据表：源数据库中没有数据表“Kunden”，没有导入任何数据。";
    // The blanks around the name are expected to be gone from the message, so the name is trimmed
    // before it is looked up and reported.
    QTest::newRow("a box names no column") << "DateTest" << Boxes { { "KHKH", "ShortTextCol" }, { "KHDH", " Phone " } }
                                           << "电话：数据表“DateTest”中没有名为“Phone”的列，没有导入任何数据。";
    QTest::newRow("the last box too") << "DateTest" << Boxes { { "ljxf", "Spent" } }
                                      << "累计消费：数据表“DateTest”中没有名为“Spent”的列，没有导入任何数据。";
    QTest::newRow("names in any letter case")
        << "datetest" << Boxes { { "KHKH", "shorttextcol" }, { "KHDH", "IDCOL" } } << "";
}

void TestImportRun::refusedBeforeAnythingIsWritten()
{
    QFETCH(QString, table);
    QFETCH(Boxes, boxes);
    QFETCH(QString, message);
    SKIP_WITHOUT_FIXTURE("access-dates-jet4.mdb");
    TestHome home;
    const QMap<QString, int> before = counts(home);
    const auto source = ImportSource::open(fixturePath("access-dates-jet4.mdb"));
    QVERIFY(source);
    // Orders are asked for in every row but the one without a table; there, neither customers nor
    // orders are left to import.
    const auto r = request(table, boxes, !table.isEmpty());
    const auto refused = ImportRun::check(**source, r);
    QCOMPARE(refused ? refused->message : QString(), message);
    // run() is called even when check() has refused, to show that it refuses by itself, with the
    // same words, and does not depend on the caller having checked.
    const auto done = ImportRun::run(Db::main(), **source, r);
    if (message.isEmpty()) {
        QVERIFY2(done, qPrintable(done.error()));
        // The box KHDH names IDCOL, so the phone of the last customer written is the id of the
        // sample's sixth row.
        QCOMPARE(home.value("select company_tel from company order by id desc limit 1").toString(), QString("6"));
        return;
    }
    // The pointer may be followed here: the message is not empty, and the comparison above would
    // have ended the test if check() had returned nothing.
    QVERIFY(!refused->sourceUnreadable);
    QVERIFY(!done);
    QCOMPARE(done.error(), message);
    QCOMPARE(counts(home), before);
}

void TestImportRun::failureRollsEverythingBack()
{
    TestHome home;
    QTemporaryDir dir;
    const QString old = dir.filePath("old.mdb");
    ImportFixture::makeOwnFormatSource(dir.path(), old);
    const QMap<QString, int> before = counts(home);
    // The order lines come last: a refusal there must undo the customers, dishes and orders.
    home.exec("create trigger no_lines before insert on SalesMX begin select raise(abort, '磁盘已满'); end");
    const auto failed = importFrom(old, ownFormat());
    QVERIFY(!failed);
    // The error opens with the statement that nothing was imported and also carries the database's
    // own text, here the one raised by the trigger.
    QVERIFY2(failed.error().startsWith("导入失败，没有导入任何数据。"), qPrintable(failed.error()));
    QVERIFY2(failed.error().contains("磁盘已满"), qPrintable(failed.error()));
    QCOMPARE(counts(home), before);

    // Nothing of the failed run is in the way of the next one.
    home.exec("drop trigger no_lines");
    const auto done = importFrom(old, ownFormat());
    QVERIFY2(done, qPrintable(done.error()));
    // The keys also prove the rollback: had the failed run left its customers behind, K-A, 1234562
    // and K-C would be held and these three would have got fresh ones.
    QCOMPARE(column("select company_key from company where company_name in ('张三', '李四', '王五') order by id"),
        (QStringList { "K-A", "1234562", "K-C" }));
    QCOMPARE(home.count("SalesMX"), before["SalesMX"] + 3);
}

void TestImportRun::datesAndValuesThatDoNotFit()
{
    TestHome home;
    QTemporaryDir dir;
    const QString path = dir.filePath("dates.mdb");
    // The columns have no declared type, so SQLite keeps the values as the texts written here and
    // the import has to interpret them. SALES and salesmx are spelt unlike the target tables and
    // are found all the same.
    ImportFixture::runOn(path,
        QStringList {
            "create table kh(name, pts)",
            "insert into kh values('张三', '10'), ('李四', '十')",
            "create table SALES(indexflag, salesdate, Createtime, ckdate, totlemoney)",
            "insert into SALES values('S1', '2008-5-6 14:03:09', '2008/5/6', '2008.5.6', '36.5')",
            "insert into SALES values('S2', '下周二', '2008-13-01', '', 'abc')",
            "create table salesmx(indexflag, num, salesdate)",
            "insert into salesmx values('S1', '2', '2008/5/6 9:05')",
            "insert into salesmx values('S1', '2.5', 'x')",
        });
    const auto done = importFrom(path, request("kh", { { "KHKH", "name" }, { "kyjf", "pts" } }));
    QVERIFY2(done, qPrintable(done.error()));

    // Three ways of writing a date come out in one form. Createtime keeps the bare date, while
    // ckdate gets midnight added.
    QCOMPARE(column("select salesdate || '|' || Createtime || '|' || ckdate || '|' || totlemoney from sales "
                    "where indexflag = 'S1'"),
        QStringList { "2008-05-06 14:03:09|2008-05-06|2008-05-06 00:00:00|36.5" });
    // Unreadable values are left empty; an empty text is nothing to write.
    QCOMPARE(column("select coalesce(salesdate, '<none>') || coalesce(Createtime, '<none>') || "
                    "coalesce(ckdate, '<none>') || coalesce(totlemoney, '<none>') from sales where indexflag = 'S2'"),
        QStringList { "<none><none><none><none>" });
    // The text 2 fits the column num and becomes a number; 2.5 does not and is left out rather
    // than rounded. The line itself is still written.
    QCOMPARE(column("select coalesce(num, '<none>') || '|' || coalesce(salesdate, '<none>') from SalesMX order by id"),
        (QStringList { "2|2008-05-06 09:05:00", "<none>|<none>" }));
    // Points that are no number keep the column's default.
    QCOMPARE(column("select company_income from company where company_name in ('张三', '李四') order by id"),
        (QStringList { "10", "0" }));

    // Counted under the target's table names: one for the points 十; three for 下周二, 2008-13-01 and
    // abc; two for 2.5 and x. The empty ckdate of S2 is not counted, as there was nothing to read.
    QCOMPARE(done->leftOut, (QMap<QString, qint64> { { "company", 1 }, { "sales", 3 }, { "SalesMX", 2 } }));
    QCOMPARE(ImportRun::doneMessage(*done),
        QString("数据已成功导入!\n\n以下数值无法读取或不适合目标列，没有写入：\n客户资料：1 个\n订单：3 "
                "个\n订单明细：2 个"));
}

// Runs the same rule through both readers, first with an SQLite source and then with an Access
// file. In both, the customer is imported and only the one value is missing.
void TestImportRun::valueWithANulInsideIsNeverCut()
{
    // Our own format and an Access file: a text with a NUL inside is not stored cut at the
    // NUL; it is left out and counted.
    TestHome home;
    QTemporaryDir dir;
    const QString path = dir.filePath("nul.mdb");
    // The text with the NUL is bound as a value, since it cannot be written inside the SQL
    // statement itself.
    ImportFixture::runOn(path,
        QList<QPair<QString, QVariantList>> {
            { "create table kh(name, address)", {} },
            { "insert into kh values(?, ?)", { "张三", QString("人民路") + QChar(0) + "1号" } },
            { "insert into kh values(?, ?)", { "李四", "解放路2号" } },
        });
    const auto done = importFrom(path, request("kh", { { "KHKH", "name" }, { "KHDZ1", "address" } }));
    QVERIFY2(done, qPrintable(done.error()));
    QCOMPARE(done->customers, 2);
    QCOMPARE(column("select company_name || '|' || coalesce(company_address, '<none>') from company "
                    "where company_name in ('张三', '李四') order by id"),
        (QStringList { "张三|<none>", "李四|解放路2号" }));
    QCOMPARE(done->leftOut, (QMap<QString, qint64> { { "company", 1 } }));

    // The skip stands in the middle on purpose: the checks above need no fixture and have already
    // run when the Access sample is absent.
    SKIP_WITHOUT_FIXTURE("access-jet3-cp1252.mdb");
    const QString sample = ImportFixture::jet3WithNul(fixturePath("access-jet3-cp1252.mdb"), dir.path());
    // The two customers imported above hold 1234561 and 1234562, so the first rows of this source
    // need drawn keys. The queue is far longer than that takes.
    scriptKeys(home, 2000, 30001);
    const auto access = importFrom(sample, request("Table1", { { "KHKH", "name" }, { "KHDZ1", "data" } }));
    QVERIFY2(access, qPrintable(access.error()));
    QCOMPARE(access->leftOut, (QMap<QString, qint64> { { "company", 1 } }));
    // row9 is the row whose text holds the NUL. The customer is there, but without an address.
    QCOMPARE(column("select coalesce(company_address, '<none>') from company where company_name = 'row9'"),
        QStringList { "<none>" });
    // A neighbour without a NUL arrives whole: 243 is 0xF3, the letter ó in code page 1252.
    QCOMPARE(column("select company_address from company where company_name = 'row243'"), QStringList { "AAóAA" });
}

QTEST_MAIN(TestImportRun)
#include "tst_importrun.moc"
