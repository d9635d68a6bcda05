// The day list of the call-record window: its customers found for all calls in one pass
// give what a lookup per row gives, and the list kept up to date from the notices (a call
// logged, a customer added, changed or removed, a note, a recording, a deleted call) reads
// exactly as a full reload of the day, shown or hidden, sorted or not.
#include "TestHome.h"

#include "callerid/CallLog.h"
#include "core/AppState.h"
#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "core/SharedHelpers.h"
#include "ui/callerid/QmMain.h"

#include "ui/core/CallListView.h"
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QWindow>

class TestDayListUpdate : public QObject
{
    Q_OBJECT
private slots:
    void oneLookupForTheDayGivesThePerRowLookup();
    void updatesReadAsAReload_data();
    void updatesReadAsAReload();
    void otherDayShownIsReplacedByToday();
    void newCallsOnTheScreenAsARepaint();
};

static QStringList rowsOf(CallListView *list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->topLevelItem(i)->text(c);
        cells << list->topLevelItem(i)->data(0, Qt::UserRole).toString();
        out << cells.join('|');
    }
    return out;
}

// Customers and today's calls: numbers found by telephone, by mobile, inside a longer
// text, in two customers (the lower id wins), in no customer, short numbers with an "X",
// letter case, blanks around a number, and a customer added after some of the calls.
static void fillDay(const TestHome &home)
{
    const QDate today = home.clock->today();
    home.addCustomer("甲", { { "company_tel", "051880012345" }, { "company_mobil", "13900001111" } });
    home.addCustomer("乙", { { "company_tel", "0518-80012345/0518-80099999" } });
    home.addCustomer("丙", { { "company_mobil", "13900001111" } }); // same mobile as 甲, higher id
    home.addCustomer("丁", { { "company_tel", "1234X" } });
    home.addCustomer("戊", { { "company_mobil", "+86 13712345678" } });
    int minute = 0;
    auto call = [&](const QString &number, const QVariantMap &cols = {}) {
        return home.addCall(QDateTime(today, QTime(8, 0).addSecs(60 * minute++)), number, cols);
    };
    call("051880012345");
    call("80012345");
    call("80099999", { { "Contant", "送两份" } });
    call("13900001111");
    call("13712345678", { { "WavFile", "a.wav" } });
    call("1234x");
    call("1234X");
    call("13855554444");
    call(" 13900001111 ");
    call("");
    call("66667777");
    // Added at noon: the calls before it now match it too.
    home.addCustomer("己", { { "company_tel", "020-66667777" } });
    call("66667777");
    call("13855554444");
}

void TestDayListUpdate::oneLookupForTheDayGivesThePerRowLookup()
{
    TestHome home;
    fillDay(home);
    // What the rule says, row by row: the first customer (lowest id) whose telephone or
    // mobile holds the trimmed number, letter case ignored.
    QStringList perRow;
    QSqlQuery q = Db::run(home.db(),
        "select c.id, coalesce((select company_name from company where "
        "instr(lower(company_tel), lower(trim(c.CallerID))) > 0 or instr(lower(company_mobil), "
        "lower(trim(c.CallerID))) > 0 order by id limit 1), '陌生电话') from Tv_Cidlist c "
        "order by c.DateTime desc, c.id desc");
    while (q.next())
        perRow << q.value(0).toString() + '|' + q.value(1).toString();
    q.finish();
    // A number that is empty matches no one.
    for (QString &row : perRow)
        if (home.value("select trim(CallerID) from Tv_Cidlist where id = ?", { row.section('|', 0, 0) })
                .toString()
                .isEmpty())
            row = row.section('|', 0, 0) + "|陌生电话";

    QStringList setBased;
    const QList<DayCall> calls = CallLog::dayCalls(home.db(), Operator::current(), home.clock->today()).value();
    for (const DayCall &c : calls)
        setBased << QString::number(c.call.id) + '|' + c.customerName;
    QCOMPARE(setBased, perRow);
    QCOMPARE(calls.size(), 13);
    // The cases the fixture is for.
    QVERIFY(setBased.contains(QString("2|甲"))); // inside 甲's and 乙's telephones: the lower id
    QVERIFY(setBased.contains(QString("3|乙"))); // the second number of a text with two
    QVERIFY(setBased.contains(QString("4|甲"))); // 甲's mobile, 丙's too
    QVERIFY(setBased.contains(QString("5|戊"))); // inside "+86 ..."
    QVERIFY(setBased.contains(QString("7|丁"))); // short, with its "X"
    QVERIFY(setBased.contains(QString("11|己"))); // called before 己 was added
}

