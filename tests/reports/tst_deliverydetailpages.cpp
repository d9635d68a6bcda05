// The delivery detail's reading (its copy of the lines, read back by page, with the count
// and the totals of that copy) gives what reading every line and adding them up gave: the
// lines in order, their count and their exact sums, for every filter, over a shop of many
// customers, days, dishes and discounts, and again after an order is edited, dispatched and
// deleted. The list's model reads the same lines however it is scrolled, and the export
// writes every line.
#include "TestHome.h"

#include "core/Database.h"
#include "reports/DeliveryDetailModel.h"
#include "reports/DeliveryDetailQuery.h"
#include "reports/DeliveryDetailReading.h"
#include "reports/KeysetRows.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <unistd.h>

namespace
{

// The lines as the list read them before: every line at once, joined with its order and
// the order's customer, with the totals added up line by line.
struct Reference {
    QStringList lines; // one text per line, all its fields
    qint64 count = 0;
    Money quantity;
    Money amount;
};

QString lineText(const DeliveryDetailLine &l)
{
    return QStringList { l.salesDate, l.orderNo, l.address, l.dish, cellText(l.price), cellText(l.quantity),
        cellText(l.amount), l.deliveryPerson }
        .join(QLatin1Char('|'));
}

QString where(const DeliveryDetailFilter &f, QVariantList &values)
{
    QStringList terms;
    if (f.from) {
        terms << "m.salesdate >= ?";
        values << f.from->toString("yyyy-MM-dd");
    }
    if (f.to) {
        terms << "m.salesdate <= ?";
        values << f.to->addDays(1).toString("yyyy-MM-dd") + " 00:00:00";
    }
    if (!f.dish.isEmpty() && f.dish != "全部") {
        terms << "m.productname = ?";
        values << f.dish;
    }
    if (!f.deliveryPerson.isEmpty() && f.deliveryPerson != "全部") {
        terms << "s.sales_connect = ?";
        values << f.deliveryPerson;
    }
    if (!f.addressFragment.isEmpty()) {
        terms << "c.company_address like ? escape '\\'";
        values << Db::likeContains(f.addressFragment);
    }
    return terms.isEmpty() ? QString() : " where " + terms.join(" and ");
}

Reference oldList(const QSqlDatabase &db, const DeliveryDetailFilter &f)
{
    QVariantList values;
    const QString sql = "select s.salesdate, s.orderno, c.company_address, m.productname, m.price, m.num, "
                        "m.unitprice, s.sales_connect from SalesMX m join sales s on s.indexflag = m.indexflag "
                        "join company c on c.company_key = s.company_key"
        + where(f, values) + " order by m.salesdate desc, m.id";
    QSqlQuery q = Db::run(db, sql, values);
    Reference r;
    while (q.next()) {
        DeliveryDetailLine l;
        l.salesDate = q.value(0).isNull() ? QString() : q.value(0).toString();
        l.orderNo = q.value(1).toString();
        l.address = q.value(2).toString();
        l.dish = q.value(3).toString();
        l.price = q.value(4);
        l.quantity = q.value(5);
        l.amount = q.value(6);
        l.deliveryPerson = q.value(7).toString();
        if (const auto n = Money::fromVariant(l.quantity))
            r.quantity = r.quantity.plus(*n).value_or(r.quantity);
        if (const auto a = Money::fromVariant(l.amount))
            r.amount = r.amount.plus(*a).value_or(r.amount);
        r.lines << lineText(l);
        ++r.count;
    }
    return r;
}

// The export as it was: one statement over every line, on the line's own customer.
QStringList oldExport(const QSqlDatabase &db, const DeliveryDetailFilter &f)
{
    QVariantList values;
    const QString sql = "select s.orderno, m.salesdate, c.company_address, m.productname, m.price, m.num, "
                        "m.unitprice, s.sales_connect from SalesMX m join sales s on s.indexflag = m.indexflag "
                        "join company c on c.company_key = m.company_key"
        + where(f, values) + " order by m.salesdate desc, m.id";
    QSqlQuery q = Db::run(db, sql, values);
    QStringList out;
    while (q.next())
        out << QStringList { q.value(0).toString(), DeliveryDetailQuery::shownMoment(q.value(1).toString()),
            q.value(2).toString(), q.value(3).toString(), cellText(q.value(4)), cellText(q.value(5)),
            cellText(q.value(6)), q.value(7).toString() }
                   .join('|');
    return out;
}

QStringList exportText(const QSqlDatabase &db, const DeliveryDetailFilter &f)
{
    QStringList out;
    DeliveryDetailQuery(db).exportRows(f, [&out](const QVariantList &row) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << cellText(v);
        out << cells.join('|');
        return true;
    });
    return out;
}

