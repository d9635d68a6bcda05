// A read that stops part way (a damaged page, a share that went away) fails the rule that
// reads: the rows before the failure are never taken for the whole list. The failure is
// made on purpose: a temporary view of the same name hides the table and raises
// "integer overflow" when the scan reaches one row, after the rows before it were read.
#include "TestHome.h"

#include "callerid/CallLog.h"
#include "core/Database.h"
#include "core/Result.h"
#include "customers/CustomerTabs.h"
#include "orders/OrderRecords.h"
#include "orders/PeriodDiscount.h"

#include <QSqlError>
#include <QTest>
#include <type_traits>

namespace
{
const QDate kDay(2026, 12, 14);

// From here on `table` reads as before up to the row `id`, which fails.
void failAtRow(const TestHome &home, const QString &table, qint64 id)
{
    home.exec(QStringLiteral("create temp view %1 as select * from main.%1 "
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
                                          << "100"; // not the 90 of a period read before
}

void TestPartialReads::readStoppedPartWayFailsTheRule()
{
    QFETCH(QString, rule);
    QFETCH(QString, unread);
    TestHome home;
    Outcome whole, partial;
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
        const auto read = [&] { return PeriodDiscount::CurrentPeriodDiscount(home.db(), QTime(12, 30)); };
        whole = outcomeOf(read);
        QCOMPARE(whole.result, QString("70")); // the last matching period wins
        failAtRow(home, "programstate", 3);
        partial = outcomeOf(read);
    } else {
        QFAIL("no such rule");
    }
    QVERIFY2(whole.thrown.isEmpty(), qPrintable(whole.thrown));
    QVERIFY(!whole.result.isEmpty());
    if (unread.isEmpty()) {
        QVERIFY2(partial.thrown.contains("integer overflow"),
            qPrintable(QString("gave %1 (whole: %2)").arg(partial.result, whole.result)));
    } else {
        QVERIFY2(partial.thrown.isEmpty(), qPrintable(partial.thrown));
        QCOMPARE(partial.result, unread);
    }
}

QTEST_MAIN(TestPartialReads)
#include "tst_partialreads.moc"
