// The customer rules over the database: keys, the duplicate-telephone test, the list
// queries, the new-customer save, the detail save and the picker's queries.
#include "FigureCases.h"
#include "TestHome.h"

#include "core/AppState.h"
#include "core/Database.h"
#include "core/DbErrorText.h"
#include "core/RecordKey.h"
#include "customers/CustomerDetail.h"
#include "customers/CustomerList.h"
#include "customers/CustomerPickerQuery.h"
#include "customers/CustomerTabs.h"
#include "customers/FindDuplicatePhone.h"
#include "customers/NewCustomerSave.h"

#include <QRegularExpression>
#include <QSqlRecord>
#include <QTest>

namespace
{
// Runs a query on the main connection and returns one column as text, in row order, so that order
// is compared too. The default is column 1 because the queries tested here select the id first and
// the name second.
QStringList names(const QString &sql, const QVariantList &values, int column = 1)
{
    QStringList out;
    QSqlQuery q = Db::run(Db::main(), sql, values);
    while (q.next())
        out.append(q.value(column).toString());
    return out;
}

// Sets only the name and the address; the other boxes keep the defaults of CustomerForm. The save
// refuses a blank address, so a form meant to be stored needs both arguments.
CustomerForm formWith(const QString &name, const QString &address)
{
    CustomerForm f;
    f.companyname = name;
    f.company_address = address;
    return f;
}

// Replaces the waiting draws instead of adding to them, so the first value given is the next one
// drawn. Call it just before the step whose key matters, as each key attempt uses up a value.
void setRandom(TestHome &home, const QList<qint64> &values)
{
    home.random->values.clear();
    for (qint64 v : values)
        home.random->values.enqueue(v);
}

// Uright=1 still opens the whole customer list, so a refusal under these rights comes from
// e_cust=0 and not from the record scope.
const QString kRightsNoEdit = QStringLiteral("per=0;Uright=1;e_cust=0;");
}

// Runs the customer rules against a real database built by TestHome and checks both the answer
// given to the caller and the rows left behind. Three things are shared through TestHome: the
// login that Operator::current() reads, the clock, and the queue of random draws. A test therefore
// sets these before it calls a rule. Forms go through NewCustomerSave or CustomerDetail into the
// company table, while the list and picker classes only build SQL, which the tests run themselves.
class TestCustomerRules : public QObject
{
    Q_OBJECT
private slots:
    void recordKeyDigits_data();
    void recordKeyDigits();
    void recordKeyFromSeamsAndClashRedrawn();
    void duplicatePhone_data();
    void duplicatePhone();
    void listQueryForms_data();
    void listQueryForms();
    void newCustomerSaveStoresRow();
    void newCustomerChecks();
    void detailLoadFindsRowEvenWithoutAddress();
    void detailSaveRefusals();
    void detailSaveWritesOnlyChangedFields();
    void figuresTakenAsEver_data();
    void figuresTakenAsEver();
    void readThatFailsGivesTheDatabaseMessage_data();
    void readThatFailsGivesTheDatabaseMessage();
    void pickerQueries_data();
    void pickerTextSearchAgreesWithAScan_data();
    void pickerTextSearchAgreesWithAScan();
    void pickerQueries();
    void pickerRefusesThinConditions();
};

void TestCustomerRules::recordKeyDigits_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<qint64>("random");
    QTest::addColumn<QString>("expected");
    // The parts are joined without padding: 2012, 3, 18, 9, 5, 7, then 12345, which gives
    // 201231895712345.
    QTest::newRow("example") << QDateTime(QDate(2012, 3, 18), QTime(9, 5, 7)) << qint64(12345) << "201231895712345";
    // Four digits of year, five parts of one digit and five random digits make 14.
    QTest::newRow("shortest, 14 digits") << QDateTime(QDate(2012, 1, 1), QTime(1, 1, 1)) << qint64(10000)
                                         << "20121111110000";
    // Four digits of year, five parts of two digits and five random digits make 19, the upper
    // bound checked below.
    QTest::newRow("longest, 19 digits") << QDateTime(QDate(2012, 12, 31), QTime(23, 59, 59)) << qint64(99999)
                                        << "2012123123595999999";
    // A zero hour, minute or second still gives one digit "0": 2026, 11, 1, then 0, 0, 0, then
    // 54321. Dropping the zeros would shorten the key by three digits.
    QTest::newRow("midnight has zero hour") << QDateTime(QDate(2026, 11, 1), QTime(0, 0, 0)) << qint64(54321)
                                            << "20261110"
                                               "00"
                                               "54321";
}

void TestCustomerRules::recordKeyDigits()
{
    QFETCH(QDateTime, moment);
    QFETCH(qint64, random);
    QFETCH(QString, expected);
    const QString key = NewRecordKeyAt(moment, random);
    QCOMPARE(key, expected);
    // These bounds hold only while the random part has five digits, as it does in the rows above.
    QVERIFY(key.size() >= 14 && key.size() <= 19);
    QVERIFY(QRegularExpression("^[0-9]+$").match(key).hasMatch());
}

