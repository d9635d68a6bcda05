// The call log's rules: recording names, the day's calls with their customers, the
// customer lookup by number, the note and the delete of a call with its recording.
#include "TableRows.h"
#include "TestHome.h"

#include "callerid/CallLog.h"
#include "callerid/CustomerPhoneLookup.h"
#include "core/AppState.h"
#include "core/ConnectionString.h"
#include "core/Database.h"
#include "core/Rights.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data fills
// the table of rows for the slot of the same name. Tests that need a database or a recordings
// folder build their own TestHome, so rows and files of one test don't reach the next.
class TestCallLog : public QObject
{
    Q_OBJECT
private slots:
    void recordingFileName_data();
    void recordingFileName();
    void bareRecordingNames_data();
    void bareRecordingNames();
    void dayCallsTakeTheWholeDayNewestFirst();
    void dayCallsNameTheCustomerOfTheNumberNow();
    void dayCallsWithoutRightNameNoRecording();
    void dayReadAheadLeavesTheDayToTheCustomersOfNow();
    void firstDayAfterStartUpIsThePlainScan_data();
    void firstDayAfterStartUpIsThePlainScan();
    void lookupFindsFirstCustomerContainingTheNumber_data();
    void lookupFindsFirstCustomerContainingTheNumber();
    void lookupIndexFollowsCustomerChanges();
    void lookupWithSecondAddress();
    void callByIdAndNewestOfNumber();
    void noteIsStoredAsTyped();
    void deleteRemovesRowAndRecording();
    void deleteNeverLeavesTheRecordingsFolder();
    void deleteNeedsTheRight();
    void failureGivesTheDatabaseMessage_data();
    void failureGivesTheDatabaseMessage();
};

// The default content is only four bytes, not a playable recording: the tests here ask whether a
// file exists, not what it holds. A QVERIFY that fails in this helper marks the test as failed but
// returns only from the helper, so the calling test runs on.
static void writeFile(const QString &path, const QByteArray &content = "RIFF")
{
    // Opening a file for writing doesn't create its folders, so they are made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

void TestCallLog::recordingFileName_data()
{
    QTest::addColumn<QDateTime>("offHook");
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("expected");
    // The name is the off-hook moment as two digits each of year, month, day, hour, minute and
    // second, then the number, then the channel. 6 May 2008 14:03:09 gives 080506140309.
    const QDateTime m(QDate(2008, 5, 6), QTime(14, 3, 9));
    QTest::newRow("channel 0") << m << "12345678" << 0 << "080506140309-12345678-0.wav";
    // An empty number keeps its place, which leaves two dashes side by side; the name must still
    // pass both recognisers below.
    QTest::newRow("no number pending") << m << "" << 0 << "080506140309--0.wav";
    QTest::newRow("channel 12, short number")
        << QDateTime(QDate(2026, 1, 2), QTime(0, 0, 5)) << "12345X" << 12 << "260102000005-12345X-12.wav";
    // Hour 23 stays 23, so the name runs on a 24-hour clock and a morning and an evening call
    // can't share a name.
    QTest::newRow("evening hour") << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)) << "013812345678" << 3
                                  << "261231235959-013812345678-3.wav";
}

void TestCallLog::recordingFileName()
{
    QFETCH(QDateTime, offHook);
    QFETCH(QString, number);
    QFETCH(int, channel);
    QFETCH(QString, expected);
    QCOMPARE(CallLog::recordingFileName(offHook, number, channel), expected);
    QVERIFY(CallLog::isBareRecordingName(expected));
    // What the program names it also recognises as its own (the only files it deletes).
    QVERIFY(CallLog::isRecordingFileName(expected));
}

// Only the first row is a name that may be joined to the recordings folder. Backslashes and a
// drive prefix are refused on every platform, and "x..wav" is refused too although it has no
// folder part.
void TestCallLog::bareRecordingNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("bare");
    QTest::newRow("recording") << "080506140309-12345678-0.wav" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("parent") << "../secret.wav" << false;
    QTest::newRow("parent, backslash") << "..\\secret.wav" << false;
    QTest::newRow("sub folder") << "a/b.wav" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("drive") << "C:boot.ini" << false;
    QTest::newRow("windows path") << "C:\\WavFile\\x.wav" << false;
    QTest::newRow("dots inside") << "x..wav" << false;
}

// recordingPath must follow the same rule as isBareRecordingName: a bare name is joined to the
// recordings folder, any other gives an empty path. Callers can therefore take an empty path as
// "no file to touch".
void TestCallLog::bareRecordingNames()
{
    QFETCH(QString, name);
    QFETCH(bool, bare);
    TestHome home;
    QCOMPARE(CallLog::isBareRecordingName(name), bare);
    const QString path = CallLog::recordingPath(app().RecordingFolder, name);
    if (bare)
        QCOMPARE(path, QDir(app().RecordingFolder).filePath(name));
    else
        QVERIFY(path.isEmpty());
}

