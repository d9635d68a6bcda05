// The rules behind the two sales analyses: number forms, the date range, the
// composition by dish and by customer, and the trend by year, month and day.
#include "FileDamage.h"
#include "Golden.h"
#include "TestHome.h"

#include "core/Database.h"
#include "core/DbErrorText.h"
#include "core/SharedHelpers.h"
#include "reports/AnalysisNumbers.h"
#include "reports/AnalysisRange.h"
#include "reports/SalesComposition.h"
#include "reports/SalesTrend.h"

#include <QSqlQuery>
#include <QTest>

using Rows = QList<QPair<QString, double>>;

namespace
{

// Keeps the rows in their order and keeps repeated labels apart, so one comparison checks sorting,
// grouping and values together. Two customers both named "C" stay two pairs, which a map would
// merge.
Rows rowsOf(const AnalysisResult &r)
{
    Rows out;
    for (const AnalysisChartRow &row : r.rows)
        out.append({ row.label, row.value });
    return out;
}

// Both days belong to the range. The order of the two is not checked, and tests pass a "to" before
// "from" on purpose to get a range that holds nothing.
AnalysisRange days(const QDate &from, const QDate &to)
{
    AnalysisRange r;
    r.from = from;
    r.to = to;
    return r;
}

// Price, quantity and discount are variants so that a test can store a number, a text or NULL. The
// discount is a percentage: price 12, quantity 1 and zk 50 make an amount of 6. The default flag
// "x" matches no order added here, which is enough for tests that read only the lines.
void addLine(const TestHome &home, const QString &dish, const QVariant &price, const QVariant &num, const QVariant &zk,
    const QString &salesdate, const QString &indexflag = QStringLiteral("x"))
{
    home.insert(QStringLiteral("SalesMX"),
        { { "productname", dish }, { "price", price }, { "num", num }, { "zk", zk }, { "salesdate", salesdate },
            { "indexflag", indexflag } });
}

// Writes the order alone, without lines. A test that expects quantities in a trend must also add
// lines carrying the same indexflag; otherwise the quantity of the order's period is 0.
void addOrder(const TestHome &home, const QString &key, const QVariant &total, const QVariant &received,
    const QString &salesdate, const QString &indexflag = QString())
{
    home.insert(QStringLiteral("sales"),
        { { "company_key", key }, { "totlemoney", total }, { "receivemoney", received }, { "salesdate", salesdate },
            { "indexflag", indexflag } });
}

// The salesdate texts in the tests spell this day and its neighbours out as literals, so changing
// it means changing those texts too.
const QDate kDay(2026, 12, 14);

// An analysis that must read whole.
AnalysisResult whole(const Result<AnalysisResult> &r)
{
    // qFail records the failure but does not leave the calling test. The empty result returned
    // below lets the test run on without reading a missing value, so further checks may fail after
    // this one; the message carries the real reason.
    if (!r)
        QTest::qFail(qPrintable("not read: " + r.error()), __FILE__, __LINE__);
    return r ? *r : AnalysisResult();
}

// For tests that expect a successful reading. Those that expect a failure call analysis() and look
// at the Result themselves.
AnalysisResult composition(const QSqlDatabase &db, SalesComposition::Mode mode, const AnalysisRange &range)
{
    return whole(SalesComposition::analyse(db, mode, range));
}

// Without a dish the trend runs over all orders. An optional that holds an empty string still
// means one dish, with an empty name, and not all orders.
AnalysisResult trend(const QSqlDatabase &db, SalesTrend::Grouping grouping, const AnalysisRange &range,
    const std::optional<QString> &dish = std::nullopt)
{
    return whole(SalesTrend::analyse(db, grouping, range, dish));
}

// Every kind of analysis, by name: composition by dish and by customer, the trend over
// all orders and over one dish ("Rice") by year, month and moment.
const QStringList kAnalyses { "by dish", "by customer", "trend by year", "trend by month", "trend by moment",
    "trend of a dish by year", "trend of a dish by month", "trend of a dish by moment" };

// Turns a name from kAnalyses into the matching call and hands back the raw Result, so a test can
// loop over all kinds and still see an error.
Result<AnalysisResult> analysis(const QString &name, const QSqlDatabase &db, const AnalysisRange &range)
{
    if (name == "by dish")
        return SalesComposition::analyse(db, SalesComposition::Mode::ByDish, range);
    if (name == "by customer")
        return SalesComposition::analyse(db, SalesComposition::Mode::ByCustomer, range);
    // Only the end of the name is looked at, and anything that ends in neither "year" nor "month"
    // is grouped by moment. A misspelt name would therefore run as a trend by moment instead of
    // failing.
    const auto grouping = name.endsWith("year") ? SalesTrend::Grouping::Year
        : name.endsWith("month")                ? SalesTrend::Grouping::Month
                                                : SalesTrend::Grouping::Day;
    // The plain "by dish" has already returned above, so a name containing "dish" can only be a
    // trend of one dish here.
    return SalesTrend::analyse(
        db, grouping, range, name.contains("dish") ? std::optional<QString>("Rice") : std::nullopt);
}

}

// The class holds no fields. Each test that needs a database makes its own TestHome, and in a
// data-driven test that happens again for every data row.
class TestAnalysisRules : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data: that one fills the
    // table, then the test runs once per row. Renaming one of a pair without the other breaks the
    // link.
    void plainNumbers_data();
    void plainNumbers();
    void lineAmounts_data();
    void lineAmounts();
    void wholeQuantities_data();
    void wholeQuantities();
    void rangeFromDateBoxes_data();
    void rangeFromDateBoxes();
    void rangeBoundsAreInclusiveMidnights();
    void rangeHoldsWhatTheKeptDaysCallDated();

    void byDishTextLabelsAndChart();
    void byDishGroupsExactKeysInBinaryOrder();
    void byDishZeroLastGroupAndEmptyNumbers();
    void emptyResults_data();
    void emptyResults();
    void undatedOrdersOnlyWithBothEndsOpen_data();
    void undatedOrdersOnlyWithBothEndsOpen();
    void failedReadGivesTheReason_data();
    void failedReadGivesTheReason();
    void byCustomerTextLabelsAndChart();
    void byCustomerWithoutCustomerRowOrWithHashInName();
    void byCustomerEqualsThePerOrderReading();

    void groupKeys_data();
    void groupKeys();
    void trendByYearOverAllOrders();
    void trendMonthsInDateOrderWithUnpaid();
    void trendByDayGroupsEachMoment();
    void trendQuantityOnlyFromLinesInRange();
    void trendOneDish_data();
    void trendOneDish();
    void trendOneDishEmptyNameOrNoMatch();
};