void TestCustomerRules::recordKeyFromSeamsAndClashRedrawn()
{
    TestHome home;
    home.clock->moment = QDateTime(QDate(2012, 3, 18), QTime(9, 5, 7));
    setRandom(home, { 12345 });
    // NewRecordKey takes no arguments: the moment and the draw come from the clock and random
    // source that TestHome has put in place.
    QCOMPARE(NewRecordKey(), QString("201231895712345"));

    // A stored key is never handed out again: the clash is redrawn.
    home.addCustomer("老客户", { { "company_key", "201231895712345" } });
    // With the clock unmoved, only the last five digits can differ. 12345 meets the stored key and
    // is dropped, so 23456 is the answer.
    setRandom(home, { 12345, 23456 });
    QCOMPARE(NewUniqueRecordKey(home.db(), "company", "company_key"), QString("201231895723456"));

    // The new-customer save draws its key the same way.
    setRandom(home, { 12345, 12345, 77777 });
    const auto saved
        = NewCustomerSave(home.db(), *home.clock).save(Operator::current(), formWith("新客户", "幸福路1号"));
    QVERIFY2(saved.ok(), qPrintable(saved.error()));
    QCOMPARE(saved->key, QString("201231895777777"));

    // And the table itself refuses a second row with a stored key.
    QSqlQuery q(home.db());
    QVERIFY(q.prepare("insert into company(company_key, company_name) values(?, ?)"));
    q.addBindValue("201231895712345");
    q.addBindValue("重复");
    // The row is written by plain SQL, past the key-drawing code, so the refusal comes from the
    // table's own rule on company_key.
    QVERIFY(!q.exec());
}

void TestCustomerRules::duplicatePhone_data()
{
    QTest::addColumn<QStringList>("storedTel"); // one customer per entry, in id order
    QTest::addColumn<QStringList>("storedMobil");
    QTest::addColumn<QString>("tel");
    QTest::addColumn<QString>("mobil");
    QTest::addColumn<bool>("duplicate");
    // The match sits in the second row, so looking at the first customer alone would miss it.
    QTest::newRow("a later customer holds the telephone")
        << QStringList { "81234567", "123" } << QStringList { "", "" } << "123"
        << "" << true;
    QTest::newRow("a later customer holds the mobile")
        << QStringList { "555", "" } << QStringList { "13900000000", "13812345678" } << ""
        << "13812345678" << true;
    // The first customer has an empty telephone too. Without skipping empty boxes, "" would equal
    // "" and every form without a number would count as a duplicate.
    QTest::newRow("both boxes empty") << QStringList { "", "123" } << QStringList { "", "" } << ""
                                      << "" << false;
    QTest::newRow("boxes of blanks are empty") << QStringList { "" } << QStringList { "" } << "  "
                                               << " " << false;
    QTest::newRow("contained is not equal") << QStringList { "5123" } << QStringList { "1381" } << "123"
                                            << "138" << false;
    // Blanks are trimmed from the typed number only. " 123 " is looked up as "123" and finds it,
    // while the next case shows a stored " 123" left as it is and so not found.
    QTest::newRow("typed with blanks, stored plain") << QStringList { "123" } << QStringList { "" } << " 123 "
                                                     << "" << true;
    QTest::newRow("stored with blanks never matches") << QStringList { " 123" } << QStringList { "456 " } << "123"
                                                      << "456" << false;
    // Telephone numbers are compared exactly, unlike customer keys, where k-7 finds K-7.
    QTest::newRow("letter case counts") << QStringList { "ext12A" } << QStringList { "" } << "EXT12a"
                                        << "" << false;
    // Both numbers are in the table, but crosswise: the typed telephone is stored as a mobile and
    // the other way round. Neither counts.
    QTest::newRow("each box in its own column") << QStringList { "13812345678" } << QStringList { "6666" } << "6666"
                                                << "13812345678" << false;
}

void TestCustomerRules::duplicatePhone()
{
    QFETCH(QStringList, storedTel);
    QFETCH(QStringList, storedMobil);
    QFETCH(QString, tel);
    QFETCH(QString, mobil);
    QFETCH(bool, duplicate);
    TestHome home;
    // The telephone list sets the number of customers. value(i) gives an empty string where the
    // mobile list is shorter, while at(i) needs a valid index.
    for (int i = 0; i < storedTel.size(); ++i)
        home.addCustomer(QStringLiteral("客户%1").arg(i),
            { { "company_tel", storedTel.at(i) }, { "company_mobil", storedMobil.value(i) } });
    QCOMPARE(FindDuplicatePhone(home.db(), tel, mobil), duplicate);
}

void TestCustomerRules::listQueryForms_data()
{
    QTest::addColumn<QString>("rights");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("dineInPublic");
    QTest::addColumn<QStringList>("formA"); // names, newest first
    QTest::addColumn<QStringList>("formB");
    const QString nameless = QStringLiteral("<none>");
    // The nameless row belongs in both forms. In SQL, null <> 'x' is not true, so leaving out the
    // dine-in customer by a bare comparison of names would drop this row as well.
    QTest::newRow("all rows") << "per=1;Uright=1;"
                              << "system" << false << QStringList { "李四私有", "张三公开", nameless, "王五" }
                              << QStringList { "李四私有", "张三公开", nameless, "王五", "堂吃" };
    // Uright=2 gives 李四 his own rows and those with KH_GK 1. The dine-in customer is not public
    // here, so both forms list the same names.
    QTest::newRow("own and public") << "per=0;Uright=2;"
                                    << "李四" << false << QStringList { "李四私有", "张三公开" }
                                    << QStringList { "李四私有", "张三公开" };
    // Once public, the dine-in customer comes within the scope, yet only the form without the
    // exclusion shows it.
    QTest::newRow("own and public, dine-in public")
        << "per=0;Uright=2;"
        << "李四" << true << QStringList { "李四私有", "张三公开" } << QStringList { "李四私有", "张三公开", "堂吃" };
    // Uright=3 ignores KH_GK: the public row of 张三 and the public dine-in customer are both left
    // out.
    QTest::newRow("own only") << "per=0;Uright=3;"
                              << "李四" << true << QStringList { "李四私有" } << QStringList { "李四私有" };
}