// The calls sit on both edges of the day: 23:59:59 of the day before and 00:00:00 of the day after
// stay out, while 00:00:00 and 23:59:59 of the day itself are in.
void TestCallLog::dayCallsTakeTheWholeDayNewestFirst()
{
    TestHome home;
    const QDate day(2026, 3, 1);
    home.addCall(QDateTime(day.addDays(-1), QTime(23, 59, 59)), "11111111");
    const qint64 first = home.addCall(QDateTime(day, QTime(0, 0, 0)), "22222222");
    const qint64 noon = home.addCall(QDateTime(day, QTime(12, 0, 0)), "33333333");
    // Same second as the noon call, so the time can't order the two; the higher id counts as newer
    // and comes first.
    const qint64 sameMoment = home.addCall(QDateTime(day, QTime(12, 0, 0)), "44444444");
    const qint64 last = home.addCall(QDateTime(day, QTime(23, 59, 59)), "55555555");
    home.addCall(QDateTime(day.addDays(1), QTime(0, 0, 0)), "66666666");
    // A moment stored as a bare date still belongs to its day.
    const qint64 bareDate = home.insert("Tv_Cidlist", { { "DateTime", "2026-03-01" }, { "CallerID", "77777777" } });

    QList<qint64> ids;
    const Result<QList<DayCall>> calls = CallLog::dayCalls(home.db(), Operator::current(), day);
    QVERIFY2(calls.ok(), qPrintable(calls.error()));
    for (const DayCall &c : calls.value())
        ids.append(c.call.id);
    // The bare date comes last because "2026-03-01" is the beginning of "2026-03-01 00:00:00" and
    // sorts before it as text, which makes it the oldest of the day.
    QCOMPARE(ids, (QList<qint64> { last, sameMoment, noon, first, bareDate }));
    QVERIFY(CallLog::dayCalls(home.db(), Operator::current(), QDate(2026, 3, 3)).value().isEmpty());
    // An invalid date is no failure: it gives an empty list, as a day without calls does.
    QVERIFY(CallLog::dayCalls(home.db(), Operator::current(), QDate()).value().isEmpty());
}

// The shown name is looked up when the day is read, by searching for the call's number inside the
// customers' telephone and mobile. What the row itself stored about the caller is passed on beside
// it and doesn't decide the name.
void TestCallLog::dayCallsNameTheCustomerOfTheNumberNow()
{
    TestHome home;
    home.addCustomer("张三", { { "company_tel", "020-88886666" } });
    home.addCustomer("李四", { { "company_mobil", "13812345678" } });
    home.addCustomer("王五", { { "company_tel", "13812345678" } }); // same number, higher id
    home.addCustomer("赵六", { { "company_fax", "56781234" } }); // second address is not a telephone
    const QDateTime t(QDate(2026, 12, 14), QTime(9, 0));
    // The row carries an outdated name in UserNO; the list must show the customer who has the
    // number now and still hand the stored value over, as the checks at the end prove.
    home.addCall(t, "13812345678", { { "UserNO", "旧客户" }, { "CidName", "system" } });
    home.addCall(t.addSecs(1), "88886666");
    home.addCall(t.addSecs(2), "56781234");
    // The mobile 13812345678 contains "1234" but not "1234X", so this caller is a stranger.
    home.addCall(t.addSecs(3), "1234X");
    home.addCall(t.addSecs(4), "  13812345678 "); // trimmed before the lookup
    // An empty number would be contained in any telephone, so it has to be treated as a stranger
    // by itself.
    home.addCall(t.addSecs(5), "");

    QStringList names;
    const QList<DayCall> calls = CallLog::dayCalls(home.db(), Operator::current(), t.date()).value();
    // The calls arrive newest first; prepending turns the names back into the order in which the
    // calls were added above. For the same reason calls.last() below is the first call added.
    for (const DayCall &c : calls)
        names.prepend(c.customerName);
    QCOMPARE(names, (QStringList { "李四", "张三", "陌生电话", "陌生电话", "李四", "陌生电话" }));
    QCOMPARE(calls.last().call.userNo.toString(), QString("旧客户"));
    QCOMPARE(calls.last().call.cidName.toString(), QString("system"));
    // The newest call was added without a note, and that stays null instead of turning into a
    // text.
    QVERIFY(calls.first().call.contant.isNull());
}

// The customer of a number as a plain reading of every customer finds it: the lowest id
// whose telephone or mobile contains it, letter case ignored.
static QString customerByScan(const TestHome &home, const QString &number)
{
    // SQLite's instr finds an empty text at position 1 of any text, so without this exit an empty
    // number would be given to the first customer who has a telephone or mobile.
    if (number.isEmpty())
        return QString::fromUtf8(CallLog::kStrangerName);
    // Both sides are lowered, so a dialled X finds a stored x. A column that is null makes its
    // half of the condition null, which doesn't count as a match, and the other column can still
    // match. The order by id settles numbers held by several customers.
    const QVariant name = home.value("select company_name from company where instr(lower(company_tel), lower(?)) > 0 "
                                     "or instr(lower(company_mobil), lower(?)) > 0 order by id limit 1",
        { number, number });
    return name.isNull() ? QString::fromUtf8(CallLog::kStrangerName) : name.toString();
}

