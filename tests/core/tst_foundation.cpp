// First start, connection text, the shared helpers and the skin.
#include "TestHome.h"

#include "core/AppPaths.h"
#include "core/AppState.h"
#include "core/ConnectionString.h"
#include "core/Database.h"
#include "core/HomeSetup.h"
#include "core/NumberText.h"
#include "core/PasswordHash.h"
#include "core/SharedHelpers.h"
#include "ui/core/FormSkin.h"
#include "ui/core/ListHelpers.h"
#include "ui/settings/frmAbout.h"

#include "ui/core/CallListView.h"
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// A slot ending in _data fills the table for the slot of the same name, which Qt Test then runs
// once per row. Tests that need a database build their own TestHome, so rows written by one do not
// reach the next. The helpers with "With" in their name take the date pattern as an argument,
// which lets the tables cover patterns other than the machine's own.
class TestFoundation : public QObject
{
    Q_OBJECT
private slots:
    void newHomeHasEveryFileTableAndSeed();
    void secondStartKeepsRows();
    void unusableHomeOrDatabaseGivesClearMessage();
    void connectionStringForWorkMode_data();
    void connectionStringForWorkMode();
    void formatShortDate_data();
    void formatShortDate();
    void readUserDateTime_data();
    void readUserDateTime();
    void numberBox_data();
    void numberBox();
    void loadTodayCallsTwice();
    void todayCallsNotReadAreNoEmptyDay();
    void fillListFromTableKeepsStoredOrder();
    void likeEscapeMatchesLiterally();
    void rowsReadStraightAsRunReadsThem();
    void skinPaintsBackgroundAndBanners();
    void skinWithoutPicturesStillPaints();
    void aboutBoxTexts();
    void mobilDatabaseAnswersPrefixAndAreaCode();
};

// Names the tables as they were created, leaving out SQLite's internal ones such as
// sqlite_sequence. The callers' contains() respects letter case, so a table made as "lxr" would
// not pass for "LXR".
static QStringList tablesOf(const QSqlDatabase &db)
{
    QStringList names;
    QSqlQuery q
        = Db::run(db, QStringLiteral("select name from sqlite_master where type='table' and name not like 'sqlite_%'"));
    while (q.next())
        names.append(q.value(0).toString());
    return names;
}

void TestFoundation::newHomeHasEveryFileTableAndSeed()
{
    TestHome home;
    QVERIFY(QFile::exists(home.file("tavio/tavio.tvd")));
    QVERIFY(QFile::exists(home.file("tavio/SMS.mdb")));
    const QStringList main = tablesOf(home.db());
    for (const char *t :
        { "DriveInfo", "sys_user", "Tv_Cidlist", "company", "LXR", "KH_ACT", "chance", "chanceMX", "sales", "SalesMX",
            "service", "product", "JSQ", "client_type", "clientsource", "client_status", "industry", "regarding",
            "servertype", "department", "chargetype", "Prestige", "programstate", "invoice", "smtp" })
        QVERIFY2(main.contains(QString::fromLatin1(t)), t);
    // The SMS tables live in a database file of their own, so they are looked up through the
    // second connection.
    const QStringList sms = tablesOf(home.smsDb());
    QVERIFY(sms.contains("sms"));
    QVERIFY(sms.contains("SMSSET"));

    QCOMPARE(home.count("DriveInfo"), 1);
    // "3" is the standalone mode in connectionStringForWorkMode(): a new home works on its local
    // file.
    QCOMPARE(home.value("select Workmodel from DriveInfo").toString(), QString("3"));
    QCOMPARE(home.value("select DelRecDay from DriveInfo").toString(), QString("30"));
    const QString pwd = home.value("select user_pwd from sys_user where user_name='system'").toString();
    // The seeded password must be stored as a hash, not as text. The two lines below show that the
    // hash accepts the right password and is not one that accepts everything.
    QVERIFY2(PasswordHash::isHash(pwd), qPrintable(pwd));
    QVERIFY(PasswordHash::matches(pwd, QString()));
    QVERIFY(!PasswordHash::matches(pwd, QStringLiteral("x")));
    // The four rights are joined into one text. In SQL a single null makes the whole result null,
    // so "1111" also proves that none of the columns was left unset.
    QCOMPARE(
        home.value("select permission || Uright || b_work || e_conn from sys_user where user_name='system'").toString(),
        QString("1111"));
    QCOMPARE(home.count("company", "company_key='堂吃' and company_name='堂吃'"), 1);
    QCOMPARE(home.count("JSQ"), 1);
}

