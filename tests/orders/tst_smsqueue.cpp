// The SMS queue row and the delivery person's order notice.
#include "TestHome.h"

#include "core/AppState.h"
#include "core/ConnectionString.h"
#include "core/Database.h"
#include "orders/SmsQueue.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

// The data rows of orderNotice() carry a TicketCustomer inside a QVariant, so Qt's meta-type
// system has to know the type. The macro must stand outside any namespace and after the complete
// type.
Q_DECLARE_METATYPE(TicketCustomer)

// The queue as the order window reaches it: the SMS file beside the database in use
// (not opened when it is missing), the logged-in operator, the clock's day.
static Status queue(
    const QString &recipients, const QString &content, const std::optional<QDateTime> &sendAt = std::nullopt)
{
    // A file that cannot be opened: the queue reports that it cannot be written.
    return SmsQueue::QueueSmsMessage(Db::sms(), app().CurrentUserName, appClock().today(), recipients, content, sendAt);
}

// Qt Test runs each private slot as a test; where a slot has a partner ending in _data, it runs
// once per row of that table. The two table-driven tests only turn text into text. The others
// create a TestHome first, because queue() takes the operator, the day and the database in use
// from global state.
class TestSmsQueue : public QObject
{
    Q_OBJECT
private slots:
    void orderNotice_data();
    void orderNotice();
    void noticeToCourierQueuedAtOnce();
    void scheduledSendStoresItsTime();
    void blankNumberIsRefused();
    void unusableQueueIsReported();
    void rowGoesBesideTheSharedDatabase();
    void recipientsFromNumberBox_data();
    void recipientsFromNumberBox();
};

namespace
{

// The price is a fixed filler: the notice lists names, requests and quantities, and its total is
// passed in separately.
OrderLine line(const QString &name, const QString &quantity, const QString &request = {})
{
    OrderLine l;
    l.name = name;
    l.quantity = quantity;
    l.request = request;
    l.price = QStringLiteral("1");
    return l;
}

// Reads the oldest row into a map from column name to value. An empty table gives an empty map,
// whose missing entries read as null or as an empty string, so a test that expects a null column
// should check the row count or another column as well.
QVariantMap smsRow(const QSqlDatabase &db)
{
    QSqlQuery q = Db::run(db, QStringLiteral("select * from sms order by id"));
    QVariantMap row;
    if (q.next()) {
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            row.insert(r.fieldName(i), r.value(i));
    }
    return row;
}

int smsCount(const QSqlDatabase &db)
{
    return Db::scalar(db, QStringLiteral("select count(*) from sms")).toInt();
}

} // namespace

void TestSmsQueue::orderNotice_data()
{
    QTest::addColumn<TicketCustomer>("customer");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("expected");
    const TicketCustomer zhang { QStringLiteral("张三"), QStringLiteral("12345678"), QStringLiteral("13900000000"),
        QStringLiteral("东风路1号") };
    // Two blanks part the telephone from the mobile number, and the dishes follow one another
    // without a separator, each with its request in parentheses before the quantity.
    const QString body = QStringLiteral("张三/12345678  13900000000/东风路1号[宫保鸡丁(少辣)2份可乐3份]");
    QTest::newRow("35.50") << zhang << "35.50" << body + "总计:35.5元";
    // 35.25 lies halfway between 35.2 and 35.3 and goes to the even digit 2, while 35.75 goes up
    // to 35.8. A trailing zero is dropped, so 35.50 prints as 35.5 and 35.00 as 35.
    QTest::newRow("35.25 to even") << zhang << "35.25" << body + "总计:35.2元";
    QTest::newRow("35.75 to even") << zhang << "35.75" << body + "总计:35.8元";
    QTest::newRow("35.00") << zhang << "35.00" << body + "总计:35元";
    // Both slashes and the two blanks stay even when telephone, mobile and address are empty; only
    // the values between them vanish.
    QTest::newRow("empty columns add nothing") << TicketCustomer { QStringLiteral("李"), {}, {}, {} } << "8"
                                               << QStringLiteral("李/  /[宫保鸡丁(少辣)2份可乐3份]总计:8元");
}

