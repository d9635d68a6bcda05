// A read that stops part way (a damaged page, a share that went away) fails the rule that
// reads: the rows before the failure, or none, are never taken for the whole list. The
// failure is made on purpose: a temporary view of the same name hides the table and raises
// "integer overflow" when the scan reaches one row, after the rows before it were read.
// Once the view is gone, the same rule reads the whole again.
#include "TestHome.h"

#include "callerid/CallLog.h"
#include "core/Database.h"
#include "core/ListGridModel.h"
#include "core/ListRowDelete.h"
#include "core/RecordLists.h"
#include "core/Result.h"
#include "core/SharedHelpers.h"
#include "customers/CustomerRecords.h"
#include "customers/CustomerTabs.h"
#include "followups/ServiceRecords.h"
#include "mainwindow/RecordDelete.h"
#include "orders/DishQuery.h"
#include "orders/OrderRecords.h"
#include "orders/PeriodDiscount.h"
#include "orders/SmsQueue.h"
#include "orders/TicketComposer.h"
#include "sms/SmsRecipients.h"

#include <QSignalSpy>
#include <QSqlError>
#include <QSqlRecord>
#include <QTest>
#include <functional>
#include <memory>
#include <type_traits>

namespace
{
const QDate kDay(2026, 12, 14);

// From here on `table` reads as before up to the row `id`, which fails. The view keeps the
// table's rowid, by which some lists are read in stored order.
void failAtRow(const TestHome &home, const QString &table, qint64 id)
{
    home.exec(QStringLiteral("create temp view %1 as select main.%1.rowid as rowid, * from main.%1 "
                             "where case when id = %2 then abs(-9223372036854775808) else 1 end")
                  .arg(table)
                  .arg(id));
}

// What a rule gave: the DbError it threw or the failure it returned, else its result as text.
struct Outcome {
    QString thrown;
    QString result;
};
template <class Read> Outcome outcomeOf(Read read)
{
    try {
        auto r = read();
        if constexpr (std::is_same_v<decltype(r), Result<QString>>) {
            if (!r)
                return { r.error(), {} };
            return { {}, *r };
        } else {
            return { {}, r };
        }
    } catch (const DbError &e) {
        return { e.detail(), {} };
    }
}

// A row a rule found (its text), none ("none"), or its failure.
template <class T>
Outcome foundOutcome(const Result<std::optional<T>> &read, const std::function<QString(const T &)> &text)
{
    if (!read)
        return { read.error(), {} };
    return { {}, *read ? text(**read) : QStringLiteral("none") };
}

// A list a rule gave, or its failure.
template <class T> Outcome listOutcome(const Result<T> &read)
{
    if (!read)
        return { read.error(), {} };
    return { {}, QStringList(*read).join(QLatin1Char(',')) };
}
}

class TestPartialReads : public QObject
{
    Q_OBJECT
private slots:
    void readStoppedPartWayFailsTheRule_data();
    void readStoppedPartWayFailsTheRule();
};

void TestPartialReads::readStoppedPartWayFailsTheRule_data()
{
    QTest::addColumn<QString>("rule");
    // "" when the rule fails; otherwise what it gives for a read it could not finish.
    QTest::addColumn<QString>("unread");
    QTest::newRow("calls of a day") << "dayCalls"
                                    << "";
    QTest::newRow("lines of an order") << "linesOf"
                                       << "";
    QTest::newRow("spending of a customer") << "spending"
                                            << "";
    QTest::newRow("discount of the hour") << "discount"
                                          << ""; // not the 90 of a period read before, nor "100"
    QTest::newRow("lookup list") << "lookup"
                                 << "";
    QTest::newRow("record to delete") << "delete"
                                      << "";
    QTest::newRow("mobile numbers of the customers") << "mobiles"
                                                     << "";
    QTest::newRow("number of the delivery person") << "courier"
                                                   << "";
    QTest::newRow("dishes a customer ordered") << "orderedBy"
                                               << "";
    QTest::newRow("dish names of a service") << "serviceDishes"
                                             << "";
    // Not "the record is gone" (every list editor's delete), "no such customer" (a
    // record window's customer), nor a ticket without its customer.
    QTest::newRow("list row to delete") << "listRow"
                                        << "";
    QTest::newRow("customer of a record") << "customerId"
                                          << "";
    QTest::newRow("customer of a ticket") << "ticketCustomer"
                                          << "";
    QTest::newRow("count of a long list, beside the window") << "listCount"
                                                             << "";
}