// warmDay runs before the customers change, and dayCalls after it. The names must come from the
// customers as they are at the second step, so anything read ahead may save time but must not fix
// a name.
void TestCallLog::dayReadAheadLeavesTheDayToTheCustomersOfNow()
{
    TestHome home;
    const qint64 zhang = home.addCustomer("张三", { { "company_tel", "020-88886666" } });
    const qint64 li = home.addCustomer("李四", { { "company_mobil", "13812345678" } });
    home.addCustomer("王五", { { "company_tel", "13812345678" } });
    const QDate day(2026, 12, 14);
    // The list mixes the cases: a number two customers share, one inside a longer telephone, a
    // stranger's number that comes twice, one without the dash of the stored "020-88886666", and
    // one with a letter.
    const QStringList numbers { "13812345678", "88886666", "13900001111", "02088886666", "5555X", "13900001111" };
    for (int i = 0; i < numbers.size(); ++i)
        home.addCall(QDateTime(day, QTime(9, i)), numbers.at(i));
    // Read ahead at start-up, as beside the login window.
    QVERIFY(CallLog::warmDay(home.db(), day).ok());

    // After the calls were logged and read ahead: a customer renamed, one deleted (its
    // number falls to the next customer), and a new one for a stranger's number.
    home.exec("update company set company_name = '张三丰' where id = ?", { zhang });
    home.exec("delete from company where id = ?", { li });
    // The stored mobile has a prefix, yet it contains 13900001111, so both calls of that number
    // stop being a stranger's.
    home.addCustomer("新客户", { { "company_mobil", "+86 13900001111" } });

    const QList<DayCall> calls = CallLog::dayCalls(home.db(), Operator::current(), day).value();
    QCOMPARE(calls.size(), numbers.size());
    QStringList shown, byScan;
    for (const DayCall &c : calls) {
        // The list shows the number as logged, while the scan gets it trimmed, because dayCalls
        // trims before its own lookup.
        shown.append(c.call.callerId + ' ' + c.customerName);
        byScan.append(c.call.callerId + ' ' + customerByScan(home, c.call.callerId.trimmed()));
    }
    // The whole list is held against the plain scan; the three checks after it pin the deleted,
    // the renamed and the new customer by name, so the two sides can't agree on a wrong answer
    // there. The last row is the 9:00 call, as newest come first.
    QCOMPARE(shown, byScan);
    QCOMPARE(shown.last(), QString("13812345678 王五"));
    QVERIFY(shown.contains("88886666 张三丰"));
    QVERIFY(shown.contains("13900001111 新客户"));
}

// kept says whether the rows read ahead may be handed out. Only the row without a write allows it;
// any write after the mark, to customers or calls and on whichever connection, has to send the
// window to the file, and so does a reopened connection.
void TestCallLog::firstDayAfterStartUpIsThePlainScan_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("kept");
    QTest::newRow("nothing written") << "" << true;
    QTest::newRow("renamed on the window's connection") << "rename-own" << false;
    QTest::newRow("renamed by another connection") << "rename" << false;
    QTest::newRow("renamed before the read-ahead") << "rename-early" << false;
    QTest::newRow("deleted") << "delete" << false;
    QTest::newRow("added") << "add" << false;
    QTest::newRow("call logged") << "call" << false;
    QTest::newRow("note saved") << "note" << false;
    QTest::newRow("window's connection opened anew") << "reopen" << false;
}

