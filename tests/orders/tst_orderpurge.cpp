// The purge of old orders: the offered day, the question, headers and lines each by their
// own date, one transaction, and what stays untouched; beside the window, which serves its
// events meanwhile, and stopped there with whole orders left.
#include "NoticeLog.h"
#include "OtherPcLock.h"
#include "TestHome.h"

#include "core/Database.h"
#include "core/Rights.h"
#include "core/SharedHelpers.h"
#include "core/UrgentWrite.h"
#include "core/WriterRest.h"
#include "orders/OrderPurge.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"
#include "ui/settings/delData.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QTimer>

class TestOrderPurge : public QObject
{
    Q_OBJECT
private slots:
    void offeredDay_data();
    void offeredDay();
    void purgeByOwnDates();
    void refusedOrCancelled_data();
    void refusedOrCancelled();
    void headersAndLinesGoTogether();
    void storedDatesAreReadAsDates();
    void stoppedBetweenStepsLeavesWholeOrders();
    void barMovesWithTheDeletes();
    void barIsTheShareDeleted_data();
    void barIsTheShareDeleted();
    void windowBarIsTheShareDeleted();
    void waitingCallEndsTheBatch();
    void windowServesEventsWhilePurging();
    void purgesBesideTheWindow();
    void cancelledBesideTheWindow();
    void parseDay_data();
    void parseDay();
};

void TestOrderPurge::offeredDay_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("offered");
    QTest::newRow("13 December") << QDate(2026, 12, 13) << QDate(2025, 12, 13);
    QTest::newRow("29 February") << QDate(2028, 2, 29) << QDate(2027, 2, 28);
}

void TestOrderPurge::offeredDay()
{
    QFETCH(QDate, today);
    QFETCH(QDate, offered);
    TestHome home;
    home.clock->moment = QDateTime(today, QTime(9, 0));
    auto *w = qobject_cast<delData *>(WindowOpeners::open("delData"));
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QString("数据维护"));
    QCOMPARE(w->Text1->text(), FormatShortDate(offered, true));
    QCOMPARE(OrderPurge::parseDay(w->Text1->text()), std::optional<QDate>(offered));
}

static void order(const TestHome &home, const QString &when, const QString &key, const QString &lineWhen = {})
{
    home.insert("sales", { { "salesdate", when }, { "indexflag", key }, { "company_key", "k1" } });
    home.insert("SalesMX",
        { { "salesdate", lineWhen.isEmpty() ? when : lineWhen }, { "indexflag", key }, { "productname", "饭" },
            { "num", 2 } });
}

// The purge runs beside the window: its end is told once the window's thread hears of it.
static bool purged(const delData *w)
{
    return QTest::qWaitFor([w] { return !w->purging(); }, 15000);
}

void TestOrderPurge::purgeByOwnDates()
{
    TestHome home;
    home.addCustomer("甲", { { "company_key", "k1" }, { "company_field1", 50 }, { "company_income", 7 } });
    home.addProduct("饭", 10, { { "kcl", 5 } });
    order(home, "2025-12-12 18:00:00", "a");
    order(home, "2025-12-13 00:00:00", "b"); // exactly at the day's midnight
    order(home, "2025-12-13 00:00:01", "c");
    order(home, "2026-01-05 12:00:00", "d");
    order(home, "2026-01-05 12:00:00", "e", "2025-01-01 10:00:00"); // a line older than its header
    auto *w = WindowRegistry::instance().open<delData>();
    w->Text1->setText(FormatShortDate(QDate(2025, 12, 13), true));
    w->Command1->click();
    QVERIFY(purged(w));

    QCOMPARE(home.prompts->texts(), QStringList({ "清除将无法恢复，你真要清除数据吗？", "数据已成功清理" }));
    const PromptRequest q = home.prompts->asked.first();
    QCOMPARE(q.buttons, PromptButtons::OkCancel);
    QCOMPARE(q.icon, PromptIcon::None);
    QCOMPARE(q.title, QString());
    QCOMPARE(home.value("select group_concat(indexflag, '') from (select indexflag from sales order by id)").toString(),
        QString("cde"));
    QCOMPARE(
        home.value("select group_concat(indexflag, '') from (select indexflag from SalesMX order by id)").toString(),
        QString("cd"));
    // Stock and the customer keep what the orders did.
    QCOMPARE(home.value("select kcl from product").toInt(), 5);
    QCOMPARE(
        home.value("select company_field1 || '/' || company_income from company where company_key='k1'").toString(),
        QString("50.0/7"));
    QVERIFY(w->isVisible());

    // Nothing older left: the same purge again reports success and deletes nothing.
    home.prompts->clear();
    w->Command1->click();
    QVERIFY(purged(w));
    QCOMPARE(home.prompts->lastText(), QString("数据已成功清理"));
    QCOMPARE(home.count("sales"), 3);
}