void TestAnalysisRules::plainNumbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 12.0 << "12";
    QTest::newRow("half") << 12.5 << "12.5";
    // In binary floating point this sum is 0.30000000000000004, so the text form has to drop the
    // noise in the last digits.
    QTest::newRow("sum noise") << 0.1 + 0.2 << "0.3";
    // Negative zero equals zero as a number, so the stray sign could only be noticed in the text.
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("no separators") << 1234567.25 << "1234567.25";
    QTest::newRow("negative") << -35.75 << "-35.75";
}

void TestAnalysisRules::plainNumbers()
{
    // Each row is checked twice: once from the double, and once from the exact amount parsed out
    // of the expected text, so both forms have to agree.
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(AnalysisNumbers::plain(value), text);
    // Exact amounts are written the same way.
    if (const auto m = Money::parse(text))
        QCOMPARE(AnalysisNumbers::plain(*m), text);
}

void TestAnalysisRules::lineAmounts_data()
{
    QTest::addColumn<QVariant>("price");
    QTest::addColumn<QVariant>("num");
    QTest::addColumn<QVariant>("zk");
    QTest::addColumn<double>("amount");
    // An amount is price times quantity times discount, divided by 100: 12 * 2 * 100 / 100 = 24.
    QTest::newRow("full price") << QVariant(12) << QVariant(2) << QVariant(100) << 24.0;
    QTest::newRow("half off") << QVariant(12) << QVariant(1) << QVariant(50) << 6.0;
    // The amount uses the quantity as entered, 3 * 2.5 = 7.5, although the quantity totals count
    // whole numbers.
    QTest::newRow("fractional quantity counts in full") << QVariant(3) << QVariant(2.5) << QVariant(100) << 7.5;
    // 12.3456 * 1.5 = 18.5184, times 95 is 1759.248, and a hundredth of that is 17.59248. Every
    // intermediate product fits in four decimals, so nothing is lost before the division.
    QTest::newRow("not rounded to cents") << QVariant(12.3456) << QVariant(1.5) << QVariant(95) << 17.59248;
    // Each product is kept to four decimals, halves to even, before the division.
    QTest::newRow("product cut to four decimals") << QVariant(0.0001) << QVariant(0.5) << QVariant(100) << 0.0;
    // 0.0003 * 0.5 = 0.00015 lies halfway between 0.0001 and 0.0002 and goes to the even last
    // digit, 2. In the row above, 0.00005 goes to 0 by the same rule.
    QTest::newRow("product half to even") << QVariant(0.0003) << QVariant(0.5) << QVariant(100) << 0.0002;
    QTest::newRow("text numbers") << QVariant("8.5") << QVariant("2") << QVariant("100") << 17.0;
    // From here on, one missing or unreadable factor makes the whole amount 0; it is neither
    // skipped nor taken as 1 or as full price.
    QTest::newRow("empty price") << QVariant() << QVariant(2) << QVariant(100) << 0.0;
    QTest::newRow("empty discount") << QVariant(12) << QVariant(2) << QVariant("") << 0.0;
    QTest::newRow("unreadable quantity") << QVariant(12) << QVariant("two") << QVariant(100) << 0.0;
}

void TestAnalysisRules::lineAmounts()
{
    QFETCH(QVariant, price);
    QFETCH(QVariant, num);
    QFETCH(QVariant, zk);
    QFETCH(double, amount);
    // QCOMPARE allows doubles a tiny relative difference, so 17.59248 need not match to the last
    // bit. An expected 0 leaves no such room and must be met exactly.
    QCOMPARE(AnalysisNumbers::lineAmount(price, num, zk), amount);
}

void TestAnalysisRules::wholeQuantities_data()
{
    QTest::addColumn<QVariant>("num");
    QTest::addColumn<qint64>("whole");
    // Halves go to the even neighbour, so 2.5 becomes 2 while 3.5 becomes 4. Rounding halves up
    // would give 3 for the first.
    QTest::newRow("2.5 to even") << QVariant(2.5) << qint64(2);
    QTest::newRow("3.5 to even") << QVariant(3.5) << qint64(4);
    QTest::newRow("-2.5 to even") << QVariant(-2.5) << qint64(-2);
    QTest::newRow("below half") << QVariant(1.4999) << qint64(1);
    // Text is read as a number first and then rounded by the same rule, 6.5 to 6.
    QTest::newRow("text") << QVariant("6.5") << qint64(6);
    QTest::newRow("null") << QVariant() << qint64(0);
    QTest::newRow("letters") << QVariant("abc") << qint64(0);
}

void TestAnalysisRules::wholeQuantities()
{
    QFETCH(QVariant, num);
    QFETCH(qint64, whole);
    QCOMPARE(AnalysisNumbers::wholeQuantity(num), whole);
}