const QStringList kDishes { "宫保鸡丁", "米饭", "鱼香肉丝", "可乐", "红烧肉" };
const QStringList kPeople { "小王", "小李", "小张" };

// 40 customers, 70 days, 450 orders of one to four lines (about 1,100 lines, past the
// export's page), discounts, moments shared by several orders, odd stored values; a line
// without its order, an order without its customer and a line without a date.
void addShop(TestHome &home)
{
    QSqlDatabase db = home.db();
    Db::exec(db, "begin");
    for (int c = 0; c < 40; ++c)
        home.addCustomer(QString("客户%1").arg(c),
            { { "company_key", QString("K%1").arg(c) },
                { "company_address", c % 7 == 0 ? QString("满50%减5_%1号").arg(c) : QString("人民路%1号").arg(c) } });
    const QDate first(2026, 10, 6);
    for (int o = 0; o < 450; ++o) {
        const QString flag = QString("F%1").arg(o);
        const QString key = QString("K%1").arg((o * 7) % 40);
        const QDate day = first.addDays((o * 13) % 70);
        // Every fifth order shares its moment with another one.
        const QString moment
            = day.toString("yyyy-MM-dd") + QString(" %1:00:00").arg(10 + (o % 5 == 0 ? 0 : o % 10), 2, 10, QChar('0'));
        home.insert("sales",
            { { "indexflag", flag }, { "company_key", key }, { "salesdate", moment },
                { "orderno", day.toString("yyMMdd") + QString("-%1").arg(o, 5, 10, QChar('0')) },
                { "sales_connect", kPeople.at(o % 3) } });
        for (int l = 0; l < 1 + o % 4; ++l) {
            const double price = 3.5 + (o + l) % 9 * 1.25;
            const int num = 1 + (o * l) % 4;
            const double zk = (o % 6 == 0) ? 88 : 100;
            QVariant amount = price * num * zk / 100.0;
            QVariant quantity = num;
            if (o == 17 && l == 0)
                amount = QString("赠送"); // text: adds nothing
            if (o == 18 && l == 0)
                quantity = QVariant(); // no quantity
            if (o == 19 && l == 0)
                quantity = 2.5; // a fraction
            home.insert("SalesMX",
                { { "indexflag", flag }, { "company_key", key }, { "salesdate", moment },
                    { "productname", kDishes.at((o + l) % kDishes.size()) }, { "price", price }, { "num", quantity },
                    { "zk", zk }, { "unitprice", amount } });
        }
    }
    home.insert("SalesMX",
        { { "indexflag", "GONE" }, { "company_key", "K1" }, { "salesdate", "2026-11-01 10:00:00" },
            { "productname", "米饭" }, { "price", 1 }, { "num", 7 }, { "unitprice", 7 } });
    home.insert("sales",
        { { "indexflag", "NOCUST" }, { "company_key", "KX" }, { "salesdate", "2026-11-02 10:00:00" },
            { "orderno", "261102-99999" } });
    home.insert("SalesMX",
        { { "indexflag", "NOCUST" }, { "company_key", "KX" }, { "salesdate", "2026-11-02 10:00:00" },
            { "productname", "米饭" }, { "price", 1 }, { "num", 9 }, { "unitprice", 9 } });
    home.insert("sales", { { "indexflag", "NODATE" }, { "company_key", "K2" }, { "orderno", "X-1" } });
    home.insert("SalesMX",
        { { "indexflag", "NODATE" }, { "company_key", "K2" }, { "productname", "可乐" }, { "price", 3 }, { "num", 1 },
            { "unitprice", 3 } });
    Db::exec(db, "commit");
}