void TestFoundation::secondStartKeepsRows()
{
    TestHome home;
    // One row added and one seeded row changed: the first would show a table being emptied or made
    // anew, the second a seed written over the user's data.
    home.addCustomer(QStringLiteral("张三"));
    home.exec("update DriveInfo set kh_name='老王快餐'");
    QVERIFY(HomeSetup::ensureHome(home.path(), { false }).ok());
    // The seeded 堂吃 and 张三. A seed planted a second time would make it 3.
    QCOMPARE(home.count("company"), 2);
    QCOMPARE(home.count("DriveInfo"), 1);
    QCOMPARE(home.count("sys_user"), 1);
    QCOMPARE(home.value("select kh_name from DriveInfo").toString(), QString("老王快餐"));
}

void TestFoundation::unusableHomeOrDatabaseGivesClearMessage()
{
    QTemporaryDir dir;
    // A home below a plain file cannot be made.
    QFile blocker(dir.filePath("file"));
    // A plain file in the middle of the path stops the creation for every user, whereas a folder
    // without write permission would not stop an administrator.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.write("x");
    blocker.close();
    const Status s = HomeSetup::ensureHome(dir.filePath("file/home"), { false });
    QVERIFY(!s.ok());
    QVERIFY(s.error().contains(QStringLiteral("无法创建文件夹")));

    // A database file that is not one: reported, and left as it was.
    QDir().mkpath(dir.filePath("h/tavio"));
    QFile bad(dir.filePath("h/tavio/tavio.tvd"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // 4096 bytes of 'z' lack the header of an SQLite file, so SQLite refuses them as soon as it
    // reads the first page.
    bad.write(QByteArray(4096, 'z'));
    bad.close();
    // Setting up the home succeeds although the database is unusable; the damage is reported by
    // Db::open() below.
    QVERIFY(HomeSetup::ensureHome(dir.filePath("h"), { false }).ok());
    bool threw = false;
    try {
        Db::open(dir.filePath("h/tavio/tavio.tvd"));
    } catch (const DbError &e) {
        threw = true;
        QVERIFY(e.message().contains(QStringLiteral("损坏")));
    }
    QVERIFY(threw);
    QFile again(dir.filePath("h/tavio/tavio.tvd"));
    QVERIFY(again.open(QIODevice::ReadOnly));
    // The whole content is compared, so neither a repair nor a fresh database may have been
    // written over the file.
    QCOMPARE(again.readAll(), QByteArray(4096, 'z'));

    // A share that does not exist: no file appears there.
    threw = false;
    try {
        Db::open(dir.filePath("nowhere/tavio.tvd"));
    } catch (const DbError &) {
        threw = true;
    }
    QVERIFY(threw);
    QVERIFY(!QFile::exists(dir.filePath("nowhere/tavio.tvd")));
    // Done while dir still exists: it deletes its folder on leaving the function, and Windows does
    // not delete files that are held open.
    Db::closeAll();
}

void TestFoundation::connectionStringForWorkMode_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("share");
    // Only mode 1 turns to the shared folder. Modes 2 and 9 are given a path as well, to show that
    // it is ignored there and the local file is used.
    QTest::newRow("workstation") << "1"
                                 << "/mnt/server/tavio$" << true;
    QTest::newRow("server") << "2"
                            << "/mnt/server/tavio$" << false;
    QTest::newRow("standalone") << "3"
                                << "" << false;
    QTest::newRow("other") << "9"
                           << "/mnt/x" << false;
    QTest::newRow("no row") << ""
                            << "" << false;
}

void TestFoundation::connectionStringForWorkMode()
{
    QFETCH(QString, model);
    QFETCH(QString, path);
    QFETCH(bool, share);
    const QString local = "/home/shop/tavio/tavio.tvd";
    const QString text = ConnectionText::forWorkMode(model, path, local);
    const QString expectedSource = share ? path + "/tavio.tvd" : local;
    // Compared to the letter, including the blank before the equals sign in "Data source =".
    QCOMPARE(text,
        "provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data source =" + expectedSource
            + ";Jet OLEDB:Database");
    QCOMPARE(ConnectionText::dataSource(text), expectedSource);
    // Only the file name is exchanged: for the workstation "/mnt/server/tavio$/tavio.tvd" becomes
    // "/mnt/server/tavio$/SMS.mdb", and the folder stays.
    QCOMPARE(ConnectionText::dataSource(ConnectionText::withFileName(text, "SMS.mdb")),
        QFileInfo(expectedSource).path() + "/SMS.mdb");
}

void TestFoundation::formatShortDate_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("force");
    QTest::addColumn<QString>("expected");
    // When forced, a year of one or two letters is widened to four digits and the rest of the
    // pattern is kept. A year already written with four letters must come through unchanged.
    QTest::newRow("y/M/d forced") << "y/M/d" << true << "2024/3/5";
    QTest::newRow("yy/MM/dd forced") << "yy/MM/dd" << true << "2024/03/05";
    QTest::newRow("d.M.y forced") << "d.M.y" << true << "5.3.2024";
    QTest::newRow("yyyy-M-d stays") << "yyyy-M-d" << true << "2024-3-5";
    QTest::newRow("yyyy/M/d stays") << "yyyy/M/d" << true << "2024/3/5";
    // Without force the pattern is taken as it stands, so the year 2024 is shown as 24.
    QTest::newRow("not forced") << "yy/M/d" << false << "24/3/5";
    // Text in quotes is copied as it is and is not taken for pattern letters.
    QTest::newRow("quoted text") << "yyyy'年'M'月'd'日'" << true << "2024年3月5日";
}