void TestAnalysisRules::rangeFromDateBoxes_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QVariantList>("values");
    // The start is given in the display form and the end in ISO form, so both have to be readable.
    // The end is bound as the midnight after the last day: 31 March becomes "2012-04-01 00:00:00",
    // and that moment itself still counts.
    QTest::newRow("both days") << FormatShortDate(QDate(2012, 3, 1)) << "2012-03-31"
                               << ""
                               << "salesdate >= ? and salesdate <= ?"
                               << QVariantList { "2012-03-01", "2012-04-01 00:00:00" };
    // An end made only of blanks counts as open, not as a bad date, so just the start is bound. It
    // stays a bare date, which as text sorts before any time on that day.
    QTest::newRow("start only") << "2012-03-01"
                                << "  "
                                << ""
                                << "salesdate >= ?" << QVariantList { "2012-03-01" };
    // The day after the last one has to carry over into the next year: 2012-12-31 gives the bound
    // 2013-01-01.
    QTest::newRow("end only, year end") << ""
                                        << "2012-12-31"
                                        << ""
                                        << "salesdate <= ?" << QVariantList { "2013-01-01 00:00:00" };
    // With no bound there is no condition at all, not even the test for a date, so orders without
    // a date are kept.
    QTest::newRow("both open") << ""
                               << ""
                               << ""
                               << "" << QVariantList {};
    QTest::newRow("bad start") << "2012-13-01"
                               << "2012-03-31"
                               << "请输入有效的开始时间格式"
                               << "" << QVariantList {};
    QTest::newRow("bad end") << "2012-03-01"
                             << "yesterday"
                             << "请输入有效的结束时间格式"
                             << "" << QVariantList {};
    // The start is checked first, so two bad texts give only the message about the start.
    QTest::newRow("both bad: start first") << "x"
                                           << "y"
                                           << "请输入有效的开始时间格式"
                                           << "" << QVariantList {};
}

void TestAnalysisRules::rangeFromDateBoxes()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, message);
    QFETCH(QString, condition);
    QFETCH(QVariantList, values);
    const Result<AnalysisRange> range = AnalysisRange::read(start, end);
    if (!message.isEmpty()) {
        QVERIFY(!range);
        QCOMPARE(range.error(), message);
        // A failed reading holds no range, so the condition must not be asked for.
        return;
    }
    QVERIFY(range);
    QVariantList bound;
    // The condition puts the values for its question marks into the list, start before end, and
    // the caller has to bind them in that order.
    const QString made = range->condition(QStringLiteral("salesdate"), bound);
    // The bounds, then (with any bound) the test that the order has a date at all.
    QVERIFY2(condition.isEmpty() ? made.isEmpty() : made.startsWith(condition + " and ("), qPrintable(made));
    // The list must match exactly, which also shows that the added test for a date binds no value
    // of its own.
    QCOMPARE(bound, values);
}

void TestAnalysisRules::rangeBoundsAreInclusiveMidnights()
{
    TestHome home;
    // The prices are powers of two, so a sum tells exactly which lines were counted: 7 can only be
    // 1 + 2 + 4. A line wrongly taken in or left out shows up in the figure.
    addLine(home, "In", 1, 1, 100, "2026-12-14 00:00:00");
    addLine(home, "In", 2, 1, 100, "2026-12-14"); // a bare date is its midnight
    addLine(home, "In", 4, 1, 100, "2026-12-15 00:00:00");
    addLine(home, "Out", 8, 1, 100, "2026-12-15 00:00:01");
    addLine(home, "Out", 16, 1, 100, "2026-12-13 23:59:59");
    const AnalysisResult r = composition(home.db(), SalesComposition::Mode::ByDish, days(kDay, kDay));
    QCOMPARE(rowsOf(r), (Rows { { "In", 7 } }));

    // A default range has both ends open, so the two outside lines come in as well, 8 + 16 = 24.
    // This shows that they were stored and that only the bounds kept them out above.
    const AnalysisResult all = composition(home.db(), SalesComposition::Mode::ByDish, {});
    QCOMPARE(rowsOf(all), (Rows { { "In", 7 }, { "Out", 24 } }));
}

// Which stored texts are dates is told once by the views of the sales kept per day; the
// range read from the orders themselves takes the same ones, also where a quick reading
// of the usual forms would say otherwise.
void TestAnalysisRules::rangeHoldsWhatTheKeptDaysCallDated()
{
    TestHome home;
    // Mixes real dates with near misses: a leap day in a leap year and in a common one, a 31
    // April, minute 60, hour 24, full-width digits, stray blanks, a "T" or "x" as separator, short
    // parts, fractions of a second, an empty text, NULL and a plain number.
    const QList<QVariant> texts { "2024-02-29", "2026-02-29 10:00:00", "2026-02-30", "2026-04-31 08:00",
        "2026-12-31 23:59:59", "2026-12-31T23:59", "2026-12-31 23:60:00", "2026-12-31 24:00:00", "2026-12-31 24:00",
        "0001-01-01 00:00:00", "2026-1-01", "２０２６-01-01", " 2026-01-01", "2026-01-01 ", "2026-01-01 10:00:00.5",
        "2026-01-01x10:00:00", "2026-00-10", "2026-13-01", "2026-01-00", "2026-01-32", "2026-01-01 1:00:00",
        "2026-01-01 10:00:0", "", QVariant(), 20260101 };
    for (const QVariant &text : texts)
        home.insert("sales", { { "salesdate", text }, { "totlemoney", 1 } });
    // Returns the stored salesdate texts, not ids. Both queries sort by id, so the two lists can
    // be compared entry by entry; NULL reads as an empty text.
    const auto ids = [&](const QString &sql, const QVariantList &values) {
        QStringList out;
        QSqlQuery q = Db::run(home.db(), sql, values);
        while (q.next())
            out << q.value(0).toString();
        return out;
    };
    // The SQL from the range is run by hand here instead of through an analysis, so the connection
    // is prepared by hand first.
    AnalysisRange::prepare(home.db());
    // Both ends are set so that the condition includes its test for a date, yet the range is wide
    // enough to cut off no real date in the list. Ending in 9998 keeps the following midnight in a
    // four-digit year, which still sorts correctly as text.
    const AnalysisRange wide = days(QDate(1, 1, 1), QDate(9998, 12, 31));
    QVariantList values;
    const QString direct = wide.condition("salesdate", values);
    QVariantList dayValues;
    // The same range phrased for the kept days, with its own list of values; the two lists must
    // not be mixed.
    const QString kept = wide.dayCondition(dayValues);
    const QStringList read = ids("select salesdate from sales where " + direct + " order by id", values);
    // The view's answer is the measure. No verdict on each text is written down here, only that
    // both ways agree.
    QCOMPARE(read, ids("select salesdate from SalesOrderUnits where " + kept + " order by id", dayValues));
    // Two empty lists would agree as well, so a few texts that must be in, and a few that must be
    // out, are checked by name.
    QVERIFY(read.contains("2026-12-31T23:59") && read.contains("2024-02-29"));
    for (const char *none : { "2026-1-01", "", "2026-13-01", "2026-01-32", " 2026-01-01" })
        QVERIFY(!read.contains(none));
}

