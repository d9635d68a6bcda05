// Reading import sources: the Access sample file through libmdb, our own SQLite files,
// and the dates of Jet files and of year-first text.
#include "ImportFixture.h"
#include "TestHome.h"

#include "core/SharedHelpers.h"
#include "customers/ImportSource.h"
#include "customers/JetDate.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The two date tests feed JetDate directly from tables of cases. The others open a file with
// ImportSource and go from its tables and columns to a row cursor, where next() has to be called
// before the first value is read. A false next() can mean the end or a failure, so tests look at
// error() after the loop. readable() tells a value that cannot be used from one that is merely
// null.
class TestImportSource : public QObject
{
    Q_OBJECT

private slots:
    void dayNumbers_data();
    void dayNumbers();
    void yearFirstText_data();
    void yearFirstText();
    void accessSample();
    void accessDatesBeyondLibmdbsText();
    void jet3TextInTheCodePageItsHeaderNames();
    void accessTextWithANulComesWhole();
    void readerByContent();
    void sqliteTablesAreUserTablesOnly();
    void sqliteValues();
    void ownHomeFileCopiedAlone();
};

// The whole part of the number counts days from 1899-12-30 and the fraction is the time of day.
// The cases sit at zero, on both sides of it, at each end of the accepted range and where rounding
// changes the second or the day.
void TestImportSource::dayNumbers_data()
{
    QTest::addColumn<double>("days");
    QTest::addColumn<QString>("expected"); // "" for no date

    QTest::newRow("day zero") << 0.0 << "1899-12-30 00:00:00";
    QTest::newRow("noon next day") << 1.5 << "1899-12-31 12:00:00";
    // The whole part and the fraction are read apart: -1 leads to 1899-12-29, and .25 then adds
    // six hours. Plain arithmetic from day zero would give 18:00 on the 28th.
    QTest::newRow("before zero: time counts forward") << -1.25 << "1899-12-29 06:00:00";
    QTest::newRow("2021") << 44532.0 << "2021-12-02 00:00:00";
    QTest::newRow("in 9999") << 2958101.0 << "9999-01-01 00:00:00";
    // Noon of the last day still counts; the range ends only at 2958466, which is refused below.
    QTest::newRow("last day") << 2958465.5 << "9999-12-31 12:00:00";
    QTest::newRow("before 1900") << -728.0 << "1898-01-01 00:00:00";
    QTest::newRow("before 1000") << -463126.0 << "0632-01-01 00:00:00";
    // The lower end of the range: one day less, -657435, falls into the year 99 and gives no date.
    QTest::newRow("first day") << -657434.0 << "0100-01-01 00:00:00";
    QTest::newRow("nearest second, down") << (44532.0 + 1.4 / 86400.0) << "2021-12-02 00:00:01";
    QTest::newRow("nearest second, up") << (44532.0 + 1.6 / 86400.0) << "2021-12-02 00:00:02";
    // 86399.7 seconds round to 86400, which is a whole day, so the result has to carry over into
    // the next date rather than show an hour 24.
    QTest::newRow("rounds into the next day") << (44532.0 + 86399.7 / 86400.0) << "2021-12-03 00:00:00";
    QTest::newRow("year 99") << -657435.0 << "";
    QTest::newRow("year 10000") << 2958466.0 << "";
    QTest::newRow("not a number") << std::nan("") << "";
}

void TestImportSource::dayNumbers()
{
    QFETCH(double, days);
    QFETCH(QString, expected);
    const auto moment = JetDate::fromDayNumber(days);
    // A refused number is turned into an empty text, so cases with and without a date go through
    // the same comparison.
    QCOMPARE(moment ? isoMoment(*moment) : QString(), expected);
}

void TestImportSource::yearFirstText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Months, days and hours may be written with one digit; the result is padded to two.
    QTest::newRow("short parts with time") << "2008-5-6 14:03:09"
                                           << "2008-05-06 14:03:09";
    QTest::newRow("slashes, no time") << "2008/5/6"
                                      << "2008-05-06 00:00:00";
    QTest::newRow("dots, blanks around") << " 2008.05.06 "
                                         << "2008-05-06 00:00:00";
    QTest::newRow("T and minutes") << "2008-05-06T14:03"
                                   << "2008-05-06 14:03:00";
    QTest::newRow("fraction dropped") << "2008-05-06 14:03:09.750"
                                      << "2008-05-06 14:03:09";
    QTest::newRow("no such day") << "2008-02-30"
                                 << "";
    QTest::newRow("no such hour") << "2008-5-6 25:00"
                                  << "";
    // The second separator has to be the same as the first: a dash followed by a slash is refused
    // even though the parts would make a valid date.
    QTest::newRow("mixed separators") << "2008-5/6"
                                      << "";
    QTest::newRow("day first") << "6/5/2008"
                               << "";
    QTest::newRow("words") << "明天"
                           << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestImportSource::yearFirstText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const auto moment = JetDate::fromYearFirstText(text);
    QCOMPARE(moment ? isoMoment(*moment) : QString(), expected);
}