void TestSmsQueue::orderNotice()
{
    QFETCH(TicketCustomer, customer);
    QFETCH(QString, total);
    QFETCH(QString, expected);
    // The first request must come out trimmed, and the all-blank request of the last line must
    // leave no empty parentheses behind.
    const QList<OrderLine> lines { line(QStringLiteral("宫保鸡丁"), QStringLiteral("2"), QStringLiteral(" 少辣 ")),
        line({}, QStringLiteral("9")), // an empty grid row is no order line
        line(QStringLiteral("可乐"), QStringLiteral("3"), QStringLiteral("   ")) };
    QCOMPARE(SmsQueue::orderNotice(customer, lines, total), expected);
}

void TestSmsQueue::noticeToCourierQueuedAtOnce()
{
    TestHome home;
    home.loginAs(QStringLiteral("王五"), TestHome::allRights());
    home.insert(QStringLiteral("industry"), { { "industry", "李四" }, { "py_code", "13800000001" } });
    // A second row with the same name and another number makes the lookup ambiguous on purpose, so
    // the test can fix which number wins.
    home.insert(QStringLiteral("industry"), { { "industry", "李四" }, { "py_code", "13800000002" } });
    const TicketCustomer zhang { QStringLiteral("张三"), QStringLiteral("12345678"), QStringLiteral("13900000000"),
        QStringLiteral("东风路1号") };
    const QString notice = SmsQueue::orderNotice(zhang,
        { line(QStringLiteral("宫保鸡丁"), "2", QStringLiteral("少辣")), line(QStringLiteral("可乐"), "3") },
        QStringLiteral("35.50"));

    const Result<QString> number = SmsQueue::courierNumber(home.db(), QStringLiteral("李四"));
    QVERIFY2(number, qPrintable(number.error()));
    QCOMPARE(*number, QStringLiteral("13800000001")); // the first row of that name
    // The blanks added around the notice must come back from the Content column, which shows that
    // the queue stores the text untrimmed.
    QVERIFY(queue(*number, " " + notice + " ").ok());

    // Checked before the columns, since an empty map from smsRow() would also pass the null check
    // on SendTime.
    QCOMPARE(smsCount(home.smsDb()), 1);
    const QVariantMap row = smsRow(home.smsDb());
    // Without a send time the row gets LmtSend 1 and a null SendTime; scheduledSendStoresItsTime()
    // covers the opposite pair, 0 and a filled time.
    QCOMPARE(row.value("LmtSend").toString(), QStringLiteral("1"));
    QVERIFY(row.value("SendTime").isNull());
    QCOMPARE(row.value("MobilNO").toString(), QStringLiteral("13800000001"));
    QCOMPARE(row.value("Content").toString(),
        QStringLiteral(" 张三/12345678  13900000000/东风路1号[宫保鸡丁(少辣)2份可乐3份]总计:35.5元 "));
    QCOMPARE(row.value("RecState").toString(), QStringLiteral("0"));
    QCOMPARE(row.value("SMSCZZ").toString(), QStringLiteral("王五"));
    QCOMPARE(row.value("RecTime").toString(), QStringLiteral("2026-12-14"));
    // An unknown name is a success with an empty number, not an error. A caller has to handle the
    // empty string itself; passed on to the queue, it is refused as a blank number.
    const Result<QString> nobody = SmsQueue::courierNumber(home.db(), QStringLiteral("无此人"));
    QVERIFY(nobody);
    QCOMPARE(*nobody, QString());
}

void TestSmsQueue::scheduledSendStoresItsTime()
{
    TestHome home;
    // Single-digit parts show the padding: 14:05:09 on 15 December is stored as 20261215140509.
    // RecTime still holds the clock's day, the 14th, not the day of sending.
    const QDateTime at(QDate(2026, 12, 15), QTime(14, 5, 9));
    QVERIFY(queue(QStringLiteral("139;138;"), QStringLiteral("明天见"), at).ok());
    const QVariantMap row = smsRow(home.smsDb());
    QCOMPARE(row.value("LmtSend").toString(), QStringLiteral("0"));
    QCOMPARE(row.value("SendTime").toString(), QStringLiteral("20261215140509"));
    QCOMPARE(row.value("MobilNO").toString(), QStringLiteral("139;138;"));
    QCOMPARE(row.value("RecTime").toString(), QStringLiteral("2026-12-14"));
}