void TestAnalysisRules::byDishTextLabelsAndChart()
{
    TestHome home;
    addLine(home, "Rice", 12, 2, 100, "2026-12-14 11:00:00");
    addLine(home, "Cola", 3, 2.5, 100, "2026-12-14 11:05:00");
    addLine(home, "Rice", 12, 1, 50, "2026-12-14 12:00:00");
    // Rice makes 12 * 2 + 12 * 1 / 2 = 30 and Cola 3 * 2.5 = 7.5, together 37.5.
    const AnalysisResult r = composition(home.db(), SalesComposition::Mode::ByDish, days(kDay, kDay));
    QCOMPARE(r.text, golden("composition_by_dish.txt"));
    QCOMPARE(r.label3, QString("总金额：37.5"));
    // The 2.5 is rounded before the total is formed: 2 + 2 + 1 = 5. Rounding the plain sum of 5.5
    // would give 6.
    QCOMPARE(r.label4, QString("总数量：5"));
    QCOMPARE(r.title, QString("按产品统计"));
    QCOMPARE(r.columnLabel, QString("销售额"));
    // Rows come by dish name, not by amount or by the order in which the lines were added.
    QCOMPARE(rowsOf(r), (Rows { { "Cola", 7.5 }, { "Rice", 30 } }));
}

void TestAnalysisRules::byDishGroupsExactKeysInBinaryOrder()
{
    // Names equal only without regard to case are separate dishes, and each dish forms
    // one group however its lines interleave with others by date or row order.
    TestHome home;
    addLine(home, "Rice", 1, 1, 100, "2026-12-14 09:00:00");
    addLine(home, "rice", 2, 1, 100, "2026-12-14 09:10:00");
    addLine(home, "Beer", 4, 1, 100, "2026-12-14 09:20:00");
    addLine(home, "Rice", 8, 1, 100, "2026-12-14 09:30:00");
    addLine(home, "rice", 16, 1, 100, "2026-12-14 09:40:00");
    const AnalysisResult r = composition(home.db(), SalesComposition::Mode::ByDish, days(kDay, kDay));
    // Rice is 1 + 8 = 9 and rice 2 + 16 = 18. Binary order puts capitals before small letters, so
    // Rice stands before rice.
    QCOMPARE(rowsOf(r), (Rows { { "Beer", 4 }, { "Rice", 9 }, { "rice", 18 } }));
}

void TestAnalysisRules::byDishZeroLastGroupAndEmptyNumbers()
{
    TestHome home;
    addLine(home, "Soup", 5, 1, 100, "2026-12-14 10:00:00");
    addLine(home, "Soup", QVariant(), 3, 100, "2026-12-14 10:00:00"); // no price: amount 0, quantity counts
    addLine(home, "Tea", 2, QVariant(), 100, "2026-12-14 10:00:00"); // no quantity: nothing
    addLine(home, "Water", 1, 2, 0, "2026-12-14 10:00:00"); // free: listed with 0
    const AnalysisResult r = composition(home.db(), SalesComposition::Mode::ByDish, days(kDay, kDay));
    QCOMPARE(r.text, golden("composition_by_dish_zero_and_empty.txt"));
    // A dish whose amount is 0 still gets its row, also as the last group, where nothing follows
    // that would trigger writing it.
    QCOMPARE(rowsOf(r), (Rows { { "Soup", 5 }, { "Tea", 0 }, { "Water", 0 } }));
}

void TestAnalysisRules::emptyResults_data()
{
    QTest::addColumn<int>("kind"); // 0 by dish, 1 by customer, 2 trend all orders, 3 trend one dish
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label4");
    // The expected text starts with the line break because each line is added with its break in
    // front. The blanks inside the headings are part of the text and are compared too.
    const QString dish = "\r\n  产品名称  \t销售金额\t销售数量";
    const QString customer = "\r\n      客户名称    \t销售金额\t";
    const QString year = "\r\n年份\t销售数金额\t销售数量\t未付金额";
    // The last column is the caption of the fourth label. It names the quantity for dishes and the
    // unpaid amount for customers and for all orders, and here it stands without a figure.
    QTest::newRow("by dish") << 0 << dish << "总数量：";
    QTest::newRow("by customer") << 1 << customer << "未付金额：";
    QTest::newRow("trend") << 2 << year << "未付金额：";
    QTest::newRow("trend one dish") << 3 << year << "总数量：";
}

void TestAnalysisRules::emptyResults()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, label4);
    TestHome home;
    // Stored rows exist, so the empty result comes from the range and not from an empty database.
    addLine(home, "Rice", 12, 1, 100, "2026-12-14 10:00:00", "o1");
    addOrder(home, "k1", 12, 0, "2026-12-14 10:00:00", "o1");
    // From after to: nothing is in the range.
    const AnalysisRange range = days(kDay, kDay.addDays(-1));
    const QSqlDatabase db = home.db();
    AnalysisResult r;
    if (kind == 0)
        r = composition(db, SalesComposition::Mode::ByDish, range);
    else if (kind == 1)
        r = composition(db, SalesComposition::Mode::ByCustomer, range);
    else
        r = trend(db, SalesTrend::Grouping::Year, range, kind == 3 ? std::optional<QString>("Rice") : std::nullopt);
    // Only the heading line is expected: no group and no total line.
    QCOMPARE(r.text, text);
    QCOMPARE(r.label3, QString("总金额："));
    QCOMPARE(r.label4, label4);
    QVERIFY(r.rows.isEmpty());
    // The title is set even when there is nothing to show.
    QVERIFY(!r.title.isEmpty());
}

void TestAnalysisRules::undatedOrdersOnlyWithBothEndsOpen_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("total");
    // The amounts are powers of two: 127 is all seven orders, 64 only the one with a readable
    // date. Clearing just one end already drops the six others.
    QTest::newRow("both ends open") << ""
                                    << ""
                                    << "127";
    QTest::newRow("start cleared") << ""
                                   << "2026-12-31"
                                   << "64";
    QTest::newRow("end cleared") << "2000-01-01"
                                 << ""
                                 << "64";
    QTest::newRow("both ends") << "2000-01-01"
                               << "2099-12-31"
                               << "64";
}