DeliveryDetailFilter filter(std::optional<QDate> from, std::optional<QDate> to, const QString &dish = {},
    const QString &person = {}, const QString &address = {})
{
    DeliveryDetailFilter f;
    f.from = from;
    f.to = to;
    f.dish = dish;
    f.deliveryPerson = person;
    f.addressFragment = address;
    return f;
}

QList<DeliveryDetailFilter> filters()
{
    return {
        filter(std::nullopt, std::nullopt), filter(QDate(2026, 10, 20), QDate(2026, 11, 30)),
        filter(QDate(2026, 10, 6), QDate(2026, 10, 6)), filter(QDate(2026, 10, 1), QDate(2026, 12, 31), "米饭"),
        filter(std::nullopt, std::nullopt, "全部", "小李"),
        filter(QDate(2026, 10, 1), QDate(2026, 12, 31), QString(), "全部", "50%减5_"),
        filter(QDate(2026, 11, 1), QDate(2026, 10, 1)), // reversed: none
    };
}

// The reading of `f`, with the first page it handed over as soon as it was read.
struct Taken {
    std::shared_ptr<DeliveryDetailReading> reading;
    QStringList firstPage;
};

Taken makeReading(const QSqlDatabase &db, const DeliveryDetailFilter &f, int firstPageSize)
{
    Taken out;
    JobControl stop;
    DeliveryDetailReading::Made made = DeliveryDetailReading::make(
        db.databaseName(), f, firstPageSize,
        [&out](const QList<DeliveryDetailLine> &first) {
            for (const DeliveryDetailLine &l : first)
                out.firstPage << lineText(l);
        },
        stop);
    if (!made)
        qFatal("no reading: %s", qPrintable(made.error()));
    out.reading = made.value();
    return out;
}

// Every line of the reading, read back a page of `n` at a time.
QStringList paged(const DeliveryDetailReading &reading, int n)
{
    QStringList out;
    for (qint64 first = 0; first < reading.count(); first += n) {
        const Result<QList<DeliveryDetailLine>> page = reading.lines(first, n);
        if (!page)
            qFatal("page not read: %s", qPrintable(page.error()));
        for (const DeliveryDetailLine &l : page.value())
            out << lineText(l);
    }
    return out;
}

void compareAll(const QSqlDatabase &db)
{
    for (const DeliveryDetailFilter &f : filters()) {
        const Reference want = oldList(db, f);
        const Taken made = makeReading(db, f, 7);
        QCOMPARE(made.firstPage, want.lines.mid(0, 7));
        QCOMPARE(paged(*made.reading, 7), want.lines);
        QCOMPARE(paged(*made.reading, 200), want.lines);
        const DeliveryDetailTotals totals = made.reading->totals();
        QCOMPARE(totals.lines, want.count);
        QCOMPARE(totals.quantityTotal.units(), want.quantity.units());
        QCOMPARE(totals.amountTotal.units(), want.amount.units());
        QCOMPARE(exportText(db, f), oldExport(db, f));
    }
}

}

class TestDeliveryDetailPages : public QObject
{
    Q_OBJECT
private slots:
    void pagesAndTotalsEqualTheWholeList_data();
    void pagesAndTotalsEqualTheWholeList();
    void modelShowsEveryLineWhereverItIsScrolled();
    void keysetRowsReadTheKeysOfThePagesShown();
    void readingsCopyIsPrivateAndGoesWithIt();
    void eachThreadReadsOnAConnectionOfItsOwn();
    void copiesOfAKilledRunGoAtTheNextStart();
};

void TestDeliveryDetailPages::pagesAndTotalsEqualTheWholeList_data()
{
    QTest::addColumn<bool>("shared");
    QTest::newRow("one PC (WAL): one read") << false;
    // A file other PCs share keeps a rollback journal: its lines are copied in pieces.
    QTest::newRow("shared file: read in pieces") << true;
}

