// The number-to-place lookup over MobilDB.mdb and the built-in 02x cities.
#include "TestHome.h"

#include "callerid/PhoneArea.h"
#include "core/Database.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

namespace
{
// A small lookup file of our own rows, in place of the built one.
void writeMobilDb(const QString &path)
{
    {
        // The connection has its own name, so the default connection is left alone. The inner
        // block ends the life of both db and q before removeDatabase runs; Qt warns and leaves
        // queries unusable when a connection is removed while still held.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "mobil-fixture");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("create table list (id integer primary key autoincrement, num text, area text, t text)"));
        QVERIFY(q.exec("create table ybqh (id integer primary key autoincrement, qh text, sm text, dq text)"));
        // Two rows share the prefix 1381234. The "mobile" cases expect the first one's texts, so a
        // lookup that took the second row, or joined both, would fail.
        QVERIFY(q.exec("insert into list(num, area, t) values ('1381234', '江苏省连云港市', '江苏省'),"
                       " ('1381234', '第二行', '不用')"));
        QVERIFY(q.exec("insert into ybqh(qh, sm, dq) values ('0571', '浙江省', '浙江省杭州市')"));
        db.close();
    }
    QSqlDatabase::removeDatabase("mobil-fixture");
}
}

class TestPhoneArea : public QObject
{
    Q_OBJECT
private slots:
    void places_data();
    void places();
    void missingFileGivesTheUnknownTexts();
    void builtFileFromTheGeocoder();
};

void TestPhoneArea::places_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("place");
    QTest::newRow("Beijing") << "01062345678"
                             << "北京市";
    QTest::newRow("Beijing code alone") << "010"
                                        << "北京市";
    // The first seven digits, 1381234, find the row in list; the answer is area, "--", then t.
    QTest::newRow("mobile") << "13812345678"
                            << "江苏省连云港市--江苏省";
    QTest::newRow("mobile with 0 in front") << "013812345678"
                                            << "江苏省连云港市--江苏省";
    // 1390000 has no row, so the unknown text stands before the "--" and nothing after it.
    QTest::newRow("mobile prefix unknown") << "13900000000"
                                           << "未知地址--";
    // Six digits cannot fill the seven-digit prefix, which leaves the bare separator without the
    // unknown text.
    QTest::newRow("mobile too short") << "138123"
                                      << "--";
    QTest::newRow("local number") << "23456789"
                                  << "本地电话--";
    // The leading 0571 matches qh, and the rest of the number plays no part; sm and dq are joined
    // by "--".
    QTest::newRow("area code in ybqh") << "057187654321"
                                       << "浙江省--浙江省杭州市";
    QTest::newRow("area code unknown") << "05991234567"
                                       << "未知区域--";
    // Read as a LIKE pattern, the % and _ could match a stored code such as 0571; the expected
    // answer is that of an unknown code.
    QTest::newRow("wildcards are plain text") << "0%_%1"
                                              << "未知区域--";
    QTest::newRow("Guangzhou") << "02012345678"
                               << "广州市";
    QTest::newRow("to be decided") << "0261234"
                                   << "待定";
    QTest::newRow("Xi'an") << "02987654321"
                           << "西安市";
    // Without a third digit no 02x city can be chosen, and the result is empty, without even the
    // "--".
    QTest::newRow("only 02") << "02"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("plus sign") << "+8613812345678"
                               << "";
    QTest::newRow("letter first") << "A138"
                                  << "";
}

void TestPhoneArea::places()
{
    QFETCH(QString, number);
    QFETCH(QString, place);
    // With the first option false the home starts without a lookup file, which
    // missingFileGivesTheUnknownTexts checks, so the fixture's rows are the only ones.
    TestHome home(TestHome::Options { false, true });
    writeMobilDb(home.file("MobilDB.mdb"));
    QCOMPARE(PhoneArea(number), place);
}

void TestPhoneArea::missingFileGivesTheUnknownTexts()
{
    TestHome home(TestHome::Options { false, true });
    QVERIFY(!QFile::exists(Db::mobilPath()));
    QCOMPARE(PhoneArea("13812345678"), QString("未知地址--"));
    QCOMPARE(PhoneArea("057187654321"), QString("未知区域--"));
    // Beijing is answered without the file, unlike the two numbers above.
    QCOMPARE(PhoneArea("01062345678"), QString("北京市"));
    QVERIFY(!QFile::exists(Db::mobilPath())); // looking never creates the file

    // A file that is not a database reads as one without rows.
    QFile junk(Db::mobilPath());
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a database");
    junk.close();
    QCOMPARE(PhoneArea("13812345678"), QString("未知地址--"));
}

void TestPhoneArea::builtFileFromTheGeocoder()
{
    TestHome home(TestHome::Options { true, true });
    QCOMPARE(PhoneArea("13812345678"), QString("江苏省连云港市--江苏省"));
    const QString hangzhou = PhoneArea("057187654321");
    // Only the province and the city's name are pinned down, since the wording after "--" comes
    // from the built file; a failure prints the whole text.
    QVERIFY2(hangzhou.startsWith("浙江省--") && hangzhou.contains("杭州"), qPrintable(hangzhou));
}

QTEST_MAIN(TestPhoneArea)
#include "tst_phonearea.moc"