void TestFoundation::formatShortDate()
{
    QFETCH(QString, pattern);
    QFETCH(bool, force);
    QFETCH(QString, expected);
    QCOMPARE(FormatShortDateWith(pattern, QDate(2024, 3, 5), force), expected);
    QString p = QStringLiteral("YY/yy");
    // "yyyy" contains "yy" itself, so a search that looked again at what it had inserted would go
    // on finding it.
    ReplaceText(p, "yy", "yyyy");
    QCOMPARE(p, QString("yyyy/yyyy")); // letter case ignored, inserted text not searched again
}

void TestFoundation::readUserDateTime_data()
{
    QTest::addColumn<QString>("pattern"); // the user's short date
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("iso"); // empty: names no moment
    // The tests below with this pattern show what is read besides the user's own form: ISO with a
    // blank or a T, dots between the parts, and eight bare digits.
    const QString zh = QStringLiteral("yyyy/M/d");
    QTest::newRow("short date") << zh << "2026/1/5"
                                << "2026-01-05 00:00:00";
    QTest::newRow("short date and time") << zh << "2026/1/5 12:30"
                                         << "2026-01-05 12:30:00";
    QTest::newRow("ISO") << zh << "2026-01-05 12:30:00"
                         << "2026-01-05 12:30:00";
    QTest::newRow("ISO with T") << zh << "2026-01-05T12:30:00"
                                << "2026-01-05 12:30:00";
    QTest::newRow("dots, blanks around") << zh << "  2026.1.5   9:05:07 "
                                         << "2026-01-05 09:05:07";
    QTest::newRow("digits only") << zh << "20260105"
                                 << "2026-01-05 00:00:00";
    // The text could mean 5 January or 1 May. Where the user's pattern puts the year first it is
    // refused instead of guessed; the next row reads the same text under a month-first pattern.
    QTest::newRow("month first, not this locale's") << zh << "1/5/2026 12:30"
                                                    << "";
    QTest::newRow("month first in that locale") << "M/d/yy"
                                                << "1/5/2026 12:30"
                                                << "2026-01-05 12:30:00";
    // 26 has to become 2026. Qt's own reading of a two-digit year would by default give 1926.
    QTest::newRow("two-digit year") << "M/d/yy"
                                    << "1/5/26"
                                    << "2026-01-05 00:00:00";
    QTest::newRow("day first with dots") << "dd.MM.yy"
                                         << "05.01.2026"
                                         << "2026-01-05 00:00:00";
    QTest::newRow("month name") << "d MMM yyyy"
                                << "5 Jan 2026 12:30"
                                << "2026-01-05 12:30:00";
    QTest::newRow("quoted characters") << "yyyy'年'M'月'd'日'"
                                       << "2026年1月5日 8:00"
                                       << "2026-01-05 08:00:00";
    // Refused, not rolled over into March.
    QTest::newRow("no such day") << zh << "2026-02-30"
                                 << "";
    QTest::newRow("no such hour") << zh << "2026-01-05 25:00"
                                  << "";
    // The date and time alone would be readable, but words left over after them make the whole
    // text invalid, so nothing typed is dropped silently.
    QTest::newRow("more after the time") << zh << "2026-01-05 12:30 午饭"
                                         << "";
    QTest::newRow("words") << zh << "not a date"
                           << "";
    QTest::newRow("empty") << zh << ""
                           << "";
}