void TestCallLog::firstDayAfterStartUpIsThePlainScan()
{
    // The day read ahead beside the login window, a change (or none) before the window
    // shows it: the window's first day is the plain scan of the file as it is then.
    QFETCH(QString, change);
    QFETCH(bool, kept);
    TestHome home;
    const qint64 zhang = home.addCustomer("张三", { { "company_tel", "020-88886666" } });
    const qint64 li = home.addCustomer("李四", { { "company_mobil", "13812345678" } });
    home.addCustomer("王五", { { "company_tel", "13812345678" } });
    const QDate day(2026, 12, 14);
    const QStringList numbers { "13812345678", "88886666", "13900001111", "5555X" };
    qint64 lastCall = 0;
    // Each call gets a recording name, so that a name shown to an operator who may not hear
    // recordings would stand out in the comparison.
    for (int i = 0; i < numbers.size(); ++i)
        lastCall = home.addCall(QDateTime(day, QTime(9, i)), numbers.at(i), { { "WavFile", "a.wav" } });
    home.loginAs("clerk", "per=0;Uright=1;b_work=0;"); // the window's operator may not hear recordings
    const QString path = home.db().databaseName();
    // Another connection of the program: the intake's, or a worker's.
    const QSqlDatabase other = Db::open(path, Db::Wait::Brief);

    // The mark is taken on the window's connection before the reading thread starts. It is what
    // later tells whether something was written, so it has to come before the reading, never after
    // it.
    const quint64 mark = CallLog::markDayAhead(home.db(), day).value();
    // A write between the mark and the reading. The rows read ahead would already hold the new
    // name, yet they count as outdated because the mark is older than the write.
    if (change == "rename-early")
        Db::exec(other, "update company set company_name = '张三丰' where id = ?", { zhang });
    // A Qt database connection may only be used in the thread that made it. The thread therefore
    // takes just the path and the mark by value, opens its own connection, and closes it before it
    // ends.
    QThread *ahead = QThread::create([path, mark] {
        (void)CallLog::readDayAhead(Db::open(path), mark); // what it kept is checked below
        Db::closeAll();
    });
    ahead->start();
    QVERIFY(ahead->wait(10000));
    delete ahead;
    // The reading keeps its rows in each case, also after the early rename. Whether they are still
    // good is judged only when the window asks for the day.
    QVERIFY(CallLog::dayAheadKept());

    // The same rename is tried on the window's own connection and on another one, since a write
    // has to be noticed whichever of them made it. The rows "nothing written" and "renamed before
    // the read-ahead" match no branch here.
    if (change == "rename-own")
        home.exec("update company set company_name = '张三丰' where id = ?", { zhang });
    else if (change == "rename")
        Db::exec(other, "update company set company_name = '张三丰' where id = ?", { zhang });
    else if (change == "delete")
        Db::exec(other, "delete from company where id = ?", { li });
    else if (change == "add")
        Db::exec(other,
            "insert into company (company_key, company_name, company_mobil) values ('N1', '新客户', "
            "'+86 13900001111')");
    else if (change == "call")
        Db::exec(other, "insert into Tv_Cidlist (DateTime, CallerID) values ('2026-12-14 10:00:00', '88886666')");
    else if (change == "note")
        QCOMPARE(CallLog::saveNote(home.db(), lastCall, "回电").value(), CallLog::NoteOutcome::Saved);
    else if (change == "reopen") {
        // Here the window's connection is a new one as well as the customer being renamed, so the
        // mark belongs to a connection that is gone.
        Db::closeAll();
        Db::exec(Db::open(path, Db::Wait::Brief), "update company set company_name = '张三丰' where id = ?", { zhang });
    }

    // The counter runs on through the rows of this test, so only its difference is compared.
    const int givenBefore = CallLog::daysGivenAhead();
    const QList<DayCall> shown = CallLog::dayCalls(Db::main(), Operator::current(), day).value();
    // One request uses up what was kept, whether the rows were given out or dropped.
    QVERIFY(!CallLog::dayAheadKept());
    QStringList texts, byScan;
    for (const DayCall &c : shown) {
        texts.append(QStringLiteral("%1 %2 %3 %4 %5")
                         .arg(c.call.id)
                         .arg(c.call.callerId, c.customerName, c.call.contant.toString())
                         .arg(c.call.wavFile.isNull() ? "-" : c.call.wavFile.toString()));
    }
    // The expected list is read straight from the file on a separate connection, with the day as a
    // half-open range: from 2026-12-14 up to but not including 2026-12-15.
    QSqlQuery q = Db::run(Db::open(path, Db::Wait::Brief),
        "select id, CallerID, Contant from Tv_Cidlist where DateTime >= '2026-12-14' and DateTime < '2026-12-15' "
        "order by DateTime desc, id desc");
    // The closing "-" is fixed: this operator gets no recording names, and the loop above writes
    // "-" for a null one.
    while (q.next())
        byScan.append(QStringLiteral("%1 %2 %3 %4 -")
                          .arg(q.value(0).toLongLong())
                          .arg(q.value(1).toString(), customerByScan(home, q.value(1).toString().trimmed()),
                              q.value(2).toString()));
    // Equal texts alone can't show where the rows came from, since a correct read-ahead looks just
    // like a scan. That is why the counter is checked as well.
    QCOMPARE(texts, byScan);
    // The kept rows are given only where nothing was written since the mark, and once.
    QCOMPARE(CallLog::daysGivenAhead() - givenBefore, kept ? 1 : 0);
    // A second request finds nothing kept and reads the file, so it gives as many calls while the
    // counter stands still.
    QCOMPARE(CallLog::dayCalls(Db::main(), Operator::current(), day).value().size(), shown.size());
    QCOMPARE(CallLog::daysGivenAhead() - givenBefore, kept ? 1 : 0);
}