void TestSmsQueue::blankNumberIsRefused()
{
    TestHome home;
    // A null string and one made of blanks are both refused before any row is written, so the
    // table is still empty after the loop.
    for (const QString &number : { QString(), QStringLiteral("   ") }) {
        const Status s = queue(number, QStringLiteral("内容"));
        QVERIFY(!s.ok());
        QCOMPARE(s.error(), QString("短讯未能加入发送队列：没有手机号码"));
    }
    QCOMPARE(smsCount(home.smsDb()), 0);
}

void TestSmsQueue::unusableQueueIsReported()
{
    TestHome home;
    // Here the file still opens but the insert has no table to go to; further down the file itself
    // is gone. Both cases must give the same message.
    Db::exec(home.smsDb(), QStringLiteral("drop table sms"));
    Status s = queue(QStringLiteral("13800000001"), QStringLiteral("内容"));
    QVERIFY(!s.ok());
    QCOMPARE(s.error(), QString("短讯未能加入发送队列：短讯数据库无法打开或写入"));

    // Open connections are closed first, so that the file can be deleted on systems that lock open
    // files and the next call cannot go on using an old handle. SQLite creates a missing file when
    // it opens one, hence the check that none has appeared.
    Db::closeAll();
    QVERIFY(QFile::remove(home.file(QStringLiteral("tavio/SMS.mdb"))));
    s = queue(QStringLiteral("13800000001"), QStringLiteral("内容"));
    QCOMPARE(s.error(), QString("短讯未能加入发送队列：短讯数据库无法打开或写入"));
    QVERIFY(!QFile::exists(home.file(QStringLiteral("tavio/SMS.mdb")))); // never created here
}

void TestSmsQueue::rowGoesBesideTheSharedDatabase()
{
    TestHome home;
    QTemporaryDir share;
    const QString shareQueue = QDir(share.path()).filePath(QStringLiteral("SMS.mdb"));
    {
        // The connection and its query live in this inner block because removeDatabase() must run
        // after the last object using the connection is destroyed.
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("share-setup"));
        raw.setDatabaseName(shareQueue);
        QVERIFY(raw.open());
        QSqlQuery q(raw);
        QVERIFY(q.exec(QStringLiteral("create table sms(id integer primary key autoincrement, LmtSend text, "
                                      "SendTime text, MobilNO text, Content text, RecState text, SMSCZZ text, "
                                      "RecTime text)")));
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("share-setup"));
    // Only the folder of this path matters: tavio.tvd is not created here, yet the message must
    // land in the SMS.mdb beside it while the home queue stays empty.
    app().ConnectionString = ConnectionText::forFile(QDir(share.path()).filePath(QStringLiteral("tavio.tvd")));

    QVERIFY(queue(QStringLiteral("13800000001"), QStringLiteral("内容")).ok());
    QCOMPARE(smsCount(Db::open(shareQueue)), 1);
    QCOMPARE(smsCount(Db::open(home.file(QStringLiteral("tavio/SMS.mdb")))), 0);
    // Releases the files before the temporary folder is destroyed at the end of the slot.
    Db::closeAll();
}

void TestSmsQueue::recipientsFromNumberBox_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("expected");
    // Outer blanks go and the full-width comma becomes a plain one, while blanks between numbers
    // stay as typed.
    QTest::newRow("full-width comma and blanks") << "  13900000000，13800000000  "
                                                 << "13900000000,13800000000";
    QTest::newRow("picked list") << "139;138;"
                                 << "139;138;";
    QTest::newRow("blanks inside kept") << "139 , 138"
                                        << "139 , 138";
    // A line break directly after a separator is dropped, whether it is LF or CRLF. Between two
    // bare numbers it is kept, because joining 139 and 138 would make the single number 139138.
    QTest::newRow("lines of a long list joined") << "139;138;\n137;136，\r\n135;\n"
                                                 << "139;138;137;136,135;";
    QTest::newRow("a line break between two numbers kept") << "139\n138"
                                                           << "139\n138";
}

void TestSmsQueue::recipientsFromNumberBox()
{
    QFETCH(QString, box);
    QFETCH(QString, expected);
    QCOMPARE(SmsQueue::recipientsFromNumberBox(box), expected);
}

// The generated main() runs the slots. The .moc include after it is needed because a class with
// Q_OBJECT is declared in this .cpp rather than in a header.
QTEST_MAIN(TestSmsQueue)
#include "tst_smsqueue.moc"