void TestFoundation::readUserDateTime()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(QString, iso);
    const std::optional<QDateTime> read = readUserDateTimeWith(pattern, text);
    // No moment becomes a null QString, which compares equal to the empty text in the table.
    QCOMPARE(read ? isoMoment(*read) : QString(), iso);
    // The program's own short date, as it shows one, reads back.
    const QDateTime moment(QDate(2026, 12, 14), QTime(12, 30));
    // The leading :: is needed because this test slot has the same name as the function and would
    // hide it. The pattern here is the machine's own, and a day of 14 cannot be mistaken for a
    // month.
    QCOMPARE(::readUserDateTime(FormatShortDate(moment.date()) + " 12:30"), std::optional<QDateTime>(moment));
}

void TestFoundation::numberBox_data()
{
    QTest::addColumn<bool>("whole"); // a box of whole numbers
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("read"); // the value read in its shortest form; "" for an empty box
    QTest::addColumn<QString>("refusal"); // empty: read
    const QString box = QStringLiteral("单价");
    QTest::newRow("plain") << false << "12.5"
                           << "12.5"
                           << "";
    // U+3000 is the blank that a Chinese input method types in full-width mode; it is trimmed like
    // an ordinary one.
    QTest::newRow("blanks around, the full-width blank too") << false << "\u3000 12 "
                                                             << "12"
                                                             << "";
    QTest::newRow("full-width digits") << false << "１２"
                                       << "12"
                                       << "";
    QTest::newRow("full-width point and minus") << false << "－１２．５"
                                                << "-12.5"
                                                << "";
    QTest::newRow("full-width plus") << false << "＋０．５"
                                     << "0.5"
                                     << "";
    // 0.00005 lies exactly between 0 and 0.0001. Half to even picks 0, where rounding half up
    // would give 0.0001.
    QTest::newRow("fifth decimal, half to even") << false << "0.00005"
                                                 << "0"
                                                 << "";
    QTest::newRow("empty") << false << "  "
                           << ""
                           << "";
    // Eleven digits before the point and four after it are the most a box takes; the next row is
    // the first whole number beyond.
    QTest::newRow("the largest") << false << "99999999999.9999"
                                 << "99999999999.9999"
                                 << "";
    QTest::newRow("just beyond") << false << "100000000000"
                                 << "" << NumberBox::tooLargeMessage(box);
    // Too long for a 64-bit integer even before any decimals. It must be called too large, neither
    // wrapping around to some other number nor being reported as no number.
    QTest::newRow("beyond 64 bits") << false << "99999999999999999999999"
                                    << "" << NumberBox::tooLargeMessage(box);
    QTest::newRow("beyond, negative") << false << "-100000000000"
                                      << "" << NumberBox::tooLargeMessage(box);
    QTest::newRow("an exponent") << false << "1e3"
                                 << "" << NumberBox::notNumberMessage(box);
    QTest::newRow("a separator") << false << "1,000"
                                 << "" << NumberBox::notNumberMessage(box);
    QTest::newRow("words") << false << "十二"
                           << "" << NumberBox::notNumberMessage(box);
    // A point needs at least one digit beside it to count as a number.
    QTest::newRow("a point alone") << false << "."
                                   << "" << NumberBox::notNumberMessage(box);
    QTest::newRow("whole") << true << "３０"
                           << "30"
                           << "";
    // What counts is the value, not the way it is written: zeros after the point do not make it a
    // fraction, while 30.5 below is refused.
    QTest::newRow("whole, written with decimals") << true << "30.00"
                                                  << "30"
                                                  << "";
    QTest::newRow("a fraction in a whole box") << true << "30.5"
                                               << "" << NumberBox::notWholeMessage(box);
}