void TestPartialReads::readStoppedPartWayFailsTheRule()
{
    QFETCH(QString, rule);
    QFETCH(QString, unread);
    TestHome home;
    Outcome whole, partial;
    std::function<Outcome()> again; // the same read once the failure is gone
    std::function<void()> mend; // the failure gone, when not by dropping its temporary view
    std::unique_ptr<ListGridModel> list;
    std::unique_ptr<QSignalSpy> listFailures;
    const Operator op { "system", TestHome::allRights() };
    if (rule == "dayCalls") {
        for (int i = 1; i <= 6; ++i)
            home.addCall(QDateTime(kDay, QTime(10, i)), QString::number(i));
        const auto read = [&] {
            const Result<QList<DayCall>> calls = CallLog::dayCalls(home.db(), Operator { "system", {} }, kDay);
            return calls ? Outcome { {}, QString::number(calls->size()) } : Outcome { calls.error(), {} };
        };
        whole = read();
        failAtRow(home, "Tv_Cidlist", 2); // newest first: 6 to 3 come before it
        partial = read();
    } else if (rule == "linesOf") {
        for (int i = 1; i <= 6; ++i)
            home.insert("SalesMX", { { "productname", QString("dish %1").arg(i) }, { "indexflag", "o1" } });
        const auto read = [&] { return QString::number(OrderRecords::linesOf(home.db(), "o1").size()); };
        whole = outcomeOf(read);
        failAtRow(home, "SalesMX", 5);
        partial = outcomeOf(read);
    } else if (rule == "spending") {
        for (int i = 1; i <= 6; ++i)
            home.insert("sales", { { "company_key", "k1" }, { "totlemoney", 10 * i } });
        const auto read = [&] { return CustomerTabs::spendingTooltipFor(home.db(), CustomerTabs::Orders, "k1"); };
        whole = outcomeOf(read);
        failAtRow(home, "sales", 2); // newest first
        partial = outcomeOf(read);
    } else if (rule == "discount") {
        home.insert("programstate", { { "fromtime", "11:00" }, { "totime", "13:00" }, { "ZK", "80" } });
        home.insert("programstate", { { "fromtime", "12:00" }, { "totime", "14:00" }, { "ZK", "90" } });
        home.insert("programstate", { { "fromtime", "8:00" }, { "totime", "9:00" }, { "ZK", "60" } });
        home.insert("programstate", { { "fromtime", "12:00" }, { "totime", "12:45" }, { "ZK", "70" } });
        again = [&home] {
            return outcomeOf([&home] { return PeriodDiscount::CurrentPeriodDiscount(home.db(), QTime(12, 30)); });
        };
        whole = again();
        QCOMPARE(whole.result, QString("70")); // the last matching period wins
        failAtRow(home, "programstate", 3);
    } else if (rule == "lookup") {
        for (int i = 1; i <= 6; ++i)
            home.insert("industry", { { "industry", QString("staff %1").arg(i) } });
        again = [] { return listOutcome(ListFromTable("industry")); };
        whole = again();
        failAtRow(home, "industry", 5);
    } else if (rule == "delete") {
        // Each time the newest customer goes; the failing row is the one after the first.
        for (int i = 1; i <= 6; ++i)
            home.addCustomer(QString("c%1").arg(i));
        again = [&home, op] {
            const QVariant newest = home.value("select max(id) from main.company");
            const RecordDelete::Outcome out = RecordDelete::remove(home.db(), op, ListKind::Cust, newest);
            if (out.action == RecordDelete::Outcome::Failed)
                return Outcome { out.message, {} };
            return Outcome { {}, QString("%1 %2").arg(int(out.action)).arg(out.message) };
        };
        whole = again();
        failAtRow(home, "company", home.value("select max(id) from company").toLongLong());
    } else if (rule == "mobiles") {
        for (int i = 1; i <= 6; ++i)
            home.addCustomer(QString("c%1").arg(i), { { "company_mobil", QString("1380000000%1").arg(i) } });
        again = [&home, op] { return listOutcome(SmsRecipients::mobileNumbers(home.db(), op, {}, {})); };
        whole = again();
        failAtRow(home, "company", home.value("select min(id) from company where company_mobil <> ''").toLongLong());
    } else if (rule == "courier") {
        home.insert("industry", { { "industry", "小张" }, { "py_code", "13900000001" } });
        home.insert("industry", { { "industry", "小王" }, { "py_code", "13900000002" } });
        home.insert("industry", { { "industry", "小王" }, { "py_code", "13900000003" } });
        again = [&home] { return outcomeOf([&home] { return SmsQueue::courierNumber(home.db(), "小王"); }); };
        whole = again();
        QCOMPARE(whole.result, QString("13900000002"));
        failAtRow(home, "industry", 2);
    } else if (rule == "orderedBy") {
        for (int i = 1; i <= 6; ++i)
            home.insert("SalesMX", { { "productname", QString("dish %1").arg(i) }, { "company_key", "k1" } });
        again = [&home] { return listOutcome(DishQuery::orderedBy(home.db(), "k1")); };
        whole = again();
        failAtRow(home, "SalesMX", 5);
    } else if (rule == "serviceDishes") {
        for (int i = 1; i <= 6; ++i)
            home.addProduct(QString("dish %1").arg(i), i);
        again = [&home] { return listOutcome(ServiceRecords::dishNames(home.db())); };
        whole = again();
        failAtRow(home, "product", home.value("select max(id) from product").toLongLong() - 1);
    } else if (rule == "listRow") {
        for (int i = 1; i <= 4; ++i)
            home.insert("industry", { { "industry", QString("staff %1").arg(i) } });
        const qint64 id = home.value("select max(id) from industry").toLongLong() - 1;
        again = [&home, id] {
            return foundOutcome<QSqlRecord>(ListRowDelete::find(home.db(), "industry", "id", id),
                [](const QSqlRecord &r) { return r.value("industry").toString(); });
        };
        whole = again();
        failAtRow(home, "industry", id);
    } else if (rule == "customerId" || rule == "ticketCustomer") {
        for (int i = 1; i <= 4; ++i)
            home.addCustomer(QString("c%1").arg(i), { { "company_key", QString("K%1").arg(i) } });
        const qint64 id = home.value("select id from company where company_key = 'K3'").toLongLong();
        if (rule == "customerId")
            again = [&home] {
                return foundOutcome<qint64>(
                    CustomerRecords::findId(home.db(), "K3"), [](const qint64 &id) { return QString::number(id); });
            };
        else
            again = [&home] {
                return foundOutcome<TicketCustomer>(
                    TicketCustomer::load(home.db(), "K3"), [](const TicketCustomer &c) { return c.name; });
            };
        whole = again();
        QCOMPARE(whole.result, rule == "customerId" ? QString::number(id) : QString("c3"));
        failAtRow(home, "company", id);
    } else if (rule == "listCount") {
        // The count runs on its own thread and connection, which the temporary view does not
        // reach: the failure there comes from a view of the file itself. The first page
        // reads before the failing row, the count reaches it.
        home.exec("create table long_list(id integer primary key, name text)");
        home.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 700) "
                  "insert into long_list(id, name) select i, 'x' || i from n");
        const auto shown = [&home](const QString &where) {
            home.exec("drop view if exists long_list_shown");
            home.exec("create view long_list_shown as select id, name from long_list " + where);
        };
        shown({});
        ListGridModel::setCountBudget(0);
        const auto bind
            = [] { return ListGridModel::create("select id, name from long_list_shown order by id", {}, {}); };
        // The list's length once counted, or what it was told instead.
        const auto counted = [](ListGridModel &model, QSignalSpy &failures, int toldBefore) {
            if (!QTest::qWaitFor([&] { return !model.counting() || failures.size() > toldBefore; }, 15000))
                return Outcome { {}, QStringLiteral("still counting") };
            if (failures.size() > toldBefore)
                return Outcome { failures.last().at(0).toString(), {} };
            return Outcome { {}, QString::number(model.rowCount()) };
        };
        {
            const std::unique_ptr<ListGridModel> first(*bind());
            QSignalSpy told(first.get(), &ListGridModel::readFailed);
            whole = counted(*first, told, 0);
        }
        shown("where case when id = 650 then abs(-9223372036854775808) else 1 end");
        list.reset(*bind());
        QCOMPARE(list->rowCount(), ListGridModel::kPageSize);
        listFailures = std::make_unique<QSignalSpy>(list.get(), &ListGridModel::readFailed);
        partial = counted(*list, *listFailures, 0);
        // Told, and still counting: the same list is counted again a while later, beside
        // the window as before.
        QVERIFY(list->counting());
        mend = [shown] { shown({}); };
        again = [&list, &listFailures, counted] { return counted(*list, *listFailures, int(listFailures->size())); };
    } else {
        QFAIL("no such rule");
    }
    if (again && !list)
        partial = again();
    QVERIFY2(whole.thrown.isEmpty(), qPrintable(whole.thrown));
    QVERIFY(!whole.result.isEmpty());
    if (unread.isEmpty()) {
        QVERIFY2(partial.thrown.contains("integer overflow"),
            qPrintable(QString("gave %1 (whole: %2)").arg(partial.result, whole.result)));
    } else {
        QVERIFY2(partial.thrown.isEmpty(), qPrintable(partial.thrown));
        QCOMPARE(partial.result, unread);
    }
    if (again) {
        if (mend)
            mend();
        else
            home.exec(
                QStringLiteral("drop view temp.%1").arg(home.value("select name from sqlite_temp_master").toString()));
        const Outcome read = again();
        QVERIFY2(read.thrown.isEmpty(), qPrintable(read.thrown));
        QCOMPARE(read.result, whole.result);
    }
}

QTEST_MAIN(TestPartialReads)
#include "tst_partialreads.moc"