// The right is applied when the list is read: the same stored row gives its recording name to the
// first operator and null to the clerk.
void TestCallLog::dayCallsWithoutRightNameNoRecording()
{
    TestHome home;
    const QDateTime t(QDate(2026, 12, 14), QTime(9, 0));
    home.addCall(t, "13812345678", { { "WavFile", "261214090000-13812345678-0.wav" } });
    QCOMPARE(CallLog::dayCalls(home.db(), Operator::current(), t.date()).value().value(0).call.wavFile.toString(),
        QString("261214090000-13812345678-0.wav"));
    home.loginAs("clerk", "per=0;Uright=1;b_work=0;");
    QVERIFY(CallLog::dayCalls(home.db(), Operator::current(), t.date()).value().value(0).call.wavFile.isNull());
}

// A number belongs to the customer with the lowest id whose telephone or mobile contains it.
// "88886666" is found inside "02088886666", and "1234567" inside "13812345678".
void TestCallLog::lookupFindsFirstCustomerContainingTheNumber_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("expected"); // "" for no customer
    QTest::newRow("whole telephone") << "02088886666"
                                     << "甲";
    QTest::newRow("inside a telephone") << "88886666"
                                        << "甲";
    // The second customer has this number as mobile and the third as telephone. The id decides,
    // not the column.
    QTest::newRow("mobile, lowest id of two") << "13812345678"
                                              << "乙";
    QTest::newRow("part of a mobile") << "1234567"
                                      << "乙";
    QTest::newRow("short, read from the columns") << "66"
                                                  << "甲";
    // The stored telephone is "0755-5555x"; letter case is ignored.
    QTest::newRow("X matches a stored x") << "5555X"
                                          << "丁";
    QTest::newRow("not stored") << "99999999"
                                << "";
    QTest::newRow("empty number") << ""
                                  << "";
    // A double quote has to count as an ordinary character of the number: no match and no error.
    QTest::newRow("quote in number") << "12\"34"
                                     << "";
    // The number stands only in company_fax, which the lookup leaves out unless it is asked to
    // search it.
    QTest::newRow("second address is not searched") << "56781234"
                                                    << "";
}

void TestCallLog::lookupFindsFirstCustomerContainingTheNumber()
{
    QFETCH(QString, number);
    QFETCH(QString, expected);
    TestHome home;
    home.addCustomer("甲", { { "company_tel", "02088886666" } });
    home.addCustomer("乙", { { "company_tel", "020-1" }, { "company_mobil", "13812345678" } });
    home.addCustomer("丙", { { "company_tel", "13812345678" } });
    home.addCustomer("丁", { { "company_tel", "0755-5555x" } });
    home.addCustomer("戊", { { "company_fax", "56781234" } });

    // With the index and without it (a database made before it) the answer is the same.
    for (bool indexed : { true, false }) {
        // The second pass takes away the index table and its three triggers but leaves the
        // customers, so find() has to get the same answers from the company table itself.
        if (!indexed) {
            for (const char *t : { "company_phone_ai", "company_phone_ad", "company_phone_au" })
                home.exec(QStringLiteral("drop trigger %1").arg(QLatin1String(t)));
            home.exec("drop table company_phone");
        }
        // A new lookup for each pass: it remembers its answers, and a shared one could answer the
        // second pass without searching.
        CustomerPhoneLookup lookup(home.db());
        const std::optional<PhoneMatch> m = lookup.find(number).value();
        // A null QString equals an empty one, so "no customer" matches the "" of the table.
        QCOMPARE(m ? m->name : QString(), expected);
        if (m) {
            QCOMPARE(m->id, home.value("select id from company where company_name=?", { expected }).toLongLong());
            QCOMPARE(
                m->key, home.value("select company_key from company where company_name=?", { expected }).toString());
        }
        // Asking again must also repeat a "no customer", not only a match.
        QCOMPARE(lookup.find(number).value().has_value(), m.has_value()); // the remembered answer
    }
}

// Each step changes the company table by plain SQL, with no call to the lookup, so the index has
// to follow by itself on update and on delete.
void TestCallLog::lookupIndexFollowsCustomerChanges()
{
    TestHome home;
    const qint64 a = home.addCustomer("甲", { { "company_tel", "88886666" } });
    home.addCustomer("乙", { { "company_mobil", "13812345678" } });
    // Built anew for each question, because a lookup that remembers its answers would give the one
    // from before the change.
    auto name = [&](const QString &number) {
        const std::optional<PhoneMatch> m = CustomerPhoneLookup(home.db()).find(number).value();
        return m ? m->name : QString();
    };
    QCOMPARE(name("88886666"), QString("甲"));
    home.exec("update company set company_tel=? where id=?", { "77775555", a });
    QCOMPARE(name("88886666"), QString());
    QCOMPARE(name("77775555"), QString("甲"));
    // Now both customers have the mobile, and the first wins by its lower id. Deleting it below
    // must bring the second back and also forget the first one's telephone.
    home.exec("update company set company_mobil=? where id=?", { "13812345678", a });
    QCOMPARE(name("13812345678"), QString("甲"));
    home.exec("delete from company where id=?", { a });
    QCOMPARE(name("13812345678"), QString("乙"));
    QCOMPARE(name("77775555"), QString());
}