void TestFoundation::numberBox()
{
    QFETCH(bool, whole);
    QFETCH(QString, typed);
    QFETCH(QString, read);
    QFETCH(QString, refusal);
    const QString box = QStringLiteral("单价");
    // Three outcomes have to be told apart: a refusal with its message, a box left empty (success
    // without a number), and a number.
    const Result<std::optional<qint64>> got
        = NumberBox::read(box, typed, whole ? NumberBox::Kind::Whole : NumberBox::Kind::Amount);
    if (!refusal.isEmpty()) {
        QVERIFY(!got);
        QCOMPARE(got.error(), refusal);
        // A refused text has no number behind it, so the checks below would have nothing to look
        // at.
        return;
    }
    QVERIFY2(got, qPrintable(got.error()));
    QCOMPARE(*got ? NumberBox::text(**got) : QString(), read);
    // A numeric column is given the number itself: a whole one as an integer.
    if (*got) {
        const QVariant stored = NumberBox::stored(**got);
        QCOMPARE(stored.toDouble(), read.toDouble());
        // "30.00" is read as 30 and must be stored as an integer; "12.5" has a point in its
        // shortest form and must not be.
        QCOMPARE(stored.typeId() == QMetaType::LongLong, !read.contains(QLatin1Char('.')));
    }
}

void TestFoundation::loadTodayCallsTwice()
{
    TestHome home;
    // The day comes from the home's clock and not from the system's, and the calls are dated from
    // it.
    const QDate today = home.clock->today();
    home.addCall(QDateTime(today, QTime(9, 5)), "13800000001");
    home.addCall(QDateTime(today, QTime(11, 40)), "13800000002");
    // One minute before midnight of the day before. It must stay out, because the list goes by
    // calendar day and not by the last 24 hours.
    home.addCall(QDateTime(today.addDays(-1), QTime(23, 59)), "13800000003");
    CallListView list;
    LoadTodayCalls(&list);
    // The second load has to replace the first. If it appended, there would be four rows instead
    // of two.
    LoadTodayCalls(&list);
    QCOMPARE(list.columnCount(), 2);
    QCOMPARE(list.headerItem()->text(0), QString("时间"));
    QCOMPARE(list.headerItem()->text(1), QString("最近来电"));
    QCOMPARE(list.topLevelItemCount(), 2);
    // The latest call stands at the top, although it was stored after the earlier one.
    QCOMPARE(list.topLevelItem(0)->text(0), QString("11:40"));
    QCOMPARE(list.topLevelItem(0)->text(1), QString("13800000002"));
    QCOMPARE(list.topLevelItem(1)->text(1), QString("13800000001"));
}