void TestImportSource::accessSample()
{
    SKIP_WITHOUT_FIXTURE("access-dates-jet4.mdb");
    const auto source = ImportSource::open(fixturePath("access-dates-jet4.mdb"));
    QVERIFY2(source, qPrintable(source.error()));
    // A reference into the object that source owns, so source has to stay in scope for as long as
    // s is used.
    ImportSource &s = **source;
    // System tables, the hidden attachment table and the navigation tables stay out.
    QCOMPARE(s.tables(), QStringList { "DateTest" });
    // The search ignores letter case but returns the name as the file spells it. A system table is
    // not found even by its exact name, so it cannot be picked by typing it in.
    QCOMPARE(s.findTable("datetest"), QString("DateTest"));
    QCOMPARE(s.findTable("MSysObjects"), QString());
    const QStringList columns { "IDCol", "DateTimeCol", "DateCol", "TimeCol", "LongTextCol", "ShortTextCol" };
    QCOMPARE(s.columns("DateTest"), std::optional<QStringList>(columns));
    QCOMPARE(s.columns("NoSuchTable"), std::nullopt);
    QVERIFY(!s.rows("NoSuchTable"));

    auto rows = s.rows("DateTest");
    QVERIFY(rows);
    QCOMPARE(rows->columns(), columns);
    // The number of rows is known before the first next(), so it can be asked without reading the
    // table.
    QCOMPARE(rows->rowCount(), 6);
    QStringList names;
    QList<qint64> ids;
    while (rows->next()) {
        ids.append(rows->value(0).toLongLong());
        // Integers come as 64-bit values, the same type the SQLite reader gives for them further
        // down.
        QCOMPARE(rows->value(0).typeId(), QMetaType::LongLong);
        names.append(rows->value(5).toString());
    }
    QVERIFY(rows->error().isEmpty());
    QCOMPARE(ids, (QList<qint64> { 1, 2, 3, 4, 5, 6 }));
    // The fifth text holds the characters \r\n written out, backslashes and all; it must not be
    // turned into a real line break.
    QCOMPARE(names,
        (QStringList { "Hello", "Year 1999", "Pre-1900 years", "Pre-1000 years", "Escaped new line \\r\\n in field",
            "No new line" }));
}

void TestImportSource::accessDatesBeyondLibmdbsText()
{
    SKIP_WITHOUT_FIXTURE("access-dates-jet4.mdb");
    const auto source = ImportSource::open(fixturePath("access-dates-jet4.mdb"));
    QVERIFY(source);
    auto rows = (*source)->rows("DateTest");
    QStringList moments;
    QString memo;
    while (rows->next()) {
        QVERIFY(rows->readable(1));
        QCOMPARE(rows->value(1).typeId(), QMetaType::QDateTime);
        // Reads the date columns at positions 1 and 3. In the third and fourth rows their years
        // differ, so mixing up the two columns would show.
        moments.append(isoMoment(rows->value(1).toDateTime()) + " / " + isoMoment(rows->value(3).toDateTime()));
        // The long text of row 6 does hold a real line break, unlike the short text of row 5 with
        // its written-out one.
        if (rows->value(0).toLongLong() == 6)
            memo = rows->value(4).toString();
    }
    QCOMPARE(moments,
        (QStringList { "2021-12-02 00:00:00 / 2021-12-02 00:00:00", "9999-01-01 00:00:00 / 9999-01-01 00:00:00",
            "1898-01-01 00:00:00 / 1900-01-01 00:00:00", "0632-01-01 00:00:00 / 0634-01-01 00:00:00",
            "2021-12-02 00:00:00 / 2021-12-02 00:00:00", "2021-12-02 00:00:00 / 2021-12-02 00:00:00" }));
    QCOMPARE(memo, QString("New line\r\nin field"));
}