// "55556666" stands in the first customer's second address and also inside the second one's mobile
// 13955556666. With the second address searched, the lower id wins; the full mobile number fits
// only the second customer.
void TestCallLog::lookupWithSecondAddress()
{
    TestHome home;
    home.addCustomer("甲", { { "company_fax", "大街1号 电话 55556666" } });
    home.addCustomer("乙", { { "company_mobil", "13955556666" } });
    CustomerPhoneLookup lookup(home.db(), CustomerPhoneLookup::Columns::TelSecondAddressAndMobile);
    const std::optional<PhoneMatch> inSecondAddress = lookup.find("55556666").value();
    const std::optional<PhoneMatch> inMobile = lookup.find("13955556666").value();
    QVERIFY(inSecondAddress && inMobile);
    QCOMPARE(inSecondAddress->name, QString("甲"));
    QCOMPARE(inMobile->name, QString("乙"));
    QVERIFY(!lookup.find("").value().has_value());
    QVERIFY(!lookup.find("00000000").value().has_value());
}

// "Newest" means the highest id, not the latest time: the second call is a minute earlier by the
// clock but was logged later, and it is the one found.
void TestCallLog::callByIdAndNewestOfNumber()
{
    TestHome home;
    const QDateTime t(QDate(2026, 12, 14), QTime(9, 0));
    const qint64 older = home.addCall(t, "88886666", { { "Contant", "第一次" } });
    const qint64 newer
        = home.addCall(t.addSecs(-60), "88886666", { { "Contant", "第二次" } }); // newest id, earlier time
    // The highest id of all, but its number differs in the last digit, so it must not be taken for
    // the newest call of 88886666.
    home.addCall(t, "88886667");
    const std::optional<CallRecord> byId = CallLog::callById(home.db(), older).value();
    const std::optional<CallRecord> newest = CallLog::newestCallOf(home.db(), "88886666").value();
    QVERIFY(byId && newest);
    QCOMPARE(byId->contant.toString(), QString("第一次"));
    QCOMPARE(newest->id, newer);
    // An empty number, id 0 and an unknown id are answered with "no call", not with an error.
    QVERIFY(!CallLog::newestCallOf(home.db(), "").value().has_value());
    QVERIFY(!CallLog::callById(home.db(), 0).value().has_value());
    QVERIFY(!CallLog::callById(home.db(), 9999).value().has_value());
    const CallRecord r = *byId;
    QCOMPARE(r.moment(), t);
    QVERIFY(r.wavFile.isNull());
}

void TestCallLog::noteIsStoredAsTyped()
{
    TestHome home;
    const qint64 a = home.addCall(QDateTime(QDate(2026, 12, 14), QTime(9, 0)), "88886666");
    const qint64 b = home.addCall(QDateTime(QDate(2026, 12, 14), QTime(9, 5)), "88886666");
    // The note holds spaces at both ends, quotes, a semicolon and the "--" that starts an SQL
    // comment. It must come back character for character, which needs it to be bound as a value
    // and not written into the statement.
    QCOMPARE(CallLog::saveNote(home.db(), a, "  要两份'套餐'; -- 不要辣  ").value(), CallLog::NoteOutcome::Saved);
    QCOMPARE(home.value("select Contant from Tv_Cidlist where id=?", { a }).toString(),
        QString("  要两份'套餐'; -- 不要辣  "));
    // Both calls have the same number, so this shows that the note goes by id alone.
    QVERIFY(home.value("select Contant from Tv_Cidlist where id=?", { b }).isNull());
    // Emptying a note is a save like any other.
    QCOMPARE(CallLog::saveNote(home.db(), a, "").value(), CallLog::NoteOutcome::Saved);
    QCOMPARE(home.value("select Contant from Tv_Cidlist where id=?", { a }).toString(), QString(""));
    // The call disappears before its note is saved. saveNote must report that and must not create
    // a row: the one left at the end is the second call.
    home.exec("delete from Tv_Cidlist where id=?", { a });
    QCOMPARE(CallLog::saveNote(home.db(), a, "x").value(), CallLog::NoteOutcome::NotFound);
    QCOMPARE(CallLog::saveNote(home.db(), 0, "x").value(), CallLog::NoteOutcome::NotFound);
    QCOMPARE(home.count("Tv_Cidlist"), 1);
}