// An order without a date (none stored, an empty text, a text that is no moment) is in no
// range with an end, as a comparison with a missing date fails; with both ends open every
// order counts. The same in every analysis, read from the kept days or from the orders.
void TestAnalysisRules::undatedOrdersOnlyWithBothEndsOpen()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, total);
    TestHome home;
    // None stored, empty, a word, slashes instead of dashes, hour 25 and month 13 are the six that
    // count as undated. Only the last entry is a real moment.
    const QList<QPair<QVariant, int>> orders { { QVariant(), 1 }, { "", 2 }, { "soon", 4 },
        { "2026/12/14 10:00:00", 8 }, { "2026-12-14 25:00:00", 16 }, { "2026-13-14", 32 },
        { "2026-12-14 10:00:00", 64 } };
    for (int i = 0; i < orders.size(); ++i) {
        // Ties each order to its own line, so that a trend over all orders can match them.
        const QString flag = QStringLiteral("o%1").arg(i);
        const auto &[when, amount] = orders.at(i);
        home.insert("sales",
            { { "company_key", "k" }, { "totlemoney", amount }, { "receivemoney", 0 }, { "salesdate", when },
                { "indexflag", flag } });
        // Price equals the order's total, with quantity 1 and full price, so sums over lines and
        // sums over orders give the same figure. One expected total then holds for every kind of
        // analysis.
        home.insert("SalesMX",
            { { "productname", "Rice" }, { "price", amount }, { "num", 1 }, { "zk", 100 }, { "salesdate", when },
                { "indexflag", flag } });
    }
    // An end that is not set stays an invalid date, which means open.
    AnalysisRange range;
    if (!from.isEmpty())
        range.from = QDate::fromString(from, Qt::ISODate);
    if (!to.isEmpty())
        range.to = QDate::fromString(to, Qt::ISODate);
    for (const QString &name : kAnalyses) {
        // With both ends open an undated order may form a period of its own, so the labels are
        // checked below only for a bounded range, and only for trends, as the other kinds are not
        // labelled by date.
        const AnalysisResult r = whole(analysis(name, home.db(), range));
        QVERIFY2(r.label3 == "总金额：" + total, qPrintable(name + ": " + r.label3));
        // No period of orders without a date beside the dated ones.
        if (range.bounded() && name.startsWith("trend"))
            for (const AnalysisChartRow &row : r.rows)
                QVERIFY2(row.label.startsWith("2026") || row.label.startsWith(FormatShortDate(kDay)),
                    qPrintable(name + ": " + row.label));
    }
}

void TestAnalysisRules::failedReadGivesTheReason_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("damaged");
    // Each analysis gets two rows, one with damaged pages and one without a connection, so a
    // failure names both the kind and the cause.
    for (const QString &name : kAnalyses) {
        QTest::addRow("%s, pages damaged", qPrintable(name)) << name << true;
        QTest::addRow("%s, no connection", qPrintable(name)) << name << false;
    }
}

// A reading that fails, at its start or part way through its rows, gives the reason and
// no figures: never an empty analysis, never a part of one.
void TestAnalysisRules::failedReadGivesTheReason()
{
    QFETCH(QString, name);
    QFETCH(bool, damaged);
    TestHome home;
    // Ten orders a day over 300 days, each with a line of one of five dishes.
    home.exec("with recursive n(i) as (select 0 union all select i + 1 from n where i < 2999) "
              "insert into sales(company_key, salesdate, indexflag, totlemoney, receivemoney) "
              "select 'k' || (i % 7), date('2020-01-01', '+' || (i / 10) || ' days') || ' 12:00:00', 'f' || i, 10, 5 "
              "from n");
    // Makes one line per order with the order's flag and date. The remainder of id by 5 picks the
    // dish, so Rice is among them and the trends of one dish have something to read.
    home.exec("insert into SalesMX(indexflag, salesdate, productname, price, num, zk) "
              "select indexflag, salesdate, case id % 5 when 0 then 'Rice' else 'Dish' || (id % 5) end, 10, 1, 100 "
              "from sales");
    // Run before any damage, this proves that the analysis has figures to give; the failure
    // expected below then comes from the damage or the missing connection alone.
    QVERIFY(whole(analysis(name, home.db(), {})).rows.size() > 0);
    // A default-constructed QSqlDatabase has no connection behind it. It is left like this for the
    // second cause and replaced only when the file is damaged.
    QSqlDatabase db;
    if (damaged) {
        // The file is changed directly, so everything has to be written into it and every
        // connection closed first. Pages still held in a cache or a write-ahead log could
        // otherwise hide the damage.
        Db::checkpointAndCloseAll();
        const QString file = home.file("tavio/tavio.tvd");
        // An analysis may read the orders and lines themselves or the sums kept per day, so all
        // four tables are damaged; a kind that read an intact one would succeed.
        for (const char *table : { "sales", "SalesMX", "SalesDay", "SalesDayDish" })
            QVERIFY2(FileDamage::damageRows(file, table, FileDamage::Page::Last), qPrintable(table));
        // The earlier connections were closed above, so a new one has to be asked for after the
        // damage is done.
        db = home.db();
    }
    const Result<AnalysisResult> r = analysis(name, db, {});
    QVERIFY(!r);
    // Only the start of the message is fixed, so further detail may follow the sentence.
    if (damaged)
        QVERIFY2(r.error().startsWith(DbErrorText::sentence(DbErrorText::Kind::Damaged)), qPrintable(r.error()));
    else
        QVERIFY(!r.error().isEmpty());
}