void TestCustomerRules::listQueryForms()
{
    QFETCH(QString, rights);
    QFETCH(QString, user);
    QFETCH(bool, dineInPublic);
    QFETCH(QStringList, formA);
    QFETCH(QStringList, formB);
    TestHome home;
    if (dineInPublic)
        home.exec("update company set KH_GK='1' where company_key='堂吃'");
    // The order of these inserts gives the expected lists, which run from the newest row to the
    // oldest: 李四私有 is added last and comes first.
    home.addCustomer("王五", { { "KH_CZZ", "system" }, { "KH_GK", "0" } });
    // addCustomer takes a name, so the row is added with one and the name is set to null
    // afterwards through its id.
    const qint64 nameless = home.addCustomer("x", { { "KH_CZZ", "system" } });
    home.exec("update company set company_name=null where id=?", { nameless });
    home.addCustomer("张三公开", { { "KH_CZZ", "张三" }, { "KH_GK", "1" } });
    home.addCustomer("李四私有", { { "KH_CZZ", "李四" }, { "KH_GK", "0" } });
    home.loginAs(user, rights);

    // Reads the login anew on each call and runs the query that comes back. A refused list gives a
    // marker instead of an empty list, so a refusal can't pass for a list without rows.
    auto listed = [](CustomerListForm form) {
        const ListQuery q = CustomerList::query(Operator::current(), form);
        if (!q.allowed)
            return QStringList { "<no list>" };
        QStringList out;
        QSqlQuery rows = Db::run(Db::main(), q.sql(), q.values);
        while (rows.next())
            out.append(rows.value(1).isNull() ? QStringLiteral("<none>") : rows.value(1).toString());
        return out;
    };
    QCOMPARE(listed(CustomerListForm::WithoutDineIn), formA);
    QCOMPARE(listed(CustomerListForm::All), formB);

    // The 16 columns of the main window's customer grid, in order.
    const ListQuery q = CustomerList::query(Operator::current(), CustomerListForm::All);
    QSqlQuery rows = Db::run(Db::main(), q.sql(), q.values);
    // The record of an executed query carries its column names before any row is fetched, so the
    // check needs no call of next().
    const QSqlRecord rec = rows.record();
    QStringList columns;
    for (int i = 0; i < rec.count(); ++i)
        columns.append(rec.fieldName(i));
    // The order is part of the contract, since values are read by position; the function above
    // takes the name from column 1.
    QCOMPARE(columns,
        (QStringList { "id", "company_name", "company_client_type", "company_address", "company_fax", "company_tel",
            "company_mobil", "company_industry", "company_clientsource", "company_income", "company_zgrs",
            "company_prestige", "company_description", "company_createtime", "company_client_status", "KH_CZZ" }));

    // Without a record scope no list is formed.
    home.loginAs(user, "per=0;e_cust=1;");
    QVERIFY(!CustomerList::query(Operator::current(), CustomerListForm::WithoutDineIn).allowed);
    QVERIFY(!CustomerList::query(Operator::current(), CustomerListForm::All).allowed);
}