namespace
{
enum class Change {
    NewCall,
    LateRow,
    WrittenAfterWaiting,
    CustomerAdded,
    PhoneMoved,
    CustomerRemoved,
    NoteChanged,
    Recording,
    CallDeleted
};
}
Q_DECLARE_METATYPE(Change)

void TestDayListUpdate::updatesReadAsAReload_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("sortColumn"); // -1: not sorted
    const QList<QPair<const char *, Change>> changes { { "new call", Change::NewCall },
        { "call written after it waited", Change::LateRow },
        { "call of this run written after it waited", Change::WrittenAfterWaiting },
        { "customer added", Change::CustomerAdded }, { "telephone moved", Change::PhoneMoved },
        { "customer removed", Change::CustomerRemoved }, { "note changed", Change::NoteChanged },
        { "recording finished", Change::Recording }, { "call deleted", Change::CallDeleted } };
    for (const auto &c : changes) {
        QTest::addRow("%s, shown", c.first) << c.second << true << -1;
        QTest::addRow("%s, hidden", c.first) << c.second << false << -1;
        QTest::addRow("%s, sorted by customer", c.first) << c.second << true << 3;
        QTest::addRow("%s, sorted by number, hidden", c.first) << c.second << false << 1;
    }
}

void TestDayListUpdate::updatesReadAsAReload()
{
    QFETCH(Change, change);
    QFETCH(bool, shown);
    QFETCH(int, sortColumn);
    TestHome home;
    fillDay(home);
    auto *w = new QmMain;
    if (shown)
        w->show();
    if (sortColumn >= 0)
        emit w->ListView3->header()->sectionClicked(sortColumn);
    const int before = w->ListView3->topLevelItemCount();
    QCOMPARE(before, 13);

    const qint64 olderCall = home.value("select min(id) from Tv_Cidlist").toLongLong();
    switch (change) {
    case Change::NewCall:
        w->LogIncomingCall("13900001111");
        w->LogIncomingCall("0518-9999"); // a stranger
        break;
    case Change::LateRow: {
        // Rung at 08:03:30, written to the log only now: it belongs between older rows.
        const qint64 late = home.addCall(QDateTime(home.clock->today(), QTime(8, 3, 30)), "13712345678");
        emit notices().callChanged(late);
        break;
    }
    case Change::WrittenAfterWaiting: {
        // Shown without its row when it rang, given its row only now.
        LoggedCall call;
        call.callerId = call.number = "13712345678";
        call.moment = QDateTime(home.clock->today(), QTime(8, 3, 30));
        call.operatorName = app().CurrentUserName;
        call.customerName = "戊"; // as the intake matched it
        call.customerKey = home.value("select company_key from company where company_name = '戊'").toString();
        call.customerId = home.value("select id from company where company_name = '戊'").toLongLong();
        emit notices().callLogged(call);
        call.rowId = home.addCall(
            call.moment, call.callerId, { { "CidName", call.operatorName }, { "UserNO", call.customerName } });
        emit notices().callWritten(call);
        break;
    }
    case Change::CustomerAdded: {
        const QString key = "K-new";
        home.addCustomer("庚", { { "company_key", key }, { "company_mobil", "0086-13855554444" } });
        emit notices().customerAdded(key);
        break;
    }
    case Change::PhoneMoved: {
        // 甲's telephone changes: its calls go to 乙 or 丙, and 甲 takes 66667777 from 己.
        const QString key = home.value("select company_key from company where company_name = '甲'").toString();
        home.exec("update company set company_tel = '66667777', company_name = '甲二' where company_key = ?", { key });
        emit notices().customerChanged(key);
        break;
    }
    case Change::CustomerRemoved: {
        const QString key = home.value("select company_key from company where company_name = '乙'").toString();
        home.exec("delete from company where company_key = ?", { key });
        emit notices().customerDeleted(key);
        break;
    }
    case Change::NoteChanged:
        QCOMPARE(CallLog::saveNote(home.db(), olderCall, "改了").value(), CallLog::NoteOutcome::Saved);
        emit notices().callChanged(olderCall);
        break;
    case Change::Recording:
        QVERIFY(CallLog::nameRecording(home.db(), olderCall, {}, "b.wav").value());
        emit notices().recordingFinished(olderCall);
        break;
    case Change::CallDeleted:
        QCOMPARE(
            CallLog::deleteCall(home.db(), Operator::current(), app().RecordingFolder, olderCall + 3).value().outcome,
            CallLog::DeleteOutcome::Deleted);
        emit notices().callDeleted(olderCall + 3);
        break;
    }
    // What the operator sees: a hidden window may leave the day to be read when it shows.
    if (!shown)
        w->show();
    const QStringList updated = rowsOf(w->ListView3);
    QVERIFY(!updated.isEmpty());
    // What the window would show had it read the whole day now.
    w->LoadDayCalls(w->tvDay->text());
    QCOMPARE(updated, rowsOf(w->ListView3));
    QCOMPARE(w->ldian->text(), QString::number(w->ListView3->topLevelItemCount()));
    delete w;
}