void TestOrderPurge::refusedOrCancelled_data()
{
    QTest::addColumn<QString>("dayText");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<bool>("answerOk");
    QTest::addColumn<QStringList>("messages");
    const QString question = "清除将无法恢复，你真要清除数据吗？";
    QTest::newRow("cancel") << "2030-01-01" << true << false << QStringList { question };
    QTest::newRow("not a date") << "明年" << true << true << QStringList { "日期格式不正确，没有清除任何数据" };
    QTest::newRow("impossible date") << "2025-02-30" << true << true
                                     << QStringList { "日期格式不正确，没有清除任何数据" };
    QTest::newRow("not an administrator") << "2030-01-01" << false << true << QStringList { "您无权清除历史数据" };
}

void TestOrderPurge::refusedOrCancelled()
{
    QFETCH(QString, dayText);
    QFETCH(bool, admin);
    QFETCH(bool, answerOk);
    QFETCH(QStringList, messages);
    TestHome home;
    if (!admin)
        home.loginAs("system", QString(TestHome::allRights()).replace("per=1;", "per=0;"));
    order(home, "2020-01-01 10:00:00", "a");
    auto *w = WindowRegistry::instance().open<delData>();
    w->Text1->setText(dayText);
    home.prompts->answers.enqueue(answerOk ? PromptAnswer::Ok : PromptAnswer::Cancel);
    w->Command1->click();
    QVERIFY(!w->purging());
    QCOMPARE(home.prompts->texts(), messages);
    QCOMPARE(home.count("sales"), 1);
    QCOMPARE(home.count("SalesMX"), 1);
    // The rule itself refuses too, whoever calls it.
    if (!admin)
        QCOMPARE(
            OrderPurge::run(home.db(), Operator::current(), QDate(2030, 1, 1)).error(), QString("您无权清除历史数据"));
    QCOMPARE(home.count("sales"), 1);
}

void TestOrderPurge::headersAndLinesGoTogether()
{
    TestHome home;
    order(home, "2020-01-01 10:00:00", "a");
    order(home, "2020-02-01 10:00:00", "b");
    // The lines cannot be deleted: the headers deleted before must come back.
    home.exec("create trigger keep_lines before delete on SalesMX begin select raise(abort, 'locked'); end");
    auto *w = WindowRegistry::instance().open<delData>();
    w->Text1->setText("2030-01-01");
    w->Command1->click();
    QVERIFY(purged(w));
    QCOMPARE(home.prompts->lastText(), QString("数据清理失败，没有清除任何数据"));
    QCOMPARE(home.prompts->asked.last().icon, PromptIcon::Critical);
    QCOMPARE(home.count("sales"), 2);
    QCOMPARE(home.count("SalesMX"), 2);
}