void TestCustomerRules::newCustomerSaveStoresRow()
{
    TestHome home;
    // The name given here must come back as the owner in KH_CZZ, and the rights must allow the
    // save.
    home.loginAs("小王", TestHome::allRights());
    CustomerForm f;
    f.companyname = "13812345678";
    // Text boxes are stored as typed, outer blanks included. Only figures are trimmed, as " 20 "
    // shows below.
    f.company_address = "  幸福路1号 ";
    f.company_fax = "地址二";
    f.tel = " 5551234 ";
    f.mobil = "13812345678";
    f.CustType = "VIP";
    f.Custhy = "小李";
    f.CustZt = "正常";
    f.custLy = "电话";
    f.descript = "不要辣\n多放葱";
    f.ZHYE = "100.5";
    // This box is the one named in the refusal. The other figures in the form are acceptable, so
    // the message can't come from them.
    f.income = "abc";
    f.ZGRS = " 20 ";
    f.XYD = ""; // empty: left out, the column keeps its default
    f.GK = true;
    // A figure that is no number is refused, naming its box, and nothing is stored.
    const auto refused = NewCustomerSave(home.db(), *home.clock).save(Operator::current(), f);
    QVERIFY(!refused);
    QCOMPARE(refused.error(), QString("可用积分必须是数字"));
    QCOMPARE(home.count("company"), 1); // the dine-in customer alone
    f.income = "１２"; // as an input method types it
    // The same form goes in again with only the income corrected, to show that the earlier refusal
    // leaves nothing in the way.
    const auto saved = NewCustomerSave(home.db(), *home.clock).save(Operator::current(), f);
    QVERIFY2(saved.ok(), qPrintable(saved.error()));
    QSqlQuery q = Db::run(home.db(), "select * from company where id=?", { saved->id });
    QVERIFY(q.next());
    auto col = [&](const char *name) { return q.value(QString::fromLatin1(name)); };
    QCOMPARE(col("company_key").toString(), saved->key);
    // The key follows from the moment TestHome starts with: 2026, 12, 14, then 12, 30, 0, then the
    // draw 12345.
    QCOMPARE(saved->key, QString("202612141230012345"));
    QCOMPARE(col("company_name").toString(), QString("13812345678"));
    QCOMPARE(col("company_address").toString(), QString("  幸福路1号 "));
    QCOMPARE(col("company_fax").toString(), QString("地址二"));
    QCOMPARE(col("company_tel").toString(), QString(" 5551234 "));
    QCOMPARE(col("company_mobil").toString(), QString("13812345678"));
    QCOMPARE(col("company_client_type").toString(), QString("VIP"));
    QCOMPARE(col("company_industry").toString(), QString("小李"));
    QCOMPARE(col("company_client_status").toString(), QString("正常"));
    QCOMPARE(col("company_clientsource").toString(), QString("电话"));
    QCOMPARE(col("company_description").toString(), QString("不要辣\n多放葱"));
    QCOMPARE(col("company_field1").toDouble(), 100.5);
    // The full-width １２ is read as the number 12, so the column holds a figure and not the typed
    // characters.
    QCOMPARE(col("company_income").toLongLong(), 12);
    QCOMPARE(col("company_zgrs").toLongLong(), 20);
    // XYD was empty and is left out of the insert, so this 0 is the column's default. An empty
    // text written there would have replaced it.
    QCOMPARE(col("company_prestige").toDouble(), 0.0);
    QCOMPARE(col("KH_GK").toString(), QString("1"));
    QCOMPARE(col("KH_CZZ").toString(), QString("小王"));
    QCOMPARE(col("company_createtime").toString(), QString("2026-12-14"));
    // A column the form gave no value for stays null and does not become an empty string.
    QVERIFY(col("company_area").isNull());

    // Not public: "0".
    setRandom(home, { 54321 });
    // formWith leaves GK unset, and an unset box has to be written as the text "0", not left null.
    const auto second = NewCustomerSave(home.db(), *home.clock).save(Operator::current(), formWith("乙", "地址"));
    QVERIFY(second.ok());
    QCOMPARE(home.value("select KH_GK from company where id=?", { second->id }).toString(), QString("0"));
    QVERIFY(second->key != saved->key);
}

void TestCustomerRules::newCustomerChecks()
{
    TestHome home;
    home.addCustomer("甲", { { "company_tel", "81234567" } });
    home.addCustomer("乙", { { "company_tel", "123" } });
    NewCustomerSave saver(home.db(), *home.clock);
    // The address holds three blanks, which count as none. The same form is passed to both check
    // and save, as save refuses it on its own without relying on an earlier check.
    CustomerForm f = formWith("丙", "   ");
    QCOMPARE(saver.check(f).value(), NewCustomerSave::Check::AddressMissing);
    QVERIFY(!saver.save(Operator::current(), f).ok());
    QCOMPARE(saver.save(Operator::current(), f).error(), QString("客户地址不能为空"));
    f.company_address = "路";
    // The address is filled in first, so the telephone is all that remains to object to. 123
    // belongs to 乙, the later of the two customers.
    f.tel = "123";
    QCOMPARE(saver.check(f).value(), NewCustomerSave::Check::DuplicatePhone);
    // "1234" begins with the stored "123" but is not equal to it, so the form passes.
    f.tel = "1234";
    QCOMPARE(saver.check(f).value(), NewCustomerSave::Check::Ok);
    // The dine-in customer, 甲 and 乙 make three: neither the checks nor the refused saves added a
    // row.
    QCOMPARE(home.count("company"), 3);
}

void TestCustomerRules::detailLoadFindsRowEvenWithoutAddress()
{
    TestHome home;
    // No address is given, so the row holds something that the save would refuse. Loading must
    // still find it, or such a customer could not be opened and corrected.
    const qint64 id = home.addCustomer("无地址",
        { { "company_key", "K9" }, { "company_field1", 12.5 }, { "company_income", 30 }, { "KH_GK", "1" },
            { "company_client_type", "VIP" } });
    CustomerDetail detail(home.db());
    const auto read = detail.load(id);
    QVERIFY2(read.ok(), qPrintable(read.error()));
    // Two layers are told apart: the Result says whether the read worked, and the optional inside
    // says whether a row has that id.
    const std::optional<StoredCustomer> &c = *read;
    QVERIFY(c.has_value());
    QCOMPARE(c->key, QString("K9"));
    QCOMPARE(c->form.companyname, QString("无地址"));
    QCOMPARE(c->form.company_address, QString());
    // Figures reach the form as text in their short form: 12.5 gives "12.5" and 30 gives "30". The
    // column not named when adding the row gives "0", not an empty box.
    QCOMPARE(c->form.ZHYE, QString("12.5"));
    QCOMPARE(c->form.income, QString("30"));
    QCOMPARE(c->form.ZGRS, QString("0"));
    QCOMPARE(c->form.CustType, QString("VIP"));
    QVERIFY(c->form.GK);
    // An unknown id is a successful read with nothing in it. The same goes for 0, which no
    // customer has.
    QVERIFY(!detail.load(id + 100)->has_value());
    QVERIFY(!detail.load(0)->has_value());
}