void TestFoundation::todayCallsNotReadAreNoEmptyDay()
{
    TestHome home;
    const QDate today = home.clock->today();
    home.addCall(QDateTime(today, QTime(9, 5)), "13800000001");
    home.addCall(QDateTime(today, QTime(11, 40)), "13800000002");
    CallListView list;
    // Renaming makes each read of the log fail but keeps its rows, so that they are there again
    // once the name is put back.
    home.exec("alter table Tv_Cidlist rename to Tv_Cidlist_away");
    LoadTodayCalls(&list);
    // An empty list alone would look like a day without calls; the failure text checked next is
    // what tells the two apart.
    QCOMPARE(list.topLevelItemCount(), 0);
    // Called with no detail, callsNotReadText() gives the fixed beginning of the message. What
    // follows it has to name the table that could not be read.
    QVERIFY2(list.failureText().startsWith(callsNotReadText(QString())) && list.failureText().contains("Tv_Cidlist"),
        qPrintable(list.failureText()));

    // The next call, once the log reads again, brings the whole day, not itself alone.
    home.exec("alter table Tv_Cidlist_away rename to Tv_Cidlist");
    // The call is stored first and its id handed on, as the reload will find it in the table too.
    const qint64 next = home.addCall(QDateTime(today, QTime(12, 10)), "13800000004");
    AddTodayCall(&list, next, QDateTime(today, QTime(12, 10)), "13800000004");
    // The two earlier calls and the new one. Adding just the new row would give 1; reloading and
    // then adding it again would give 4.
    QCOMPARE(list.topLevelItemCount(), 3);
    QCOMPARE(list.topLevelItem(0)->text(1), QString("13800000004"));
    QCOMPARE(list.topLevelItem(2)->text(1), QString("13800000001"));
    // A successful reload also has to clear the message, or the list would show calls and a
    // failure at once.
    QCOMPARE(list.failureText(), QString());
}

void TestFoundation::fillListFromTableKeepsStoredOrder()
{
    TestHome home;
    home.insert("industry", { { "industry", "小李" } });
    home.insert("industry", { { "industry", "老张" } });
    QComboBox box;
    QVERIFY(FillListFromTable("industry", &box));
    // Exactly the two rows inserted above, in the order they were stored.
    QCOMPARE(box.count(), 2);
    QCOMPARE(box.itemText(0), QString("小李"));
    QComboBox users;
    QVERIFY(FillListFromTable("sys_user", &users));
    // The same function serves tables with different columns: for sys_user it lists the login
    // names, beginning with the seeded one.
    QCOMPARE(users.itemText(0), QString("system"));
    // A table that cannot be read leaves the list as it was and says why.
    QComboBox untouched;
    untouched.addItem("x");
    // A table that is not there is reported through the Status; no exception may leave the
    // function here.
    const Status missing = FillListFromTable("no_such_table", &untouched);
    QVERIFY(!missing);
    QVERIFY2(missing.error().startsWith(listNotReadMessage(QString())) && missing.error().contains("no_such_table"),
        qPrintable(missing.error()));
    // The argument has to be a table's name alone. With a second statement behind it the call
    // fails, the box keeps its one entry and company still holds its rows.
    QVERIFY(!FillListFromTable("industry; drop table company", &untouched));
    QCOMPARE(untouched.count(), 1);
    QVERIFY(home.count("company") >= 1);
}

void TestFoundation::likeEscapeMatchesLiterally()
{
    TestHome home;
    // Each name with a wildcard character has a twin that differs only there. Unescaped, "100%"
    // would also match 1000满意 and "a_b" would also match axb, giving 2 instead of 1.
    home.addCustomer("100%满意");
    home.addCustomer("1000满意");
    home.addCustomer("a_b");
    home.addCustomer("axb");
    const auto hits = [&](const QString &text) {
        // C++ turns the doubled backslash into a single one, which the escape clause names as the
        // character that Db::likeContains() puts before a wildcard.
        return home
            .value("select count(*) from company where company_name like ? escape '\\'", { Db::likeContains(text) })
            .toInt();
    };
    QCOMPARE(hits("100%"), 1);
    QCOMPARE(hits("a_b"), 1);
    QCOMPARE(hits("满意"), 2);
}