// Four calls for four cases: a recording on disk, a twin of the same number and moment with
// another recording, a named recording that has no file, and an empty recording name. Only the
// twin may be left.
void TestCallLog::deleteRemovesRowAndRecording()
{
    TestHome home;
    const QDateTime t(QDate(2026, 12, 14), QTime(9, 0));
    const QString wav = "261214090000-88886666-0.wav";
    writeFile(QDir(app().RecordingFolder).filePath(wav));
    const qint64 recorded = home.addCall(t, "88886666", { { "WavFile", wav } });
    const qint64 other = home.addCall(t, "88886666", { { "WavFile", "261214090000-88886666-1.wav" } });
    const qint64 gone = home.addCall(t, "88886667", { { "WavFile", "261214090100-88886667-0.wav" } }); // no file
    const qint64 purged = home.addCall(t, "88886668", { { "WavFile", "" } });

    CallLog::DeleteResult r
        = CallLog::deleteCall(home.db(), Operator::current(), app().RecordingFolder, recorded).value();
    QCOMPARE(r.outcome, CallLog::DeleteOutcome::Deleted);
    QVERIFY(r.fileRemoved);
    QVERIFY(!QFile::exists(QDir(app().RecordingFolder).filePath(wav)));
    QCOMPARE(home.count("Tv_Cidlist", "id=?", { recorded }), 0);
    QCOMPARE(home.count("Tv_Cidlist", "id=?", { other }), 1);

    // A missing file doesn't hold the row back; the call is deleted and fileRemoved tells that no
    // file went with it.
    r = CallLog::deleteCall(home.db(), Operator::current(), app().RecordingFolder, gone).value();
    QCOMPARE(r.outcome, CallLog::DeleteOutcome::Deleted);
    QVERIFY(!r.fileRemoved);
    QCOMPARE(home.count("Tv_Cidlist", "id=?", { gone }), 0);

    QCOMPARE(CallLog::deleteCall(home.db(), Operator::current(), app().RecordingFolder, purged).value().outcome,
        CallLog::DeleteOutcome::Deleted);
    // Deleting the same call again is answered with NotFound, so two windows deleting one call do
    // no harm to others.
    QCOMPARE(CallLog::deleteCall(home.db(), Operator::current(), app().RecordingFolder, purged).value().outcome,
        CallLog::DeleteOutcome::NotFound);
    QCOMPARE(CallLog::deleteCall(home.db(), Operator::current(), app().RecordingFolder, 0).value().outcome,
        CallLog::DeleteOutcome::NotFound);
    QCOMPARE(home.count("Tv_Cidlist"), 1);
}

// The recording name comes from the row, so it can be anything. A name that isn't one of the
// program's own still lets the row be deleted, but the file it points to stays.
void TestCallLog::deleteNeverLeavesTheRecordingsFolder()
{
    TestHome home;
    const QString outside = home.file("tavio/keep.wav");
    writeFile(outside);
    // This file does lie in the recordings folder, so the deletion below spares it for its name
    // and not because there is nothing to remove.
    writeFile(home.file("WavFile/x..wav"));
    // Files in the recordings folder that are no recordings of the program: a row naming
    // them (written by anyone who can write the share) never gets them deleted.
    const QStringList strangers { ".bashrc", "important.txt", "261214090000-88886666-0.wav.bak" };
    for (const QString &name : strangers)
        writeFile(home.file("WavFile/" + name));
    const QDateTime t(QDate(2026, 12, 14), QTime(9, 0));
    for (const QString &name : QStringList { QStringLiteral("../tavio/keep.wav"), outside,
                                   QStringLiteral("..\\tavio\\keep.wav"), QStringLiteral("x..wav") }
            + strangers) {
        const qint64 id = home.addCall(t, "88886666", { { "WavFile", name } });
        const CallLog::DeleteResult r
            = CallLog::deleteCall(home.db(), Operator::current(), app().RecordingFolder, id).value();
        QCOMPARE(r.outcome, CallLog::DeleteOutcome::Deleted);
        QVERIFY2(!r.fileRemoved, qPrintable(name));
        QCOMPARE(home.count("Tv_Cidlist", "id=?", { id }), 0);
    }
    QVERIFY(QFile::exists(outside));
    // The database lies in the same folder as the file the rows pointed to.
    QVERIFY(QFile::exists(home.file("tavio/tavio.tvd")));
    for (const QString &name : strangers)
        QVERIFY2(QFile::exists(home.file("WavFile/" + name)), qPrintable(name));
}

void TestCallLog::deleteNeedsTheRight()
{
    TestHome home;
    const QString wav = "261214090000-88886666-0.wav";
    writeFile(QDir(app().RecordingFolder).filePath(wav));
    const qint64 id = home.addCall(QDateTime(QDate(2026, 12, 14), QTime(9, 0)), "88886666", { { "WavFile", wav } });
    // The clerk has some rights, among them e_cust, and none of them is enough to delete a call. A
    // refusal has to leave both the row and the recording.
    home.loginAs("clerk", "per=0;Uright=1;e_cust=1;b_work=0;");
    QCOMPARE(CallLog::deleteCall(home.db(), Operator::current(), app().RecordingFolder, id).value().outcome,
        CallLog::DeleteOutcome::Denied);
    QCOMPARE(home.count("Tv_Cidlist", "id=?", { id }), 1);
    QVERIFY(QFile::exists(QDir(app().RecordingFolder).filePath(wav)));
}