namespace
{
// Stored dates of old and imported rows, and whether a purge up to 2025-12-13 takes them.
struct Stored {
    QVariant date;
    bool goes;
};
QList<Stored> storedDates()
{
    const QVariant null { QMetaType(QMetaType::QString) };
    return {
        { "2025-12-12 18:00:00", true },
        { "2025-12-13 00:00:00", true }, // the day's midnight
        { "2025-12-13", true },
        { "2025-12-13T00:00:00", true },
        { "2025-12-13 00:00:01", false },
        { "2025/12/1 10:00", true }, // sorted as a text it came after the day
        { "1/5/2026 12:30", false }, // sorted as a text it came before; no form reads it as an old date
        { "2025-1-5", true },
        { "2025.3.9 8:05", true },
        { FormatShortDate(QDate(2025, 12, 1), true) + " 09:00", true },
        { "2026-01-05 12:00:00", false },
        { "2024-02-30", false }, // no such day: kept, as every row that is no date
        { "2025-12-12 25:00", false },
        { "not a date", false },
        { "", false },
        { null, false },
    };
}

// One order per stored date, its lines carrying the same date, and one order of many
// lines whose own dates differ from their header's.
void fillOrders(const TestHome &home)
{
    const QList<Stored> dates = storedDates();
    Db::Transaction tx(home.db());
    for (int i = 0; i < dates.size(); ++i) {
        const QString key = QStringLiteral("o%1").arg(i);
        home.insert("sales", { { "salesdate", dates.at(i).date }, { "indexflag", key }, { "company_key", "k1" } });
        for (int l = 0; l < 3; ++l)
            home.insert(
                "SalesMX", { { "salesdate", dates.at(i).date }, { "indexflag", key }, { "productname", "饭" } });
    }
    home.insert("sales", { { "salesdate", "2025-06-01 12:00:00" }, { "indexflag", "many" } });
    for (int l = 0; l < 60; ++l)
        home.insert("SalesMX",
            { { "salesdate", l % 3 == 0 ? QVariant("2026-06-01 12:00:00") : QVariant("2025-06-01 12:00:00") },
                { "indexflag", "many" }, { "mxOther", l } });
    tx.commit();
}

QString left(const TestHome &home, const QString &table)
{
    return home
        .value(QStringLiteral("select group_concat(indexflag || ':' || n, ',') from (select indexflag, "
                              "count(*) n from %1 group by indexflag order by indexflag)")
                   .arg(table))
        .toString();
}
}

void TestOrderPurge::storedDatesAreReadAsDates()
{
    // The same rows go in one step as in the smallest steps: one order a write, three ids a
    // read; and as in writes planned large that the clock ends after their first order.
    const OrderPurge::Steps tiny { 3, 1, 0 };
    const OrderPurge::Steps clockBound { 20000, 1000, 100000, 0 };
    QStringList results;
    for (const OrderPurge::Steps &steps : { OrderPurge::Steps {}, tiny, clockBound }) {
        TestHome home;
        fillOrders(home);
        const auto done = OrderPurge::run(home.db(), Operator::current(), QDate(2025, 12, 13), steps);
        QVERIFY2(done.ok(), qPrintable(done.error()));
        const QList<Stored> dates = storedDates();
        int gone = 0;
        for (int i = 0; i < dates.size(); ++i) {
            const QString key = QStringLiteral("o%1").arg(i);
            const QString what = dates.at(i).date.isNull() ? QStringLiteral("null") : dates.at(i).date.toString();
            QVERIFY2(home.count("sales", "indexflag = ?", { key }) == (dates.at(i).goes ? 0 : 1), qPrintable(what));
            QVERIFY2(home.count("SalesMX", "indexflag = ?", { key }) == (dates.at(i).goes ? 0 : 3), qPrintable(what));
            gone += dates.at(i).goes ? 1 : 0;
        }
        // The order of many lines goes, but not its lines of a later date.
        QCOMPARE(home.count("sales", "indexflag = 'many'"), 0);
        QCOMPARE(home.count("SalesMX", "indexflag = 'many'"), 20);
        QCOMPARE(done->orders, qint64(gone + 1));
        QCOMPARE(done->lines, qint64(3 * gone + 40));
        results << left(home, "sales") + '/' + left(home, "SalesMX");
    }
    QCOMPARE(results.at(1), results.at(0));
    QCOMPARE(results.at(2), results.at(0));
}