void TestFoundation::skinPaintsBackgroundAndBanners()
{
    TestHome home;
    frmAbout about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    const QImage shot = about.grab().toImage();
    const QPixmap top = FormSkin::picture("top.bmp");
    const QPixmap bottom = FormSkin::picture("bottom.bmp");
    QVERIFY(!top.isNull() && !bottom.isNull());
    // Worked out with the window's outer height, title bar included, so the rectangles may reach
    // further down than the grabbed picture does.
    const auto layout
        = FormSkin::layoutBanners(about.width(), about.frameGeometry().height(), top.size(), bottom.size());
    // The top banner is taller than its picture by px(200); the bottom one has a fixed height,
    // whatever picture it holds.
    QCOMPARE(layout.top.height(), top.height() + FormSkin::px(200));
    QCOMPARE(layout.bottom.height(), FormSkin::px(660));
    // A point in the top banner shows the banner's picture, one in the middle the skin colour.
    const QColor banner = shot.pixelColor(2, 2);
    QVERIFY2(banner != FormSkin::backgroundColour(), qPrintable(banner.name()));
    // QRect::bottom() is the last row inside the rectangle, so 3 below it is clear of the banner,
    // and the right edge keeps the point away from the window's contents.
    QCOMPARE(shot.pixelColor(about.width() - 3, layout.top.bottom() + 3), FormSkin::backgroundColour());
    // Because of the outer height used above, the bottom banner can begin below the visible area,
    // and there would be no pixel to look at.
    if (layout.bottom.top() + 2 < about.height()) {
        const QColor low = shot.pixelColor(about.width() / 2, layout.bottom.top() + 2);
        QVERIFY2(low != FormSkin::backgroundColour(), qPrintable(low.name()));
    }
    // A picture of the home's own bmp folder wins over the built-in one.
    QDir().mkpath(home.file("bmp"));
    // Larger than the point looked at, (2, 2), and BMP stores colours without loss, so the exact
    // red can be expected.
    QImage red(10, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(home.file("bmp/top.bmp"), "BMP"));
    // The window already open is grabbed again, so a picture kept from its first painting would
    // fail the next check.
    const QImage again = about.grab().toImage();
    QCOMPARE(again.pixelColor(2, 2), QColor(Qt::red));
}