void TestCustomerRules::detailSaveRefusals()
{
    TestHome home;
    const qint64 id = home.addCustomer("甲", { { "company_address", "旧地址" } });
    CustomerDetail detail(home.db());
    const std::optional<StoredCustomer> loaded = detail.load(id).value();
    QVERIFY(loaded);
    // Save is given the form as first shown and the form as edited. The shown copy must stay
    // untouched, as the difference between the two decides what is written.
    const CustomerForm shown = loaded->form;
    CustomerForm edited = shown;
    edited.companyname = "乙";

    // The user name system brings no exemption: the rights text alone decides. The refusal is
    // tried first, while the edited form is otherwise fit to be saved.
    home.loginAs("system", kRightsNoEdit);
    auto r = detail.save(Operator::current(), id, shown, edited);
    QCOMPARE(r.outcome, CustomerDetail::Outcome::NoRight);
    QCOMPARE(r.prompt().text, QString("您无权修改客户资料"));
    QCOMPARE(r.prompt().title, QString("保存客户资料"));
    QCOMPARE(r.prompt().icon, PromptIcon::Critical);
    // The name is read from the table, because the outcome alone would not show that nothing was
    // written.
    QCOMPARE(home.value("select company_name from company where id=?", { id }).toString(), QString("甲"));

    home.loginAs("system", TestHome::allRights());
    edited.company_address = "  ";
    r = detail.save(Operator::current(), id, shown, edited);
    QCOMPARE(r.outcome, CustomerDetail::Outcome::AddressMissing);
    QCOMPARE(r.prompt().text, QString("客户地址不能为空"));
    QCOMPARE(r.prompt().icon, PromptIcon::None);
    QCOMPARE(home.value("select company_name from company where id=?", { id }).toString(), QString("甲"));

    // Deleted while the window was open: not reported as saved.
    edited.company_address = "新地址";
    // An update of an id that is gone changes no rows and is no SQL error, so a save that looked
    // only for errors would report success.
    home.exec("delete from company where id=?", { id });
    r = detail.save(Operator::current(), id, shown, edited);
    QCOMPARE(r.outcome, CustomerDetail::Outcome::Missing);
    // The save must not bring the deleted customer back by inserting the row again.
    QCOMPARE(home.count("company", "id=?", { id }), 0);
}

void TestCustomerRules::detailSaveWritesOnlyChangedFields()
{
    TestHome home;
    const qint64 id = home.addCustomer("甲",
        { { "company_address", "旧地址" }, { "company_field1", 100.0 }, { "company_income", 50 },
            { "company_zgrs", 60 }, { "company_prestige", 70.0 }, { "company_client_type", "已删分类" },
            { "KH_CZZ", "老王" }, { "company_createtime", "2020-01-02" }, { "company_key", "K1" } });
    CustomerDetail detail(home.db());
    const std::optional<StoredCustomer> loaded = detail.load(id).value();
    QVERIFY(loaded);
    CustomerForm shown = loaded->form;
    // Shown and edited now both have an empty category, so it counts as unchanged and the stored
    // 已删分类 survives. Comparing with the table instead would wipe it out.
    shown.CustType.clear(); // the window shows no choice for a category no longer listed
    // An order and a redemption change the figures while the window is open.
    home.exec("update company set company_field1=60, company_income=45, company_zgrs=65, company_prestige=110 "
              "where id=?",
        { id });
    CustomerForm edited = shown;
    edited.companyname = "甲二";
    edited.descript = "新备注";
    edited.GK = true;
    edited.XYD = "不是数"; // changed, but no number: refused, naming the box, and nothing stored
    // The new name, remark and public mark are valid, yet one bad figure stops the whole save: the
    // name is still 甲 afterwards.
    const auto notNumber = detail.save(Operator::current(), id, shown, edited);
    QCOMPARE(notNumber.outcome, CustomerDetail::Outcome::FigureRefused);
    QCOMPARE(notNumber.prompt().text, QString("累计消费必须是数字"));
    QCOMPARE(home.value("select company_name from company where id=?", { id }).toString(), QString("甲"));
    // Going back to the shown text makes the figure unchanged, so it is not written and the later
    // 110 stays in place.
    edited.XYD = shown.XYD;
    const auto r = detail.save(Operator::current(), id, shown, edited);
    QCOMPARE(r.outcome, CustomerDetail::Outcome::Saved);
    QCOMPARE(r.prompt().text, QString("客户资料修改成功！"));
    QCOMPARE(r.prompt().title, QString());
    QSqlQuery q = Db::run(home.db(), "select * from company where id=?", { id });
    QVERIFY(q.next());
    QCOMPARE(q.value("company_name").toString(), QString("甲二"));
    QCOMPARE(q.value("company_description").toString(), QString("新备注"));
    QCOMPARE(q.value("KH_GK").toString(), QString("1"));
    // These four values are the ones set while the window was open, not those loaded into it.
    QCOMPARE(q.value("company_field1").toDouble(), 60.0);
    QCOMPARE(q.value("company_income").toLongLong(), 45);
    QCOMPARE(q.value("company_zgrs").toLongLong(), 65);
    QCOMPARE(q.value("company_prestige").toDouble(), 110.0);
    QCOMPARE(q.value("company_client_type").toString(), QString("已删分类"));
    QCOMPARE(q.value("company_key").toString(), QString("K1"));
    // A save keeps the owner and the creation date; they are stamped when a customer is added and
    // not again on a change.
    QCOMPARE(q.value("KH_CZZ").toString(), QString("老王"));
    QCOMPARE(q.value("company_createtime").toString(), QString("2020-01-02"));

    // A figure the operator did change is stored.
    const std::optional<StoredCustomer> reloaded = detail.load(id).value();
    QVERIFY(reloaded);
    CustomerForm again = reloaded->form;
    CustomerForm changed = again;
    changed.ZHYE = "88.8";
    QCOMPARE(detail.save(Operator::current(), id, again, changed).outcome, CustomerDetail::Outcome::Saved);
    QCOMPARE(home.value("select company_field1 from company where id=?", { id }).toDouble(), 88.8);
}