void TestDayListUpdate::otherDayShownIsReplacedByToday()
{
    TestHome home;
    const QDate today = home.clock->today();
    home.addCall(QDateTime(today.addDays(-1), QTime(9, 0)), "13900000000");
    auto *w = new QmMain;
    w->show();
    w->tvDay->setText(FormatShortDate(today.addDays(-1), true));
    w->reloadShownDay();
    QCOMPARE(w->ListView3->topLevelItemCount(), 1);
    w->LogIncomingCall("13700000000");
    QCOMPARE(w->tvDay->text(), FormatShortDate(today, true));
    QCOMPARE(w->ListView3->topLevelItemCount(), 1);
    QVERIFY(w->ListView3->topLevelItem(0)->text(1).contains("13700000000"));
    delete w;
}

// A call coming in moves the rows on the screen down rather than painting them again: the
// screen then holds what a full repaint of the window paints, numbers included.
void TestDayListUpdate::newCallsOnTheScreenAsARepaint()
{
    TestHome home;
    const QDate today = home.clock->today();
    for (int i = 0; i < 60; ++i)
        home.addCall(QDateTime(today, QTime(8, 0).addSecs(60 * i)), QString("1390000%1").arg(i, 4, 10, QChar('0')));
    QmMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    auto screen = [&w] { return w.windowHandle()->screen()->grabWindow(w.winId()).toImage(); };
    settle();
    const QStringList numbers { "13712345678", "05189999", "13900000007", "13512340000" };
    for (const QString &number : numbers) {
        w.LogIncomingCall(number);
        settle();
        QCOMPARE(w.ListView3->topLevelItem(0)->text(1), number); // the newest, on top
        const QImage shown = screen();
        w.update();
        w.ListView3->viewport()->update();
        settle();
        QCOMPARE(screen(), shown);
    }
    QCOMPARE(w.ListView3->topLevelItem(0)->text(0), QString("01") + QLocale().decimalPoint());
    QCOMPARE(w.ldian->text(), QString::number(60 + numbers.size()));
    const QString shots = qEnvironmentVariable("TAVDESK_SHOTS");
    if (!shots.isEmpty())
        QVERIFY(screen().save(QDir(shots).filePath("call-record-new-calls.png")));
    // The day's boxes are painted without the window under them: each covers every pixel
    // of its own, with any text in it.
    for (QLineEdit *box : { w.tvDay, w.ldian }) {
        QVERIFY(box->testAttribute(Qt::WA_OpaquePaintEvent));
        for (const QString &text : { QString(), QString("3001"), QString("2026-12-16"), QString("陌生电话") }) {
            box->setText(text);
            QImage own(box->size(), QImage::Format_ARGB32_Premultiplied);
            own.fill(Qt::transparent);
            box->render(&own, {}, {}, QWidget::RenderFlags());
            for (int y = 0; y < own.height(); ++y)
                for (int x = 0; x < own.width(); ++x)
                    QVERIFY2(qAlpha(own.pixel(x, y)) == 255,
                        qPrintable(QString("%1 %2,%3").arg(box->objectName()).arg(x).arg(y)));
        }
    }
}

QTEST_MAIN(TestDayListUpdate)
#include "tst_daylistupdate.moc"