void TestAnalysisRules::byCustomerTextLabelsAndChart()
{
    TestHome home;
    home.addCustomer("张三", { { "company_key", "k1" } });
    home.addCustomer("李四", { { "company_key", "k2" } });
    // The two orders of k1 stand around that of k2, so they must be brought together: 30 + 15 =
    // 45.
    addOrder(home, "k1", 30, 10, "2026-12-14 09:00:00");
    addOrder(home, "k2", 20, 20, "2026-12-14 10:00:00");
    addOrder(home, "k1", 15, 0, "2026-12-14 11:00:00");
    const AnalysisResult r = composition(home.db(), SalesComposition::Mode::ByCustomer, days(kDay, kDay));
    QCOMPARE(r.text, golden("composition_by_customer.txt"));
    QCOMPARE(r.label3, QString("总金额：65"));
    // Unpaid is total less received for each order: 20 + 0 + 15 = 35.
    QCOMPARE(r.label4, QString("未付金额：35"));
    QCOMPARE(r.title, QString("按客户统计"));
    QCOMPARE(rowsOf(r), (Rows { { "张三", 45 }, { "李四", 20 } }));
}

void TestAnalysisRules::byCustomerWithoutCustomerRowOrWithHashInName()
{
    TestHome home;
    // Takes away the customer row for this key, so that the order below has nobody to take a name
    // from.
    home.exec("delete from company where company_key = '堂吃'");
    home.addCustomer("A#B", { { "company_key", "k1" } });
    // Two customers share a name but not a key. Groups go by key, so they must stay two rows.
    home.addCustomer("C", { { "company_key", "k2" } });
    home.addCustomer("C", { { "company_key", "k3" } });
    addOrder(home, "堂吃", 8.25, 8.25, "2026-12-14 12:00:00");
    addOrder(home, "k1", 10, 0, "2026-12-14 12:00:00");
    addOrder(home, "k2", QVariant(), 5, "2026-12-14 12:00:00"); // no total: 0, and 5 more than paid
    addOrder(home, "k3", "4.5", QVariant(), "2026-12-14 12:00:00");
    const AnalysisResult r = composition(home.db(), SalesComposition::Mode::ByCustomer, days(kDay, kDay));
    // Each label stays beside its own value; a dine-in group without a customer row
    // reads by its key.
    QCOMPARE(rowsOf(r), (Rows { { "A#B", 10 }, { "C", 0 }, { "C", 4.5 }, { "堂吃", 8.25 } }));
    QCOMPARE(r.text, golden("composition_by_customer_key_and_hash.txt"));
    // An overpaid order lowers the sum: 10 - 5 + 4.5 + 0 = 9.5. A missing received amount counts
    // as 0, so the 4.5 is unpaid in full.
    QCOMPARE(r.label4, QString("未付金额：9.5"));
}

// The composition by customer as it was read before the orders were summed in SQL: every
// order of the range with its customer, in key order, summed here.
AnalysisResult byCustomerPerOrder(const QSqlDatabase &db, const AnalysisRange &range)
{
    using namespace AnalysisNumbers;
    // The heading and the bare captions are set first, so every early return below gives the same
    // form as an analysis without orders.
    AnalysisResult r;
    r.appendLine(QStringLiteral("      客户名称    \t销售金额\t"));
    r.label3 = QStringLiteral("总金额：");
    r.label4 = QStringLiteral("未付金额：");
    QVariantList values;
    AnalysisRange::prepare(db);
    // The left join keeps orders whose key has no customer; an inner join would drop them from the
    // totals.
    QString sql = "select s.company_key, s.totlemoney, s.receivemoney, c.company_key, c.company_name from sales s "
                  "left join company c on c.company_key = s.company_key";
    if (const QString condition = range.condition("s.salesdate", values); !condition.isEmpty())
        sql += " where " + condition;
    // Groups are found by watching the key change from row to row, so equal keys must be
    // neighbours. Binary order keeps keys that differ only in case from mixing.
    sql += " order by s.company_key collate binary, s.id";
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        return r;
    // Tells "no group yet" from a group whose key is empty. The key variable starts out empty too,
    // so comparing keys alone would miss the start of such a group.
    bool any = false;
    QString key, label;
    Money group, total, unpaid;
    // Writes out the group collected so far, so it has to run before label and sum are replaced by
    // those of the next one.
    const auto close = [&] {
        r.rows.append({ label, group.toDouble() });
        r.appendLine(label + '\t' + plain(group) + '\t');
    };
    while (q.next()) {
        // As text, NULL and the empty key are the same, and so are the number 42 and the text
        // "42"; each pair falls into one group.
        const QString orderKey = q.value(0).toString();
        const Money amount = fixed(q.value(1));
        add(total, amount);
        // The difference comes back as an optional, and only one that exists is added.
        if (const auto u = amount.minus(fixed(q.value(2))))
            add(unpaid, *u);
        // The join may match a customer whose key differs in case, but the name is used only when
        // the keys are exactly equal. An order of "K1" is therefore labelled "K1" and not with the
        // name of customer k1.
        const QString labelHere = q.value(3).toString() == orderKey ? q.value(4).toString() : orderKey;
        if (!any || orderKey != key) {
            if (any)
                close();
            any = true;
            key = orderKey;
            // The first order of a group sets the label; later orders with the same key do not
            // change it.
            label = labelHere;
            group = Money();
        }
        add(group, amount);
    }
    if (!any)
        return r;
    // The last group has no change of key after it, so it is closed by hand. Without this its row
    // would be missing while the total still counted it.
    close();
    r.appendLine("总计：\t" + plain(total) + "\t ");
    r.label3 += plain(total);
    r.label4 += plain(unpaid);
    return r;
}