// The log's rules fail with the database's message (the text the call windows show) and
// write nothing: with the database file gone, and with the log refusing every change.
void TestCallLog::failureGivesTheDatabaseMessage_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<bool>("fileGone"); // else the log's rows refuse to change
    // These rules only read, so a log that refuses changes can't make them fail; they are tried
    // with the file gone only.
    for (const char *rule :
        { "callById", "newestCallOf", "dayCalls", "warmDay", "markDayAhead", "find", "findAll", "phonesOf" })
        QTest::newRow(qPrintable(QStringLiteral("%1, file gone").arg(QLatin1String(rule)))) << QString(rule) << true;
    // These rules write, so each gets two rows, one for each way to fail.
    for (const char *rule : { "saveNote", "deleteCall", "nameRecording" }) {
        QTest::newRow(qPrintable(QStringLiteral("%1, file gone").arg(QLatin1String(rule)))) << QString(rule) << true;
        QTest::newRow(qPrintable(QStringLiteral("%1, change refused").arg(QLatin1String(rule))))
            << QString(rule) << false;
    }
}

void TestCallLog::failureGivesTheDatabaseMessage()
{
    QFETCH(QString, rule);
    QFETCH(bool, fileGone);
    TestHome home;
    const QString wav = "261214090000-88886666-0.wav";
    const QString recording = QDir(app().RecordingFolder).filePath(wav);
    writeFile(recording);
    const QDate day(2026, 12, 14);
    const qint64 id = home.addCall(QDateTime(day, QTime(9, 0)), "88886666", { { "WavFile", wav } });
    const qint64 customer = home.addCustomer("甲", { { "company_tel", "88886666" } });
    const QString key = home.value("select company_key from company where id = ?", { customer }).toString();
    const QString logSql = "select * from Tv_Cidlist order by id";
    // A copy of the whole log, compared again at the end, so a half-done change in any row would
    // show.
    const QStringList before = tableRows(home.db(), logSql);

    QString expected;
    QSqlDatabase db = home.db();
    // The connection text is shared by the whole program, so it is kept here and put back before
    // the checks: a failed check leaves the test at once, and the log is read again after it.
    const QString inUse = app().ConnectionString;
    if (fileGone) {
        const QString gone = home.file("gone/tavio.tvd");
        app().ConnectionString = ConnectionText::forFile(gone);
        db = Db::main(); // a closed connection: nothing thrown here
        QVERIFY(!db.isOpen());
        expected = QStringLiteral("数据库文件不存在：%1").arg(QDir::toNativeSeparators(gone));
    } else {
        // Temporary triggers exist only in the connection that made them, and db is still
        // home.db() in this case. raise(abort) undoes the statement and gives "kept" as the error
        // text to look for.
        for (const char *change : { "update", "delete" })
            home.exec(QStringLiteral("create temp trigger kept_%1 before %1 on Tv_Cidlist "
                                     "begin select raise(abort, 'kept'); end")
                          .arg(QLatin1String(change)));
    }

    QString error;
    if (rule == "callById")
        error = CallLog::callById(db, id).error();
    else if (rule == "newestCallOf")
        error = CallLog::newestCallOf(db, "88886666").error();
    else if (rule == "dayCalls")
        error = CallLog::dayCalls(db, Operator::current(), day).error();
    else if (rule == "warmDay")
        error = CallLog::warmDay(db, day).error();
    else if (rule == "markDayAhead")
        error = CallLog::markDayAhead(db, day).error();
    else if (rule == "find")
        error = CustomerPhoneLookup(db).find("88886666").error();
    else if (rule == "findAll")
        error = CustomerPhoneLookup(db).findAll({ "88886666", "13812345678" }).error();
    else if (rule == "phonesOf")
        error = CustomerPhoneLookup::phonesOf(db, key).error();
    else if (rule == "saveNote")
        error = CallLog::saveNote(db, id, "要发票").error();
    else if (rule == "deleteCall")
        error = CallLog::deleteCall(db, Operator::current(), app().RecordingFolder, id).error();
    else if (rule == "nameRecording")
        error = CallLog::nameRecording(db, 0, "88886666", "other.wav").error();
    else
        QFAIL("no such rule");

    app().ConnectionString = inUse;
    if (fileGone)
        QCOMPARE(error, expected);
    else
        QVERIFY2(error.contains("kept"), qPrintable(error));
    // Neither failure may leave a trace in the log.
    QCOMPARE(tableRows(home.db(), logSql), before);
    // When the database refuses to delete the row, the recording must still be there. So the row
    // has to go first and the file after it; the other way round would leave a call that names a
    // lost recording.
    QVERIFY(QFile::exists(recording));
}

// The class with Q_OBJECT is defined in this .cpp, so the code moc generates for it has to be
// included after it; without that the test doesn't link.
QTEST_MAIN(TestCallLog)
#include "tst_calllog.moc"