void TestFoundation::skinWithoutPicturesStillPaints()
{
    TestHome home;
    QDir().mkpath(home.file("bmp"));
    QFile junk(home.file("bmp/top.bmp"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    // The file exists and can be opened but does not decode, so merely testing for the file would
    // not be enough to choose it.
    junk.write("not a picture");
    junk.close();
    // Unreadable own picture: the built-in one is used. With neither, the colour alone.
    QVERIFY(!FormSkin::picture("top.bmp").isNull());
    QVERIFY(FormSkin::picture("missing.bmp").isNull());
    // Without pictures there are no sizes to lay out, and both banners come back as null
    // rectangles.
    const auto layout = FormSkin::layoutBanners(300, 200, QSize(), QSize());
    QVERIFY(layout.top.isNull() && layout.bottom.isNull());
    // Painting has to get through with the unreadable file still in the home's folder.
    frmAbout about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QVERIFY(!about.grab().isNull());
}

void TestFoundation::aboutBoxTexts()
{
    TestHome home;
    frmAbout about;
    QCOMPARE(about.windowTitle(), QString("关于...."));
    // The labels are looked up by object name, so renaming one in the window breaks this test even
    // if its text stays the same.
    QCOMPARE(about.findChild<QLabel *>("lblTitle")->text(), QString("澜柏来电显示快餐配送系统"));
    QCOMPARE(about.findChild<QLabel *>("lblVersion")->text(), QString("版本：8.4"));
    QVERIFY(about.findChild<QLabel *>("picIcon"));
    QVERIFY(about.findChild<QLabel *>("Image1"));
    QVERIFY(about.findChild<QLabel *>("Image2"));
    // Compared through the same px() conversion, so the expectation follows whatever scale and
    // rounding it applies.
    QCOMPARE(about.size(), QSize(FormSkin::px(6030), FormSkin::px(3555)));
}

void TestFoundation::mobilDatabaseAnswersPrefixAndAreaCode()
{
    TestHome home(TestHome::Options { true, true });
    QSqlDatabase mobil = Db::mobil();
    // The first seven digits of a mobile number are looked up by exact match.
    QCOMPARE(
        Db::scalar(mobil, "select area from list where num=?", { "1381234" }).toString(), QString("江苏省连云港市"));
    // The area code is searched anywhere inside qh, hence the wildcards on both sides.
    QCOMPARE(
        Db::scalar(mobil, "select dq from ybqh where qh like ?", { "%0571%" }).toString(), QString("浙江省杭州市"));
    QCOMPARE(Db::scalar(mobil, "select dq from ybqh where qh like ?", { "%020%" }).toString(), QString("广东省广州市"));
}

// The rows a statement gives straight from SQLite are the values Db::run gives, of the
// same types; its bound values go in as run()'s do; a failure throws as run()'s does.
void TestFoundation::rowsReadStraightAsRunReadsThem()
{
    TestHome home;
    const QSqlDatabase db = home.db();
    // v has no declared type, so SQLite converts nothing on storing: 2.0 stays a real number and
    // does not turn into the integer 2.
    Db::exec(db, "create table t (id integer primary key, v)");
    // Values on which two readers could differ: an integer beyond 32 bits, a real without a
    // fraction, an empty text next to a null, bytes that are no text, and a truth value, which
    // SQLite stores as an integer.
    const QVariantList stored { 7, qint64(1) << 40, 2.0, 1.5, "", "张三 13912345678", QByteArray("\x01\x02", 2),
        QVariant(), true };
    for (const QVariant &v : stored)
        Db::exec(db, "insert into t (v) values (?)", { v });
    QList<QVariant> byRun;
    QSqlQuery q = Db::run(db, "select v from t order by id");
    while (q.next())
        byRun.append(q.value(0));
    QList<QVariant> straight;
    Db::readRows(db, "select v from t order by id", {}, [&straight](const Db::RawRow &row) {
        straight.append(row.value(0));
        // True asks for the next row.
        return true;
    });
    QCOMPARE(straight.size(), byRun.size());
    for (qsizetype i = 0; i < byRun.size(); ++i) {
        // The type is compared on its own because QVariant's equality may convert between number
        // types, so an integer 2 could pass for 2.0. isNull() does the same for an empty text and
        // a null.
        QCOMPARE(straight.at(i).metaType(), byRun.at(i).metaType());
        QCOMPARE(straight.at(i).isNull(), byRun.at(i).isNull());
        QCOMPARE(straight.at(i), byRun.at(i));
        QCOMPARE(straight.at(i).toString(), byRun.at(i).toString());
    }

    // Bound as run() binds them; a row handler that answers false ends the reading.
    int seen = 0;
    // "v is ?" finds the null row, since "v = null" is never true in SQL. The text, 7, 1.5 and the
    // null make four; had one been bound as another type or left out, the count would be lower.
    Db::readRows(db, "select count(*) from t where v = ? or v = ? or v = ? or v is ?",
        { "张三 13912345678", 7, 1.5, QVariant() }, [&seen](const Db::RawRow &row) {
            seen = int(row.value(0).toLongLong());
            return false;
        });
    QCOMPARE(seen, 4);

    bool threw = false;
    try {
        // The statement already fails when it is prepared, so the handler is not reached and the
        // error has to come out as an exception.
        Db::readRows(db, "select v from nowhere", {}, [](const Db::RawRow &) { return true; });
    } catch (const DbError &e) {
        threw = true;
        // The detail has to carry SQLite's own message, which names the missing table.
        QVERIFY2(e.detail().contains("nowhere"), qPrintable(e.detail()));
    }
    QVERIFY(threw);
}

QTEST_MAIN(TestFoundation)
#include "tst_foundation.moc"