void TestCustomerRules::figuresTakenAsEver_data()
{
    // The columns control, typed, stored and refusal come from the shared table of FigureCases, so
    // they must keep the names fetched in the test below.
    FigureCases::addTable();
}

void TestCustomerRules::figuresTakenAsEver()
{
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, refusal);
    const QString column = FigureCases::columnOf(control);
    // SQLite's quote() gives the value as an SQL literal, so the number 12, the text '12' and NULL
    // read differently where a plain toString might hide it. A column name can't be bound as a
    // value, hence the arg().
    const QString quoted = QString("select quote(%1) from company where id=?").arg(column);
    auto setFigure = [&control](CustomerForm &f, const QString &text) {
        // The reference lets one assignment reach the chosen box. A control name other than the
        // first three falls through to XYD.
        QString &box = control == "ZHYE" ? f.ZHYE : control == "income" ? f.income : control == "ZGRS" ? f.ZGRS : f.XYD;
        box = text;
    };
    TestHome home;
    home.loginAs("system", TestHome::allRights());

    // A new customer.
    CustomerForm f = formWith("甲", "幸福路1号");
    setFigure(f, typed);
    const auto saved = NewCustomerSave(home.db(), *home.clock).save(Operator::current(), f);
    // An empty refusal marks a figure that is accepted. Only then is stored compared; otherwise
    // the message and the unchanged table are what count.
    if (refusal.isEmpty()) {
        QVERIFY2(saved.ok(), qPrintable(saved.error()));
        QCOMPARE(home.value(quoted, { saved->id }).toString(), stored);
    } else {
        QVERIFY(!saved);
        QCOMPARE(saved.error(), refusal);
        QCOMPARE(home.count("company"), 1); // the dine-in customer alone
    }

    // The figure changed in the detail window of a stored customer (whose figures are 0).
    const qint64 id = home.addCustomer("乙", { { "company_address", "东风路2号" } });
    CustomerDetail detail(home.db());
    const std::optional<StoredCustomer> loaded = detail.load(id).value();
    QVERIFY(loaded);
    // Taken before the save, so that a refused figure can be shown to have left the column exactly
    // as it was.
    const QString before = home.value(quoted, { id }).toString();
    CustomerForm edited = loaded->form;
    setFigure(edited, typed);
    const auto r = detail.save(Operator::current(), id, loaded->form, edited);
    if (refusal.isEmpty()) {
        QCOMPARE(r.outcome, CustomerDetail::Outcome::Saved);
        QCOMPARE(home.value(quoted, { id }).toString(), stored);
    } else {
        QCOMPARE(r.outcome, CustomerDetail::Outcome::FigureRefused);
        // Both ways of saving must give the same sentence for the same figure, so one refusal text
        // serves for the new customer and the stored one.
        QCOMPARE(r.prompt().text, refusal);
        QCOMPARE(home.value(quoted, { id }).toString(), before);
    }
}

void TestCustomerRules::readThatFailsGivesTheDatabaseMessage_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("table"); // the table that cannot be read
    QTest::newRow("new-customer check") << "check"
                                        << "company";
    QTest::newRow("detail load") << "load"
                                 << "company";
    QTest::newRow("spending of the orders") << "orders"
                                            << "sales";
    QTest::newRow("spending of the order lines") << "lines"
                                                 << "SalesMX";
}

void TestCustomerRules::readThatFailsGivesTheDatabaseMessage()
{
    QFETCH(QString, rule);
    QFETCH(QString, table);
    TestHome home;
    const qint64 id
        = home.addCustomer("甲", { { "company_key", "K1" }, { "company_tel", "123" }, { "company_address", "路" } });
    home.insert("sales", { { "company_key", "K1" }, { "totlemoney", 10 } });
    home.insert("SalesMX", { { "company_key", "K1" }, { "unitprice", 10 } });
    // The rename comes after the rows are in, so each rule fails on reading and not for lack of
    // data. The count taken next is compared at the end to show that the failed read changed
    // nothing.
    home.exec(QString("alter table %1 rename to gone").arg(table));
    const int rows = home.count("gone");

    QString error;
    if (rule == "check") {
        // The address is filled in and a telephone is given, so the check gets past the address
        // and has a number to look up.
        CustomerForm f = formWith("乙", "路");
        f.tel = "123";
        const Result<NewCustomerSave::Check> r = NewCustomerSave(home.db(), *home.clock).check(f);
        QVERIFY(!r.ok());
        error = r.error();
    } else if (rule == "load") {
        // The failure must show in the Result. An empty optional would say that the customer does
        // not exist, which nobody could know here.
        const Result<std::optional<StoredCustomer>> r = CustomerDetail(home.db()).load(id);
        QVERIFY(!r.ok());
        error = r.error();
    } else {
        // The tab chosen decides which table is read: Orders goes to sales and OrderLines to
        // SalesMX, so each case breaks only the table its own tab needs.
        const Result<QString> r = CustomerTabs::spendingTooltipFor(
            home.db(), rule == "orders" ? CustomerTabs::Orders : CustomerTabs::OrderLines, "K1");
        QVERIFY2(!r.ok(), qPrintable(r.ok() ? r.value() : QString()));
        error = r.error();
    }
    // The operator's sentence, then the driver's words.
    QVERIFY2(error.startsWith(DbErrorText::sentence(DbErrorText::Kind::Other)), qPrintable(error));
    // The table's name is part of the check, so an error from some other table would not pass.
    QVERIFY2(error.contains("no such table: " + table), qPrintable(error));
    QCOMPARE(home.count("gone"), rows);
}