void TestDeliveryDetailPages::pagesAndTotalsEqualTheWholeList()
{
    QFETCH(bool, shared);
    TestHome home;
    const auto standalone = qScopeGuard([] { Db::setJournal(Db::Journal::Wal); });
    if (shared) {
        Db::setJournal(Db::Journal::Rollback);
        Db::closeAll();
        QCOMPARE(home.value("pragma journal_mode").toString(), QString("delete"));
    }
    addShop(home);
    const QSqlDatabase db = home.db();
    QVERIFY(oldList(db, filter(std::nullopt, std::nullopt)).count > 1000);
    compareAll(db);

    // An order edited (a line's quantity and amount, a line added), one dispatched, one
    // deleted with its lines, and the customer of another gone.
    home.exec("update SalesMX set num = 6, unitprice = 33.3 where id = (select min(id) from SalesMX where "
              "indexflag = 'F40')");
    home.insert("SalesMX",
        { { "indexflag", "F40" }, { "company_key", "K0" }, { "salesdate", "2026-10-19 10:00:00" },
            { "productname", "红烧肉" }, { "price", 28 }, { "num", 1 }, { "zk", 88 }, { "unitprice", 24.64 } });
    home.exec("update sales set ckflag = '1', ckdate = '2026-12-01', sales_connect = '小张' where indexflag = 'F41'");
    home.exec("delete from SalesMX where indexflag = 'F42'");
    home.exec("delete from sales where indexflag = 'F42'");
    home.exec("delete from company where company_key = 'K21'");
    compareAll(db);
}

void TestDeliveryDetailPages::modelShowsEveryLineWhereverItIsScrolled()
{
    TestHome home;
    addShop(home);
    const QSqlDatabase db = home.db();
    const DeliveryDetailFilter f = filter(std::nullopt, std::nullopt);
    const Reference want = oldList(db, f);
    QList<DeliveryDetailLine> first;
    JobControl stop;
    DeliveryDetailReading::Made made = DeliveryDetailReading::make(
        db.databaseName(), f, DeliveryDetailModel::kPageSize,
        [&first](const QList<DeliveryDetailLine> &page) { first = page; }, stop);
    QVERIFY2(made.ok(), qPrintable(made.error()));

    DeliveryDetailModel model;
    model.showFirstPage(first);
    QCOMPARE(model.rowCount(), DeliveryDetailModel::kPageSize); // the first page, no totals row yet
    QVERIFY(model.totalling());
    model.setReading(made.value());
    QCOMPARE(model.rowCount(), int(want.count) + 1);

    auto shown = [&model](int row) {
        QStringList cells;
        for (int c = 1; c < model.columnCount(); ++c)
            cells << model.cellText(row, c);
        return cells.join('|');
    };
    auto expected = [&want](int row) {
        QStringList f = want.lines.at(row).split('|');
        f[0] = DeliveryDetailQuery::shownMoment(f[0]);
        return f.join('|');
    };
    // From the end first (a jump: the key found by its place), then from the top.
    for (int row = int(want.count) - 1; row >= 0; row -= 97)
        QCOMPARE(shown(row), expected(row));
    for (int row = 0; row < want.count; ++row) {
        QCOMPARE(model.cellText(row, 0), QString::number(row + 1));
        QCOMPARE(shown(row), expected(row));
    }
    const int total = int(want.count);
    QCOMPARE(model.cellText(total, 5), DeliveryDetailModel::totalsCaption());
    QCOMPARE(model.cellText(total, 6), want.quantity.toText());
    QCOMPARE(model.cellText(total, 7), want.amount.toText());
}

void TestDeliveryDetailPages::keysetRowsReadTheKeysOfThePagesShown()
{
    // (The rows themselves are compared in the band report's tests.)
    TestHome home;
    Db::exec(home.db(), "begin");
    for (int c = 0; c < 2500; ++c)
        home.addCustomer(QString("客户%1").arg(c));
    Db::exec(home.db(), "commit");
    KeysetRows rows(home.db(), "company", "id", "id desc");
    QCOMPARE(rows.count(), 2501);
    QCOMPARE(rows.read(home.db(), 0, 30).size(), 30);
    QVERIFY(rows.keysRead() < rows.count());
    const QList<ReportRow> last = rows.read(home.db(), 2490, 30);
    QCOMPARE(last.size(), 11);
    QCOMPARE(last.last().value("company_name").toString(), QString("堂吃"));
    QCOMPARE(last.first().value("company_name").toString(), QString("客户9"));
}