void TestImportSource::jet3TextInTheCodePageItsHeaderNames()
{
    // A Western Jet 3 file: its header names code page 1252, its text holds the letters of
    // that code page (row N of Table1 holds "AA", the character N, "AA").
    SKIP_WITHOUT_FIXTURE("access-jet3-cp1252.mdb");
    const auto source = ImportSource::open(fixturePath("access-jet3-cp1252.mdb"));
    QVERIFY2(source, qPrintable(source.error()));
    QVERIFY((*source)->tables().contains("Table1"));
    auto rows = (*source)->rows("Table1");
    QVERIFY(rows);
    QCOMPARE(rows->columns(), (QStringList { "name", "data" }));
    // Collects the texts by the number in the row's name, so the checks below do not depend on the
    // order in which the rows are stored.
    QMap<int, QString> byCode;
    while (rows->next()) {
        const QString name = rows->value(0).toString();
        bool number = false;
        // Cuts off "row" and reads the rest as a number: row243 gives 243. A name that does not
        // follow this pattern, or a number of 256 or more, is passed over below.
        const int code = name.mid(3).toInt(&number);
        if (name.startsWith("row") && number && code < 256) {
            QVERIFY(rows->readable(1));
            byCode.insert(code, rows->value(1).toString());
        }
    }
    QVERIFY(rows->error().isEmpty());
    // One entry for each byte value from 0 to 255; a missing row would leave the map smaller.
    QCOMPARE(byCode.size(), 256);
    // The visible characters (the file holds other marks for most controls and for 0x80
    // to 0x9F): one character each, none swallowing the "A" after it.
    for (int code = 0x20; code < 256; ++code) {
        // Leaves out 0x7F to 0x9F. For the other codes in this loop, code page 1252 and Unicode
        // agree, so QChar(code) is the letter to expect.
        if (code < 0x7F || code >= 0xA0)
            QCOMPARE(byCode.value(code), "AA" + QString(QChar(code)) + "AA");
    }
    QCOMPARE(byCode.value(0xF3), QString("AAóAA"));
    QCOMPARE(byCode.value(0xC5), QString("AAÅAA"));
    QCOMPARE(byCode.value(0xFC), QString("AAüAA"));

    // The letters that code page 1252 alone puts at 0x80 to 0x9F.
    QStringList symbols;
    auto more = (*source)->rows("Table14");
    QVERIFY(more);
    while (more->next()) {
        // 128, 131 and 140 are the bytes 0x80, 0x83 and 0x8C, which code page 1252 assigns to €, ƒ
        // and Œ. In Latin-1 the same bytes are control characters, so these rows tell the two
        // apart.
        const QString name = more->value(0).toString();
        if (name == "row128" || name == "row131" || name == "row140")
            symbols.append(more->value(1).toString());
    }
    // Sorting makes the comparison independent of the row order. It goes by character code, which
    // puts Œ before ƒ and € last.
    symbols.sort();
    QCOMPARE(symbols, (QStringList { "aŒa", "aƒa", "a€a" }));
}

void TestImportSource::accessTextWithANulComesWhole()
{
    SKIP_WITHOUT_FIXTURE("access-jet3-cp1252.mdb");
    QTemporaryDir dir;
    const auto source
        = ImportSource::open(ImportFixture::jet3WithNul(fixturePath("access-jet3-cp1252.mdb"), dir.path()));
    QVERIFY2(source, qPrintable(source.error()));
    auto rows = (*source)->rows("Table1");
    QVERIFY(rows);
    QString nine;
    while (rows->next()) {
        if (rows->value(0).toString() == "row9")
            nine = rows->value(1).toString();
    }
    // The expected text is five characters long with the NUL in the middle. Building it from parts
    // is necessary, as a plain literal would end at the NUL.
    QCOMPARE(nine, QString("AA") + QChar(0) + "AA");
}

void TestImportSource::readerByContent()
{
    QTemporaryDir dir;
    const QString text = dir.filePath("x.mdb");
    QFile f(text);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("name,tel\n张三,123\n");
    f.close();
    const QString empty = dir.filePath("empty.mdb");
    // Opening for writing creates the file, and the temporary object closes it again at once,
    // which leaves it with no content.
    QFile(empty).open(QIODevice::WriteOnly);
    // A file that says it is a Jet file but holds nothing more.
    const QString cut = dir.filePath("cut.mdb");
    QFile c(cut);
    QVERIFY(c.open(QIODevice::WriteOnly));
    // The length 20 is given because the literal contains NUL bytes: four bytes, the 15 characters
    // of the name and a closing NUL. Without it, the array would end before the first byte.
    c.write(QByteArray("\0\1\0\0Standard Jet DB\0", 20) + QByteArray(100, '\0'));
    c.close();

    // Four different reasons for refusal, and in each the message has to contain the path as the
    // platform writes it.
    for (const QString &path : { text, empty, cut, dir.filePath("missing.mdb") }) {
        const auto source = ImportSource::open(path);
        QVERIFY2(!source, qPrintable(path));
        QVERIFY2(source.error().contains(QDir::toNativeSeparators(path)), qPrintable(source.error()));
    }
    // The content decides, not the name: an SQLite file named .mdb is read as one.
    const QString sqlite = dir.filePath("real.mdb");
    ImportFixture::runOn(sqlite, QStringList { "create table kh(name text)" });
    const auto source = ImportSource::open(sqlite);
    QVERIFY(source);
    QCOMPARE((*source)->tables(), QStringList { "kh" });
}