void TestOrderPurge::stoppedBetweenStepsLeavesWholeOrders()
{
    // However many steps ran before the stop (or a kill), each order is there whole, or
    // gone with its lines that were due.
    for (int stopAfter = 1; stopAfter < 40; stopAfter += 3) {
        TestHome home;
        fillOrders(home);
        OrderPurge purge(home.db(), Operator::current(), QDate(2025, 12, 13), { 4, 1, 0 });
        QVERIFY(purge.start().ok());
        for (int i = 0; i < stopAfter && purge.step(); ++i) { }
        const QList<Stored> dates = storedDates();
        for (int i = 0; i < dates.size(); ++i) {
            const QString key = QStringLiteral("o%1").arg(i);
            const int header = home.count("sales", "indexflag = ?", { key });
            const int lines = home.count("SalesMX", "indexflag = ?", { key });
            QVERIFY2((header == 1 && lines == 3) || (header == 0 && lines == 0),
                qPrintable(QStringLiteral("stopped after %1 steps: order %2 has %3 header, %4 lines")
                               .arg(stopAfter)
                               .arg(i)
                               .arg(header)
                               .arg(lines)));
        }
        QVERIFY(purge.progress() >= 0 && purge.progress() <= 1000);
    }
}

void TestOrderPurge::barMovesWithTheDeletes()
{
    // One read finds every due order; the writes then delete one order each. Each write
    // moves the bar on, and the bar never goes back.
    TestHome home;
    {
        Db::Transaction tx(home.db());
        for (int i = 0; i < 40; ++i)
            order(home, "2020-01-01 10:00:00", QStringLiteral("o%1").arg(i));
        order(home, "2029-01-01 10:00:00", "kept");
        tx.commit();
    }
    OrderPurge purge(home.db(), Operator::current(), QDate(2025, 12, 13), { 20000, 1, 0 });
    QVERIFY(purge.start().ok());
    int last = purge.progress();
    QStringList stood; // progress of each write that did not move the bar
    for (;;) {
        const qint64 before = purge.outcome().orders;
        if (!purge.step())
            break;
        const int at = purge.progress();
        QVERIFY2(at >= last, qPrintable(QStringLiteral("%1 after %2").arg(at).arg(last)));
        if (purge.outcome().orders > before && at == last)
            stood << QString::number(at);
        last = at;
    }
    QVERIFY2(purge.finished(), qPrintable(purge.error()));
    QCOMPARE(purge.outcome().orders, qint64(40));
    QCOMPARE(purge.progress(), 1000);
    QCOMPARE(stood, QStringList());
}

namespace
{
// A shop of `count` orders of `lines` lines each: `due` of them lie before the purge's day
// (keys "d…"), the others after it ("k…"). The ids run with the dates as a shop's do,
// against them as after an import of older orders, or take the due ones every other id.
enum class Layout { Oldest, Newest, Mixed };
void fillShop(const TestHome &home, const QDate &day, int count, int due, Layout layout, int lines = 3)
{
    Db::Transaction tx(home.db());
    // Each statement prepared once: an insert compiles the tables' triggers.
    QSqlQuery header(home.db());
    QSqlQuery line(home.db());
    QVERIFY(header.prepare("insert into sales (salesdate, indexflag, company_key) values (?, ?, 'k1')"));
    QVERIFY(line.prepare("insert into SalesMX (salesdate, indexflag, productname) values (?, ?, '饭')"));
    for (int i = 0; i < count; ++i) {
        int n = layout == Layout::Newest ? count - 1 - i : i; // days from the first order's
        if (layout == Layout::Mixed)
            n = i % 2 == 0 && i / 2 < due ? -count + i : count + i;
        const bool isDue = layout == Layout::Mixed ? n < 0 : n < due;
        const QString key = QStringLiteral("%1%2").arg(isDue ? 'd' : 'k').arg(i);
        const QString at = isoDate(day.addDays(layout == Layout::Mixed ? n : n - due)) + QStringLiteral(" 12:00:00");
        header.addBindValue(at);
        header.addBindValue(key);
        QVERIFY(header.exec());
        for (int l = 0; l < lines; ++l) {
            line.addBindValue(at);
            line.addBindValue(key);
            QVERIFY(line.exec());
        }
    }
    tx.commit();
}
}

void TestOrderPurge::barIsTheShareDeleted_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<bool>("everyForm"); // before them, one order of each stored form (fillOrders)
    QTest::newRow("oldest orders first") << int(Layout::Oldest) << false;
    QTest::newRow("oldest orders last") << int(Layout::Newest) << false;
    QTest::newRow("due orders every other") << int(Layout::Mixed) << false;
    // Old and imported forms: the start's count over the date index misses some due
    // orders and takes some rows that are no date.
    QTest::newRow("dates of every form first") << int(Layout::Oldest) << true;
}