void TestCustomerRules::pickerQueries_data()
{
    QTest::addColumn<QString>("rights");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("expected"); // names, newest first
    // An empty field makes the test call all() instead of search(), so this row has no condition
    // but the scope.
    QTest::newRow("load lists all, dine-in too")
        << "Uright=1;"
        << ""
        << "" << QStringList { "反例", "百分", "下划", "丁", "丙", "乙", "甲", "堂吃" };
    // The text may stand anywhere in the number: 8812 ends with 12, and 5120 has it in the middle.
    QTest::newRow("telephone contains 12") << "Uright=1;"
                                           << "电话"
                                           << "12" << QStringList { "乙", "甲" };
    // Blanks round the field name and round the key are both dropped, so " 电话 " is still
    // recognised and "  5120 " finds 5120.
    QTest::newRow("key trimmed") << "Uright=1;"
                                 << " 电话 "
                                 << "  5120 " << QStringList { "乙" };
    // 反例 has the address 1000, which a % taken as a wildcard would match as well.
    QTest::newRow("percent matched literally") << "Uright=1;"
                                               << "送餐地址"
                                               << "100%" << QStringList { "百分" };
    // 反例 holds axb in the same column, which an underscore standing for any one character would
    // match. 下划 has axb only in its first address.
    QTest::newRow("underscore matched literally") << "Uright=1;"
                                                  << "送餐地址2"
                                                  << "a_b" << QStringList { "下划" };
    QTest::newRow("mobile") << "Uright=1;"
                            << "手机"
                            << "139" << QStringList { "丙" };
    // 小李 is also contained in 小李子, so 丁 is found along with 甲.
    QTest::newRow("delivery person") << "Uright=1;"
                                     << "配送员"
                                     << "小李" << QStringList { "丁", "甲" };
    QTest::newRow("name") << "Uright=1;"
                          << "客户名称"
                          << "丙" << QStringList { "丙" };
    QTest::newRow("operator within own scope") << "Uright=3;"
                                               << "操作者"
                                               << "李" << QStringList { "丁", "丙" };
    // 甲 belongs to 张三 but is public. 乙 has the same owner and no KH_GK given, and stays out.
    QTest::newRow("own and public") << "Uright=2;"
                                    << ""
                                    << "" << QStringList { "丁", "丙", "甲" };
}

void TestCustomerRules::pickerQueries()
{
    QFETCH(QString, rights);
    QFETCH(QString, field);
    QFETCH(QString, key);
    QFETCH(QStringList, expected);
    TestHome home;
    // The customers are added in the reverse of the order expected, since the queries list the
    // newest first. 堂吃 was there before them and so comes last.
    home.addCustomer(
        "甲", { { "company_tel", "8812" }, { "company_industry", "小李" }, { "KH_CZZ", "张三" }, { "KH_GK", "1" } });
    home.addCustomer("乙", { { "company_tel", "5120" }, { "KH_CZZ", "张三" } });
    home.addCustomer("丙", { { "company_mobil", "13900001111" }, { "KH_CZZ", "李四" } });
    home.addCustomer("丁", { { "company_industry", "小李子" }, { "KH_CZZ", "李四" } });
    home.addCustomer("下划", { { "company_fax", "a_b" }, { "company_address", "axb" }, { "KH_CZZ", "张三" } });
    home.addCustomer("百分", { { "company_address", "100%" }, { "company_fax", "1000" }, { "KH_CZZ", "张三" } });
    home.addCustomer("反例", { { "company_address", "1000" }, { "company_fax", "axb" }, { "KH_CZZ", "张三" } });
    home.loginAs("李四", "per=0;" + rights);
    const Operator op = Operator::current();
    const PickerQuery q
        = field.isEmpty() ? CustomerPickerQuery::all(op) : CustomerPickerQuery::search(home.db(), op, field, key);
    // The state is checked first, as the SQL is meant to be run only when the query is ready.
    QCOMPARE(q.state, PickerQuery::State::Ready);
    QCOMPARE(names(q.list.sql(), q.list.values), expected);
}