void TestImportSource::sqliteTablesAreUserTablesOnly()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("src.mdb");
    // The autoincrement column makes SQLite add its own table sqlite_sequence, and the fts5 table
    // brings several helper tables. These are what the list must leave out.
    ImportFixture::runOn(path,
        QStringList {
            "create table \"客户 表\"(id integer primary key autoincrement, name text)",
            "create table Orders(x)",
            "create view v_kh as select * from \"客户 表\"",
            "create virtual table words using fts5(w)",
            "create index ix_orders on Orders(x)",
        });
    const auto source = ImportSource::open(path);
    QVERIFY(source);
    // Not the view, the full-text table or its shadow tables, nor sqlite_sequence.
    QCOMPARE((*source)->tables(), (QStringList { "客户 表", "Orders" }));
    QCOMPARE((*source)->findTable("orders"), QString("Orders"));
    QCOMPARE((*source)->columns("客户 表"), std::optional<QStringList>({ "id", "name" }));
    // A view cannot be reached by name either; it is treated like a table that does not exist.
    QCOMPARE((*source)->columns("v_kh"), std::nullopt);
    // A file with a rollback journal is read with the ordinary locks and left as it was.
    QVERIFY((*source)->rows("Orders"));
    // Checked while the source is still open, so a journal or lock file placed beside it would be
    // seen.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { "src.mdb" });
}

void TestImportSource::sqliteValues()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("src.mdb");
    // The columns have no type and the values are bound, so an integer, a real, a text, a null and
    // a blob are stored just as they are.
    ImportFixture::runOn(path,
        QList<QPair<QString, QVariantList>> {
            { "create table t(a, b, c, d, e)", {} },
            { "insert into t values(?, ?, ?, ?, ?)", { 7, 2.5, "文字", QVariant(), QByteArray("\x01\x02", 2) } },
        });
    const auto source = ImportSource::open(path);
    QVERIFY(source);
    auto rows = (*source)->rows("t");
    QVERIFY(rows);
    QCOMPARE(rows->rowCount(), 1);
    QVERIFY(rows->next());
    QCOMPARE(rows->value(0), QVariant(qint64(7)));
    QCOMPARE(rows->value(1), QVariant(2.5));
    QCOMPARE(rows->value(2), QVariant(QString("文字")));
    QVERIFY(rows->value(3).isNull());
    // A null counts as readable: it is an empty value and not one that had to be given up, unlike
    // the blob beside it.
    QVERIFY(rows->readable(3));
    QVERIFY(!rows->readable(4)); // binary data has no place in the shop's columns
    QVERIFY(!rows->next());
    QVERIFY(rows->error().isEmpty());
}

void TestImportSource::ownHomeFileCopiedAlone()
{
    QTemporaryDir dir;
    const QString copy = dir.filePath("old.mdb");
    ImportFixture::makeOwnFormatSource(dir.path(), copy);
    {
        // The enclosing block ends the life of the source before the directory is listed at the
        // end of the test, so that check sees what is left after closing.
        const auto source = ImportSource::open(copy);
        QVERIFY2(source, qPrintable(source.error()));
        const QStringList tables = (*source)->tables();
        for (const char *t : { "company", "product", "client_type", "sales", "SalesMX", "JSQ" })
            QVERIFY2(tables.contains(t), t);
        // The phone index behind the customers is no table of the shop's.
        for (const QString &t : tables)
            QVERIFY2(
                !t.startsWith("company_phone") && !t.startsWith("sqlite_") && t != "text_positions", qPrintable(t));
        auto rows = (*source)->rows("company");
        int n = 0;
        while (rows->next())
            ++n;
        // The three customers of the fixture are read from the copied file alone, with no other
        // file of that home beside it.
        QCOMPARE(n, 3);
    }
    // Reading leaves nothing beside the copy.
    QCOMPARE(QDir(dir.path()).entryList({ "old.mdb*" }, QDir::Files), QStringList { "old.mdb" });
}

QTEST_MAIN(TestImportSource)
#include "tst_importsource.moc"