void TestOrderPurge::barIsTheShareDeleted()
{
    // After every step the bar stands within ten points of the share of the due orders
    // that are gone, the lines' own pass included; reads and writes small, so that they
    // take turns.
    QFETCH(int, layout);
    QFETCH(bool, everyForm);
    TestHome home;
    const QDate day(2025, 12, 13);
    QStringList dueKeys { QStringLiteral("indexflag glob 'd*'") };
    if (everyForm) {
        fillOrders(home);
        dueKeys << QStringLiteral("indexflag = 'many'");
        const QList<Stored> dates = storedDates();
        for (int i = 0; i < dates.size(); ++i)
            if (dates.at(i).goes)
                dueKeys << QStringLiteral("indexflag = 'o%1'").arg(i);
    }
    fillShop(home, day, 300, 140, Layout(layout));
    const QString isDue = dueKeys.join(QStringLiteral(" or "));
    const int due = home.count("sales", isDue);
    QVERIFY(due > 0);
    const Db::BatchWrites writes(home.db());
    OrderPurge purge(home.db(), Operator::current(), day, { 30, 3, 1000000, 1000000 });
    QVERIFY(purge.start().ok());
    QStringList off; // the steps whose bar stood away from the share
    int steps = 0, between = 0;
    while (purge.step()) {
        ++steps;
        const double share = 100.0 * (due - home.count("sales", isDue)) / due;
        const double bar = purge.progress() / 10.0;
        if (share > 0 && share < 100)
            ++between;
        if (qAbs(bar - share) > 10)
            off << QStringLiteral("step %1: bar %2%, deleted %3%").arg(steps).arg(bar).arg(share, 0, 'f', 1);
    }
    QVERIFY2(purge.finished(), qPrintable(purge.error()));
    QCOMPARE(home.count("sales", isDue), 0);
    QVERIFY2(between >= 3, qPrintable(QString::number(between)));
    QVERIFY2(off.isEmpty(), qPrintable(off.join(QStringLiteral("; "))));
    QCOMPARE(purge.progress(), 1000);
}

void TestOrderPurge::windowBarIsTheShareDeleted()
{
    // The purge window as the operator runs it, on a shop whose old orders come first. At a
    // few points of the purge, a tenth of the way apart at least, another PC takes the write
    // lock, so that nothing more is deleted while the bar is read: it stands within ten
    // points of the share deleted.
    TestHome home;
    const QDate day(2025, 12, 13);
    // One line an order: the lines' triggers make the filling the slow part of the test.
    // Enough due orders for a few of the purge's batches however large they grow (a
    // thousand at the most), also once a loaded machine lets the test in late.
    const int due = 2800;
    fillShop(home, day, due + 700, due, Layout::Oldest, 1);
    auto *w = WindowRegistry::instance().open<delData>();
    w->Text1->setText(FormatShortDate(day, true));
    w->Command1->click();
    QVERIFY(w->purging());
    auto *box = w->findChild<QProgressDialog *>();
    QVERIFY(box);
    auto *bar = box->findChild<QProgressBar *>();
    QVERIFY(bar);
    const auto shown = [bar] { return bar->maximum() > 0 ? 100.0 * bar->value() / bar->maximum() : 0.0; };
    QStringList points;
    double next = 0; // the bar passes it before the next point
    while (w->purging()) {
        if (!QTest::qWaitFor([&] { return !w->purging() || shown() > next; }, 15000))
            QFAIL("the bar stood still");
        if (!w->purging())
            break;
        OtherPcLock other(home, OtherPcLock::Hold::Write);
        const double share = 100.0 * (due - home.count("sales", "indexflag glob 'd*'")) / due;
        // Its last orders went before the lock: that is its end, whose box closes, not a
        // point on the way.
        if (share >= 100)
            break;
        // What the purge wrote before the lock is told within a moment; it writes no more.
        const bool near = QTest::qWaitFor([&] { return qAbs(shown() - share) <= 10; }, 2000);
        points << QStringLiteral("bar %1%, deleted %2%").arg(shown()).arg(share, 0, 'f', 1);
        QVERIFY2(near, qPrintable(points.join(QStringLiteral("; "))));
        next = shown() + 10;
        other.release();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!w->purging(), 15000);
    QCOMPARE(home.prompts->lastText(), QString("数据已成功清理"));
    QCOMPARE(home.count("sales", "indexflag glob 'd*'"), 0);
    QCOMPARE(home.count("sales"), 700);
    QVERIFY2(points.size() >= 2, qPrintable(points.join(QStringLiteral("; "))));
}