void TestAnalysisRules::byCustomerEqualsThePerOrderReading()
{
    TestHome home;
    home.addCustomer("张三", { { "company_key", "k1" } });
    // A customer with an empty key is the hard case beside orders whose key is empty or NULL,
    // since as text the two look alike.
    home.addCustomer("空键", { { "company_key", "" } });
    home.addCustomer("数字", { { "company_key", "42" } });
    // Keys of every kind: letter case apart from the customer's, NULL and empty (one group),
    // a number stored as a number and as text, a key without a customer; amounts as
    // numbers, texts, unreadable texts and NULL; orders outside the range.
    const QList<QVariantList> orders {
        { "k1", 10.5, 3, "2026-12-14 08:00:00" },
        { "K1", 7, 7, "2026-12-14 09:00:00" },
        { "k1", "2.25", QVariant(), "2026-12-13 10:00:00" },
        { QVariant(), 4, 1, "2026-12-14 11:00:00" },
        { "", 6, "x", "2026-12-14 12:00:00" },
        { QVariant(), "abc", 2, "2026-12-12 13:00:00" },
        { 42, 5, 5, "2026-12-14 14:00:00" },
        { "42", 1.1, 0, "2026-12-14 15:00:00" },
        { "gone", 0.3333, 0.1, "2026-12-14 16:00:00" },
        { "k1", 99, 0, "2026-12-20 10:00:00" },
        { "k1", 1e6, -2.5, "2026-12-12 17:00:00" },
    };
    for (const QVariantList &o : orders)
        home.insert("sales",
            { { "company_key", o[0] }, { "totlemoney", o[1] }, { "receivemoney", o[2] }, { "salesdate", o[3] } });
    // One day, three days, and a reversed range that holds nothing. The order of 20 December with
    // 99 is outside all three, so that figure must never show up.
    for (const AnalysisRange &range :
        { days(kDay, kDay), days(kDay.addDays(-2), kDay), days(kDay, kDay.addDays(-1)) }) {
        const AnalysisResult r = composition(home.db(), SalesComposition::Mode::ByCustomer, range);
        const AnalysisResult before = byCustomerPerOrder(home.db(), range);
        // The full text is compared before the parts, so headings, order of groups, number forms
        // and total line all have to agree, also for the empty range.
        QCOMPARE(r.text, before.text);
        QCOMPARE(rowsOf(r), rowsOf(before));
        QCOMPARE(r.label3, before.label3);
        QCOMPARE(r.label4, before.label4);
    }
}

void TestAnalysisRules::groupKeys_data()
{
    // The numbers are cast to the enum in the test, 0 for year, 1 for month and 2 for day, so the
    // rows depend on the order of the enum's values.
    QTest::addColumn<int>("grouping");
    QTest::addColumn<QString>("salesdate");
    QTest::addColumn<QString>("key");
    // Built with the same function the program uses for short dates, so the test does not fix one
    // way of writing a day.
    const QString day = FormatShortDate(QDate(2012, 9, 5));
    QTest::newRow("year") << 0 << "2012-09-05 10:00:00"
                          << "2012";
    QTest::newRow("month unpadded") << 1 << "2012-09-05 10:00:00"
                                    << "2012-9";
    QTest::newRow("month two digits") << 1 << "2012-10-01 00:00:00"
                                      << "2012-10";
    // The hour loses its leading zero while minutes and seconds keep theirs: 08:05:09 becomes
    // 8:05:09.
    QTest::newRow("day with time") << 2 << "2012-09-05 08:05:09" << day + " 8:05:09";
    // At midnight the time is left out, so this moment and the bare date in the next row get the
    // same key and share a group.
    QTest::newRow("day at midnight") << 2 << "2012-09-05 00:00:00" << day;
    QTest::newRow("bare date") << 2 << "2012-09-05" << day;
    QTest::newRow("unreadable kept as stored") << 0 << "soon"
                                               << "soon";
    // A day that reads well does not save a text whose time is impossible; the whole text is kept
    // unchanged.
    QTest::newRow("hour out of range kept as stored") << 2 << "2012-09-05 25:00:00"
                                                      << "2012-09-05 25:00:00";
    QTest::newRow("unpadded date kept as stored") << 1 << "2012-9-5"
                                                  << "2012-9-5";
}

void TestAnalysisRules::groupKeys()
{
    QFETCH(int, grouping);
    QFETCH(QString, salesdate);
    QFETCH(QString, key);
    QCOMPARE(SalesTrend::groupKey(SalesTrend::Grouping(grouping), salesdate), key);
}

void TestAnalysisRules::trendByYearOverAllOrders()
{
    TestHome home;
    // The orders go in with the latest year first, so the ascending years expected below cannot
    // come from the order of insertion.
    addOrder(home, "k1", 30, 30, "2012-07-07 09:00:00", "o3");
    addOrder(home, "k1", 10, 10, "2010-05-01 09:00:00", "o1");
    addOrder(home, "k2", 20, 5, "2011-03-02 09:00:00", "o2");
    addLine(home, "Rice", 10, 1, 100, "2010-05-01 09:00:00", "o1");
    addLine(home, "Rice", 10, 2.5, 100, "2011-03-02 09:00:00", "o2"); // 2.5 counts 2
    addLine(home, "Tea", 1, 1, 100, "2011-03-02 09:00:00", "o2");
    addLine(home, "Rice", 10, 3, 100, "2012-07-07 09:00:00", "o3");
    const AnalysisResult r = trend(home.db(), SalesTrend::Grouping::Year, days(QDate(2010, 1, 1), QDate(2012, 12, 31)));
    QCOMPARE(r.text, golden("trend_by_year.txt"));
    QCOMPARE(r.label3, QString("总金额：60"));
    // Only the order of 2011 is not paid in full: 20 - 5 = 15.
    QCOMPARE(r.label4, QString("未付金额：15"));
    QCOMPARE(r.title, QString("按年份统计"));
    // Amounts come from the orders, not from their lines. The lines of 2011 add up to 10 * 2.5 + 1
    // = 26, yet the year shows the 20 of its order.
    QCOMPARE(rowsOf(r), (Rows { { "2010", 10 }, { "2011", 20 }, { "2012", 30 } }));
}

void TestAnalysisRules::trendMonthsInDateOrderWithUnpaid()
{
    TestHome home;
    // As texts, "2012-10" sorts before "2012-9". With orders in both months, the expected text
    // shows whether periods follow the date or the label.
    addOrder(home, "k", 7, 2, "2012-10-01 08:00:00");
    addOrder(home, "k", 5, 0, "2012-09-30 20:00:00");
    addOrder(home, "k", 1.5, 1, "2012-09-02 08:00:00");
    const AnalysisResult r = trend(home.db(), SalesTrend::Grouping::Month, {});
    QCOMPARE(r.text, golden("trend_by_month.txt"));
    QCOMPARE(r.title, QString("按月份统计"));
    // Unpaid over the three orders is 5 + 5 + 0.5 = 10.5.
    QCOMPARE(r.label4, QString("未付金额：10.5"));
}