void TestDeliveryDetailPages::readingsCopyIsPrivateAndGoesWithIt()
{
    TestHome home;
    addShop(home);
    const DeliveryDetailFilter f = filter(std::nullopt, std::nullopt);
    Taken made = makeReading(home.db(), f, 7);
    const QString file = made.reading->file();
    const QFileInfo folder(QFileInfo(file).absolutePath());
    // The copy holds the customers' addresses: only this user may enter its folder.
    QVERIFY(QFileInfo::exists(file));
    QCOMPARE(folder.permissions() & (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther),
        QFile::Permissions());
    QCOMPARE(made.reading->lines(0, 3).value().size(), 3); // a reader's connection is open on it
    made.reading.reset();
    QVERIFY(!QFileInfo::exists(folder.absoluteFilePath()));
}

void TestDeliveryDetailPages::eachThreadReadsOnAConnectionOfItsOwn()
{
    // Page readers one after the other, each on a thread that ends before the next begins:
    // the system gives a new thread the id of one that ended, and a connection named after
    // that id belongs to the ended thread (Qt hands it to no other).
    TestHome home;
    addShop(home);
    const DeliveryDetailFilter f = filter(std::nullopt, std::nullopt);
    const Taken made = makeReading(home.db(), f, 7);
    const QStringList want = paged(*made.reading, 50).mid(0, 5);
    QSet<quintptr> ids;
    int readers = 0;
    for (; readers < 8; ++readers) {
        QStringList read;
        QString failure;
        quintptr id = 0;
        std::unique_ptr<QThread> reader(QThread::create([&] {
            id = quintptr(QThread::currentThreadId());
            const Result<QList<DeliveryDetailLine>> page = made.reading->lines(0, 5);
            if (!page)
                failure = page.error();
            else
                for (const DeliveryDetailLine &l : page.value())
                    read << lineText(l);
        }));
        reader->start();
        QVERIFY(reader->wait(10000));
        QVERIFY2(failure.isEmpty(), qPrintable(QString("reader %1: %2").arg(readers).arg(failure)));
        QCOMPARE(read, want);
        ids.insert(id);
    }
    // The case that mattered did happen: some thread had the id of one before it.
    if (ids.size() == readers)
        QSKIP("no thread id came back: nothing shown");
}

void TestDeliveryDetailPages::copiesOfAKilledRunGoAtTheNextStart()
{
    // A copy whose program is gone (a process that has ended), and one of a program that
    // still runs (this test's parent).
    QProcess ended;
    ended.start("true", {});
    QVERIFY(ended.waitForStarted());
    const qint64 gonePid = ended.processId();
    QVERIFY(ended.waitForFinished());
    QVERIFY(gonePid > 0);
    const QDir temp(QDir::tempPath());
    const QString gone
        = temp.filePath(QStringLiteral("%1%2-test").arg(DeliveryDetailReading::kFolderPrefix).arg(gonePid));
    const QString running
        = temp.filePath(QStringLiteral("%1%2-test").arg(DeliveryDetailReading::kFolderPrefix).arg(::getppid()));
    for (const QString &folder : { gone, running }) {
        QVERIFY(QDir().mkpath(folder));
        QFile copy(QDir(folder).filePath("detail.db"));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write("lines");
    }
    const auto tidy = qScopeGuard([&] { QDir(running).removeRecursively(); });
    QVERIFY(DeliveryDetailReading::removeLeftovers() >= 1);
    QVERIFY(!QFileInfo::exists(gone));
    QVERIFY(QFileInfo::exists(running));
}

QTEST_MAIN(TestDeliveryDetailPages)
#include "tst_deliverydetailpages.moc"