void TestOrderPurge::waitingCallEndsTheBatch()
{
    // Writes planned large that the clock never ends: the first one deletes every due
    // order, unless a call waits to be logged; then it commits after its next order.
    const OrderPurge::Steps large { 20000, 1000, 1000000, 1000000 };
    const QDate day(2025, 12, 13);
    TestHome plain;
    fillOrders(plain);
    const auto reference = OrderPurge::run(plain.db(), Operator::current(), day, large);
    QVERIFY(reference.ok());

    TestHome home;
    fillOrders(home);
    OrderPurge purge(home.db(), Operator::current(), day, large);
    QVERIFY(purge.start().ok());
    qint64 writes = 0;
    {
        const Db::UrgentWrite call;
        for (int i = 0; i < 6 && purge.step(); ++i) {
            const qint64 before = writes;
            writes = purge.outcome().orders;
            QVERIFY2(writes - before <= 1, qPrintable(QString::number(writes - before)));
        }
    }
    QVERIFY(writes >= 2);
    QVERIFY(writes < reference->orders);
    while (purge.step()) { }
    QVERIFY2(purge.finished(), qPrintable(purge.error()));
    QCOMPARE(purge.outcome().orders, reference->orders);
    QCOMPARE(purge.outcome().lines, reference->lines);
    QCOMPARE(left(home, "sales") + '/' + left(home, "SalesMX"), left(plain, "sales") + '/' + left(plain, "SalesMX"));
}

void TestOrderPurge::windowServesEventsWhilePurging()
{
    TestHome home;
    fillOrders(home);
    auto *w = WindowRegistry::instance().open<delData>();
    w->Text1->setText("2025-12-13");
    // Queued before the click: it runs while the purge is under way, after the question
    // and before the message that ends it.
    QStringList seenDuring;
    QTimer::singleShot(0, w, [&] { seenDuring = home.prompts->texts(); });
    w->Command1->click();
    QVERIFY(w->purging() && !w->Command1->isEnabled());
    QVERIFY(purged(w));
    QCOMPARE(seenDuring, QStringList { "清除将无法恢复，你真要清除数据吗？" });
    QCOMPARE(home.prompts->lastText(), QString("数据已成功清理"));
    QCOMPARE(home.count("sales", "indexflag = 'o0'"), 0);
    QVERIFY(w->Command1->isEnabled());
}

void TestOrderPurge::purgesBesideTheWindow()
{
    // Another PC holds the write lock; this window's thread releases it from a timer 300 ms
    // later. A purge on the window's thread would sleep in its busy wait, the timer would
    // never fire, and the purge would fail after the busy timeout: beside the window, the
    // purge waits on its own thread and then finishes.
    TestHome home;
    fillOrders(home);
    NoticeLog notices;
    notices.lookAt(QStringLiteral("select count(*) from sales"));
    QSqlDatabase other = notices.other();
    QSqlQuery hold(other);
    QVERIFY(hold.exec(QStringLiteral("begin immediate")));
    QVERIFY(hold.exec(QStringLiteral("insert into sales (indexflag, salesdate) values ('other', '2026-12-01')")));
    bool releasedOnWindowThread = false;
    QTimer::singleShot(300, [&] {
        releasedOnWindowThread = QThread::currentThread() == qApp->thread();
        QSqlQuery(other).exec(QStringLiteral("commit"));
    });
    auto *w = WindowRegistry::instance().open<delData>();
    w->Text1->setText("2025-12-13");
    w->Command1->click();
    QVERIFY(purged(w));
    QVERIFY(releasedOnWindowThread);
    QCOMPARE(home.prompts->lastText(), QString("数据已成功清理"));
    QCOMPARE(home.count("sales", "indexflag = 'o0'"), 0);
    QCOMPARE(home.count("sales", "indexflag = 'other'"), 1);
    // One notice, on the window's thread, once the deletions are committed and visible.
    QCOMPARE(notices.of(QStringLiteral("orderDeleted")).size(), 1);
    QCOMPARE(notices.lookedAt.size(), 1);
    QCOMPARE(notices.lookedAt.first(), notices.look());
}