void TestAnalysisRules::trendByDayGroupsEachMoment()
{
    TestHome home;
    addOrder(home, "k", 12, 12, "2026-12-14 12:00:00");
    addOrder(home, "k", 10, 10, "2026-12-14 10:00:00");
    addOrder(home, "k", 1, 1, "2026-12-14 10:00:00");
    addOrder(home, "k", 4, 0, "2026-12-14 00:00:00");
    addOrder(home, "k", 2, 0, "2026-12-15 00:00:00"); // the end of the last day counts
    const AnalysisResult r = trend(home.db(), SalesTrend::Grouping::Day, days(kDay, kDay));
    const QString d14 = FormatShortDate(kDay);
    const QString d15 = FormatShortDate(kDay.addDays(1));
    // The two orders at 10:00:00 join into 10 + 1 = 11, while other times of the same day stay
    // separate. Midnight has the bare day as its label and comes first.
    QCOMPARE(rowsOf(r), (Rows { { d14, 4 }, { d14 + " 10:00:00", 11 }, { d14 + " 12:00:00", 12 }, { d15, 2 } }));
    QCOMPARE(r.title, QString("按天统计"));
    // The text starts with a line break, so section 0 is empty, section 1 the heading and section
    // 2 the first group.
    QCOMPARE(r.text.section("\r\n", 1, 1), QString("   日 期  \t销售金额\t销售数量\t未付金额"));
    // These orders have no lines, so the quantity is 0; nothing was paid on this one, so all 4 are
    // unpaid.
    QCOMPARE(r.text.section("\r\n", 2, 2), d14 + "\t4\t0\t4");
}

void TestAnalysisRules::trendQuantityOnlyFromLinesInRange()
{
    // An order of the range whose lines are dated outside it adds its amount and unpaid
    // value but no quantity; lines are matched to their own order only.
    TestHome home;
    addOrder(home, "k", 10, 4, "2026-12-14 10:00:00", "inside");
    addOrder(home, "k", 20, 0, "2026-12-14 11:00:00", "moved");
    addLine(home, "Rice", 5, 2, 100, "2026-12-14 10:00:00", "inside");
    addLine(home, "Rice", 10, 2, 100, "2026-12-10 11:00:00", "moved");
    addLine(home, "Rice", 10, 9, 100, "2026-12-14 11:00:00", "other");
    const AnalysisResult r = trend(home.db(), SalesTrend::Grouping::Year, days(kDay, kDay));
    // The amount is 10 + 20 = 30 and unpaid 6 + 20 = 26. Only the 2 of "inside" counts as
    // quantity: the line of "moved" is dated too early, and "other" belongs to no order. The total
    // line carries no unpaid figure.
    QCOMPARE(r.text.section("\r\n", 2), QString("2026\t30\t2\t26\r\n总计：\t30\t2 "));
}

void TestAnalysisRules::trendOneDish_data()
{
    QTest::addColumn<int>("grouping");
    QTest::addColumn<QString>("groupLine");
    QTest::addColumn<QString>("title");
    const QString day = FormatShortDate(QDate(2012, 7, 7));
    // The group line shows the quantity as entered, 2.5, but the total line below it still counts
    // 2.
    QTest::newRow("year: quantity as entered") << 0 << "2012\t7.5\t2.5\t未知"
                                               << "按年份统计";
    QTest::newRow("month: whole quantity, no fourth") << 1 << "2012-7\t7.5\t2\t"
                                                      << "按月份统计";
    // For one dish the title of the trend by day differs from the one over all orders, and the
    // fourth column holds a single blank where the month has nothing.
    QTest::newRow("day: blank fourth") << 2 << day + " 9:30:00\t7.5\t2\t "
                                       << "按天分析图表";
}

void TestAnalysisRules::trendOneDish()
{
    QFETCH(int, grouping);
    QFETCH(QString, groupLine);
    QFETCH(QString, title);
    TestHome home;
    home.addProduct("O'Neil", 3);
    // The order's total of 99 must not appear anywhere: for one dish the amount comes from its
    // lines, 3 * 2.5 = 7.5.
    addOrder(home, "k", 99, 0, "2012-07-07 09:30:00", "o1");
    // The apostrophe would end a text literal if the name were pasted into the SQL as it stands,
    // so this dish checks that the name reaches the query whole.
    addLine(home, "O'Neil", 3, 2.5, 100, "2012-07-07 09:30:00", "o1");
    addLine(home, "Cola", 3, 1, 100, "2012-07-07 09:30:00", "o1");
    const AnalysisResult r = trend(
        home.db(), SalesTrend::Grouping(grouping), days(QDate(2012, 7, 7), QDate(2012, 7, 7)), QString("O'Neil"));
    // Taken from section 2 to the end, this leaves no room for a second group, such as one for
    // Cola, or for anything after the total.
    QCOMPARE(r.text.section("\r\n", 2), groupLine + "\r\n总计：\t7.5\t2 ");
    QCOMPARE(r.label3, QString("总金额：7.5"));
    QCOMPARE(r.label4, QString("总数量：2"));
    QCOMPARE(r.title, title);
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(r.rows.first().value, 7.5);
}

void TestAnalysisRules::trendOneDishEmptyNameOrNoMatch()
{
    TestHome home;
    // A line with an empty dish name is stored on purpose: asking for the empty name must still
    // find nothing.
    addLine(home, "", 3, 1, 100, "2026-12-14 09:30:00");
    addLine(home, "Rice", 3, 1, 100, "2026-12-14 09:30:00");
    // The null string becomes an optional that holds a value, so this asks for one dish. The
    // quantity caption expected below confirms that it did not turn into the trend over all
    // orders.
    for (const QString &dish : { QString(), QString("Noodles") }) {
        const AnalysisResult r = trend(home.db(), SalesTrend::Grouping::Day, {}, dish);
        QCOMPARE(r.text, QString("\r\n   日 期  \t销售金额\t销售数量\t未付金额"));
        QCOMPARE(r.label4, QString("总数量："));
        QVERIFY(r.rows.isEmpty());
    }
}

// The class with Q_OBJECT is defined in this source file, so its generated meta-object code has to
// be included below; without it the program would not link.
QTEST_MAIN(TestAnalysisRules)
#include "tst_analysisrules.moc"