void TestCustomerRules::pickerTextSearchAgreesWithAScan_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("key");
    QTest::newRow("name, three characters") << "客户名称"
                                            << "company_name"
                                            << "王小明";
    // The key is the end of 老王小明子, so a match that had to start at the beginning of the name would
    // miss it.
    QTest::newRow("name, inside a longer name") << "客户名称"
                                                << "company_name"
                                                << "小明子";
    QTest::newRow("name, longer than any") << "客户名称"
                                           << "company_name"
                                           << "老王小明子的朋友们";
    // The key finds "ABC Road". The row once called xabcx has been renamed by then and must not
    // turn up through its old name.
    QTest::newRow("name, latin in another case") << "客户名称"
                                                 << "company_name"
                                                 << "abc";
    // A double quote delimits phrases in SQLite's full-text syntax and a single quote delimits SQL
    // strings, so this key would break a query that pasted it in unescaped.
    QTest::newRow("name, a quote and a mark") << "客户名称"
                                              << "company_name"
                                              << "O\"Neil's";
    // Two characters are too few for the index, and the search must still give every match; the
    // test asks for a match clause only from three characters on.
    QTest::newRow("name, two characters (no index)") << "客户名称"
                                                     << "company_name"
                                                     << "小明";
    // The one row with this address is deleted before the search, so both lists are without it.
    // The address 1000 would appear if % were a wildcard.
    QTest::newRow("address, percent literally") << "送餐地址"
                                                << "company_address"
                                                << "100%";
    QTest::newRow("address, underscore literally") << "送餐地址"
                                                   << "company_address"
                                                   << "a_b";
    // "路 1" is found in "东风路 10 号" and in "路 1 号" but not in "东风路1号", so the blank has to count as
    // a character.
    QTest::newRow("address, with a space") << "送餐地址"
                                           << "company_address"
                                           << "路 1";
    QTest::newRow("second address") << "送餐地址2"
                                    << "company_fax"
                                    << "东风路";
    QTest::newRow("telephone") << "电话"
                               << "company_tel"
                               << "5120";
    QTest::newRow("nothing matches") << "客户名称"
                                     << "company_name"
                                     << "无此人";
}

// The index narrows the rows only: a search gives what reading every row would.
void TestCustomerRules::pickerTextSearchAgreesWithAScan()
{
    QFETCH(QString, field);
    QFETCH(QString, column);
    QFETCH(QString, key);
    TestHome home;
    // 王小明 appears twice, so equal names must both be listed, each as a row of its own.
    const QList<QPair<QString, QString>> rows { { "王小明", "东风路1号" }, { "老王小明子", "东风路 10 号" },
        { "王小", "100%" }, { "ABC Road", "a_b" }, { "xabcx", "axb" }, { "O\"Neil's", "1000" }, { "小明", "路 1 号" },
        { "王小明", "东风路" } };
    for (const auto &[name, address] : rows)
        home.addCustomer(
            name, { { "company_address", address }, { "company_fax", address }, { "company_tel", "0518-" + address } });
    // Then changed and removed rows: the index follows the table.
    home.exec("update company set company_name = '王小明明' where company_name = 'xabcx'");
    home.exec("delete from company where company_name = '王小' ");
    const PickerQuery q = CustomerPickerQuery::search(home.db(), Operator::current(), field, key);
    QCOMPARE(q.state, PickerQuery::State::Ready);
    // The scan tests each row with LIKE and names the backslash as escape character, which has to
    // agree with the pattern from likeContains. It has no scope condition, so the lists agree only
    // because the login TestHome starts with sees all rows.
    const QStringList scanned
        = names("select id, company_name from company where " + column + " like ? escape '\\' order by id desc",
            { Db::likeContains(key) });
    QCOMPARE(names(q.list.sql(), q.list.values), scanned);
    // Equal results can't show whether the index was used, so the SQL itself is looked at. toUcs4
    // counts whole characters, where size() of a QString would count one outside the basic plane
    // as two.
    if (key.toUcs4().size() >= 3)
        QVERIFY(q.list.sql().contains(" match ?"));
}

void TestCustomerRules::pickerRefusesThinConditions()
{
    TestHome home;
    using S = PickerQuery::State;
    QCOMPARE(CustomerPickerQuery::search(home.db(), Operator::current(), "", "12").state, S::NotEnough);
    QCOMPARE(CustomerPickerQuery::search(home.db(), Operator::current(), "电话", "").state, S::NotEnough);
    // A key of blanks is trimmed to nothing. Let through, it would match every customer, as an
    // empty text is contained in any value.
    QCOMPARE(CustomerPickerQuery::search(home.db(), Operator::current(), "电话", "   ").state, S::NotEnough);
    QCOMPARE(CustomerPickerQuery::search(home.db(), Operator::current(), "  ", "12").state, S::NotEnough);
    // The field must be one of the known names in full: 地址 is only a part of 送餐地址 and gets an
    // answer of its own, apart from too few conditions.
    QCOMPARE(CustomerPickerQuery::search(home.db(), Operator::current(), "地址", "12").state, S::UnknownField);
    QCOMPARE(CustomerPickerQuery::notEnoughText(), QString("查询条件不足！"));
    home.loginAs("李四", "per=0;e_cust=1;");
    QCOMPARE(CustomerPickerQuery::all(Operator::current()).state, S::NoScope);
    // The field and key are both good here, so the missing scope is the only ground for refusal.
    QCOMPARE(CustomerPickerQuery::search(home.db(), Operator::current(), "电话", "12").state, S::NoScope);
}

QTEST_MAIN(TestCustomerRules)
#include "tst_customerrules.moc"