void TestOrderPurge::cancelledBesideTheWindow()
{
    // Another PC holds the write lock: the purge waits for it beside the window, whose
    // thread shows the progress box meanwhile; the cancel ends the wait at once, and every
    // order is there whole. A second purge, once the other PC is done, takes them.
    TestHome home;
    fillOrders(home);
    const QString shop = QStringLiteral(
        "select (select count(*) from sales where indexflag <> 'other') || '/' || (select count(*) from SalesMX) "
        "|| '/' "
        "|| (select count(*) from SalesMX where indexflag not in (select indexflag from sales))");
    const QString before = home.value(shop).toString();
    NoticeLog notices;
    notices.lookAt(shop);
    QSqlDatabase other = notices.other();
    QSqlQuery hold(other);
    QVERIFY(hold.exec(QStringLiteral("begin immediate")));
    QVERIFY(hold.exec(QStringLiteral("insert into sales (indexflag, salesdate) values ('other', '2026-12-01')")));
    auto *w = WindowRegistry::instance().open<delData>();
    w->Text1->setText("2025-12-13");
    w->Command1->click();
    QVERIFY(w->purging());
    auto *progress = w->findChild<QProgressDialog *>();
    QVERIFY(progress);
    QTRY_VERIFY(progress->isVisible());
    QCOMPARE(progress->labelText(), QString("正在清除历史数据..."));
    QVERIFY(w->purging());

    QElapsedTimer stopping;
    stopping.start();
    // The box's own button, as the operator clicks it.
    auto *cancel = progress->findChild<QPushButton *>();
    QVERIFY(cancel);
    cancel->click();
    QVERIFY(purged(w));
    QVERIFY2(stopping.elapsed() < Db::kBusyMs / 2, qPrintable(QString::number(stopping.elapsed())));
    QCOMPARE(home.prompts->texts(),
        QStringList({ "清除将无法恢复，你真要清除数据吗？", "数据清理没有完成：已清除 0 张订单，其余数据没有清除" }));
    QVERIFY(!w->findChild<QProgressDialog *>());
    QVERIFY(w->Command1->isEnabled());
    QVERIFY(hold.exec(QStringLiteral("commit")));
    QCOMPARE(home.value(shop).toString(), before);
    QCoreApplication::processEvents();
    QCOMPARE(notices.of(QStringLiteral("orderDeleted")).size(), 0);

    home.prompts->clear();
    w->Command1->click();
    QVERIFY(purged(w));
    QCOMPARE(home.prompts->lastText(), QString("数据已成功清理"));
    QCOMPARE(home.count("sales", "indexflag = 'o0'"), 0);
    QCOMPARE(home.count("sales", "indexflag = 'other'"), 1);
    QTRY_COMPARE(notices.of(QStringLiteral("orderDeleted")).size(), 1);
}

void TestOrderPurge::parseDay_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("day"); // invalid: none
    QTest::newRow("shown form") << FormatShortDate(QDate(2025, 3, 9), true) << QDate(2025, 3, 9);
    QTest::newRow("ISO with blanks") << " 2025-03-09 " << QDate(2025, 3, 9);
    QTest::newRow("slashes") << "2025/3/9" << QDate(2025, 3, 9);
    QTest::newRow("with a time") << "2025-03-09 10:30" << QDate(2025, 3, 9);
    QTest::newRow("no such day") << "2025-02-29" << QDate();
    QTest::newRow("empty") << "" << QDate();
    QTest::newRow("words") << "yesterday" << QDate();
}

void TestOrderPurge::parseDay()
{
    QFETCH(QString, text);
    QFETCH(QDate, day);
    const auto parsed = OrderPurge::parseDay(text);
    QCOMPARE(parsed.has_value(), day.isValid());
    if (parsed)
        QCOMPARE(*parsed, day);
}

QTEST_MAIN(TestOrderPurge)
#include "tst_orderpurge.moc"
