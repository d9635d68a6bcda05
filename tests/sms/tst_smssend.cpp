// The SMS compose window: customer list and search, recipient box, message width, queueing.
#include "OtherPcLock.h"
#include "TestHome.h"

#include "core/AppState.h"
#include "core/ConnectionString.h"
#include "core/Database.h"
#include "core/HomeSetup.h"
#include "followups/FollowUpDates.h"
#include "orders/SmsQueue.h"
#include "sms/SmsRecipients.h"
#include "ui/core/ListGrid.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"
#include "ui/sms/SMSsend.h"
#include "ui/sms/SmsWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Drives the compose window the way a clerk would and checks what it leaves behind: the names in
// its grid, the prompts recorded by the test home, and the rows in the sms table. Each test sets
// up its own TestHome first, then opens the window, which loads its customer list as it opens;
// logins, customers and the connection therefore have to be in place before openSend. Methods
// ending in _data supply the rows that the test of the same name fetches. Both ways of adding
// recipients, the current row and "全选", end in the same Text1 box that the send button reads.
class TestSmsSend : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this slot once, before the other tests. openSend asks for the window by its
    // name, so the names have to be registered by then.
    void initTestCase() { registerSmsWindows(); }
    void loadShowsTheScope_data();
    void loadShowsTheScope();
    void search_data();
    void search();
    void addCurrentRow_data();
    void addCurrentRow();
    void addNeedsARowWithANumber();
    void selectAll_data();
    void selectAll();
    void selectAllAgainAndFollowingTheSearchBoxes();
    void selectAllThatCannotReadSaysSoAndAddsNothing();
    void selectAllAtALargeShopKeepsTheWindowAnswering();
    void messageWidthAndLimit_data();
    void messageWidthAndLimit();
    void sendAtOnce();
    void sendAtASetTime();
    void sendRefused_data();
    void sendRefused();
    void rowGoesBesideTheDatabaseInUse();
    void screenshot();
};

namespace
{
// The cast gives null if what was opened is not an SMSsend; loadShowsTheScope checks for that
// before it uses the window.
SMSsend *openSend()
{
    return qobject_cast<SMSsend *>(WindowOpeners::open(QStringLiteral("SMSsend")));
}

// Reads column 1, the customer name, from top to bottom, so comparing the result checks the order
// of the list as well as who is in it.
QStringList names(const ListGrid *grid)
{
    QStringList out;
    for (int r = 0; r < grid->rowTotal(); ++r)
        out.append(grid->cell(r, 1).toString());
    return out;
}

// Returns the row with the lowest id, keyed by column name, and does not itself check that it is
// the only one; sendAtOnce counts with smsRows first. An empty table gives an empty map, whose
// values all read as null.
QVariantMap onlySmsRow()
{
    QSqlQuery q = Db::run(Db::sms(), QStringLiteral("select * from sms order by id"));
    QVariantMap row;
    if (q.next()) {
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            row.insert(r.fieldName(i), r.value(i));
    }
    return row;
}

int smsRows()
{
    return Db::scalar(Db::sms(), QStringLiteral("select count(*) from sms")).toInt();
}

// Customers beside the dine-in row, oldest first (the list shows the newest first).
void addShop(const TestHome &home)
{
    // Together with the dine-in row this makes six grid rows: 0 O'Brien, 1 100%纯, 2 王五, 3 李四, 4
    // 张三, 5 堂吃. Tests pick customers by these row numbers, so adding or moving one here shifts
    // them. The odd values are deliberate inputs: blanks around a number, an empty number, a
    // missing one, and names holding a percent sign and a quote.
    home.addCustomer("张三", { { "company_mobil", "13800000001" }, { "company_fax", "东门路2号" } });
    home.addCustomer("李四", { { "company_mobil", "" }, { "company_mail", "li@shop.cn" } });
    home.addCustomer("王五", { { "company_mobil", " 13900000138 " } });
    home.addCustomer("100%纯", {});
    home.addCustomer("O'Brien", { { "company_mobil", "13700000000" } });
}

void selectRow(ListGrid *grid, int row)
{
    // Column 1 is a visible cell; column 0 holds the id and is hidden.
    grid->setCurrentIndex(grid->model()->index(row, 1));
}

// A click of "全选"; a tick's numbers are read beside the window, and waited for.
bool clickAll(SMSsend *w, int withinMs = 10000)
{
    // A click toggles the box, so every second call unticks it. The wait looks at gathering()
    // before it waits, so a click that starts no reading returns at once, and it keeps handling
    // events so that the numbers can arrive.
    w->Check1->click();
    return QTest::qWaitFor([w] { return !w->gathering(); }, withinMs);
}
}

// The operator is li, who owns A; B and C belong to wang, and B alone has KH_GK set to 1. Uright=1
// lists everyone including the dine-in row, Uright=2 adds B to li's own customer, Uright=3 leaves
// A alone, and rights without a Uright entry list nobody.
void TestSmsSend::loadShowsTheScope_data()
{
    QTest::addColumn<QString>("rights");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("all") << "per=1;Uright=1;" << QStringList { "C", "B", "A", "堂吃" };
    QTest::newRow("own and public") << "per=0;Uright=2;" << QStringList { "B", "A" };
    QTest::newRow("own") << "per=0;Uright=3;" << QStringList { "A" };
    QTest::newRow("no scope") << "per=0;" << QStringList {};
}

void TestSmsSend::loadShowsTheScope()
{
    QFETCH(QString, rights);
    QFETCH(QStringList, shown);
    TestHome home;
    home.addCustomer("A", { { "KH_CZZ", "li" } });
    home.addCustomer("B", { { "KH_CZZ", "wang" }, { "KH_GK", "1" } });
    home.addCustomer("C", { { "KH_CZZ", "wang" }, { "KH_GK", "0" } });
    // The login comes before the window is opened, because the list is loaded for the operator of
    // that moment.
    home.loginAs("li", rights);
    SMSsend *w = openSend();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QString("发送短讯"));
    auto *field = w->findChild<QComboBox *>("Combo1");
    QStringList items;
    for (int i = 0; i < field->count(); ++i)
        items.append(field->itemText(i));
    QCOMPARE(items,
        (QStringList { "客户名称", "客户地址", "电话", "手机", "配送员", "客户来源", "客户状态", "备注", "操作者" }));
    // The combo box has nine entries but none is chosen at first, so a search started straight
    // away lacks its field.
    QCOMPARE(field->currentText(), QString());
    auto *grid = w->findChild<ListGrid *>("DataGrid1");
    QCOMPARE(names(grid), shown);
    // A scope without customers is checked for its empty list alone; the headings are compared in
    // the rows that show somebody.
    if (!shown.isEmpty()) {
        QCOMPARE(grid->model()->columnCount(), 16);
        QStringList captions;
        for (int c = 0; c < 16; ++c)
            captions.append(grid->caption(c));
        QCOMPARE(captions,
            (QStringList { "id", "客户名称", "客户分类", "送餐地址1", "送餐地址2", "电话", "手机", "配送员", "客户来源",
                "可用积分", "累计积分", "累计消费", "简介", "创建时间", "客户状态", "操作者" }));
        QVERIFY(grid->isColumnHidden(0));
    }
    QCOMPARE(grid->toolTip(), QString("双击记录把手机号加入右边的手机柩中"));
    // The time box belongs to Option2 and stays hidden while Option1, sending at once, is chosen.
    QVERIFY(w->findChild<QLineEdit *>("Text3")->isHidden());
    QVERIFY(w->findChild<QRadioButton *>("Option1")->isChecked());
    QVERIFY(!w->findChild<QCheckBox *>("Check1")->isChecked());
    QCOMPARE(w->findChild<QLabel *>("Label3")->text(), QString("字数："));
    QVERIFY(home.prompts->asked.isEmpty());
}

// An empty message means that no prompt may appear. The two kinds of refusal differ: a missing
// field or text leaves the loaded list standing, while a field name that matches no column empties
// it.
void TestSmsSend::search_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("shown"); // {"*"}: the list as loaded
    const QStringList unchanged { "*" };
    QTest::newRow("no text") << "手机"
                             << ""
                             << "查询条件不足" << unchanged;
    QTest::newRow("blank text") << "手机"
                                << "   "
                                << "查询条件不足" << unchanged;
    QTest::newRow("no field") << ""
                              << "138"
                              << "查询条件不足" << unchanged;
    // The text may stand anywhere in the number: 13800000001 starts with 138, and 13900000138 ends
    // with it. O'Brien's 13700000000 does not contain it.
    QTest::newRow("mobile") << "手机"
                            << "138"
                            << "" << QStringList { "王五", "张三" };
    QTest::newRow("typed 传真 searches the second address") << "传真"
                                                            << "东门"
                                                            << "" << QStringList { "张三" };
    QTest::newRow("typed email") << "email"
                                 << "@shop"
                                 << "" << QStringList { "李四" };
    // Typed field names are case-sensitive: "email" in the row above is accepted, "Email" is not.
    QTest::newRow("Email names no column") << "Email"
                                           << "@shop"
                                           << "查询字段“Email”不存在" << QStringList {};
    // As a LIKE wildcard the percent sign would match all six customers; taken literally it finds
    // the one name that contains it.
    QTest::newRow("percent is literal") << "客户名称"
                                        << "%"
                                        << "" << QStringList { "100%纯" };
    QTest::newRow("quote is literal") << "客户名称"
                                      << "'"
                                      << "" << QStringList { "O'Brien" };
    // With its leading blank the text matches no name, whereas "三" alone would find 张三. The search
    // text is used as typed, although the row above shows that a text of blanks alone is refused.
    QTest::newRow("text taken untrimmed") << "客户名称"
                                          << " 三"
                                          << "" << QStringList {};
}

void TestSmsSend::search()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QStringList, shown);
    TestHome home;
    addShop(home);
    SMSsend *w = openSend();
    const QStringList loaded = names(w->DataGrid1);
    QCOMPARE(loaded.size(), 6);
    // findText matches the whole entry and its case, so 传真, email, Email and the empty field all
    // give -1 and are typed into the box instead of being picked from the list.
    const int item = w->Combo1->findText(field);
    if (item >= 0)
        w->Combo1->setCurrentIndex(item);
    else
        w->Combo1->setEditText(field);
    w->Text4->setText(text);
    w->findChild<QPushButton *>("command5")->click();
    QCOMPARE(home.prompts->texts(), message.isEmpty() ? QStringList {} : QStringList { message });
    QCOMPARE(names(w->DataGrid1), shown == QStringList { "*" } ? loaded : shown);
}

// The text already in the box is kept as it is. A ";" goes in front of the new number when the box
// holds something that does not already end in ";" or ",". Blanks are ignored in that decision but
// stay in the box: "a; " becomes "a; 13700000000", and "  " gets no separator.
void TestSmsSend::addCurrentRow_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty box") << ""
                               << "13700000000";
    QTest::newRow("blank box") << "  "
                               << "  13700000000";
    QTest::newRow("after ;") << "a;"
                             << "a;13700000000";
    QTest::newRow("after ,") << "a,"
                             << "a,13700000000";
    QTest::newRow("after ; and a blank") << "a; "
                                         << "a; 13700000000";
    QTest::newRow("no separator") << "a"
                                  << "a;13700000000";
}

void TestSmsSend::addCurrentRow()
{
    QFETCH(QString, box);
    QFETCH(QString, expected);
    TestHome home;
    addShop(home);
    SMSsend *w = openSend();
    selectRow(w->DataGrid1, 0); // O'Brien
    w->Text1->setPlainText(box);
    w->findChild<QPushButton *>("Command4")->click();
    QCOMPARE(w->Text1->toPlainText(), expected);

    // A double-click on a row adds that row's number the same way.
    w->Text1->setPlainText(box);
    const QRect cell = w->DataGrid1->visualRect(w->DataGrid1->model()->index(2, 1)); // 王五, blanks around
    // A double-click reaches the grid after the click of its first press.
    QTest::mouseClick(w->DataGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(w->DataGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    // The expected text is the same with 王五's number in place of O'Brien's. His number is stored
    // with a blank on either side, and neither blank may reach the box.
    QCOMPARE(w->Text1->toPlainText(), QString(expected).replace("13700000000", "13900000138"));
}

void TestSmsSend::addNeedsARowWithANumber()
{
    TestHome home;
    addShop(home);
    SMSsend *w = openSend();
    w->Text1->setPlainText("a");
    // 李四 has an empty mobile cell, 100%纯 none at all: nothing is added, not even ";".
    for (int row : { 1, 3 }) {
        selectRow(w->DataGrid1, row);
        const QString name = names(w->DataGrid1).at(row);
        // Guards the row numbers above: if the list's order changed, the loop could land on a
        // customer who has a number and would no longer test the empty case.
        QVERIFY(name == "100%纯" || name == "李四");
        w->Command4->click();
        QCOMPARE(w->Text1->toPlainText(), QString("a"));
    }
    // A search that finds nobody leaves no current row.
    w->Combo1->setEditText("客户名称");
    w->Text4->setText("没有这个人");
    w->command5->click();
    QCOMPARE(w->DataGrid1->rowTotal(), 0);
    w->Command4->click();
    QCOMPARE(w->Text1->toPlainText(), QString("a"));
    QVERIFY(home.prompts->asked.isEmpty());
}

// 丙 is newer than 甲, so m1 comes before m2, and 乙 without a number leaves no gap. Every number
// added is followed by ";". Text already in the box gets a separator first if it lacks one: "123"
// becomes "123;" and then "123;m1;m2;". Blanks alone need none.
void TestSmsSend::selectAll_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty box") << ""
                               << "m1;m2;";
    QTest::newRow("a number without separator") << "123"
                                                << "123;m1;m2;";
    QTest::newRow("a number with separator") << "123,"
                                             << "123,m1;m2;";
    QTest::newRow("blanks only") << " "
                                 << " m1;m2;";
}

void TestSmsSend::selectAll()
{
    QFETCH(QString, box);
    QFETCH(QString, expected);
    TestHome home;
    home.addCustomer("甲", { { "company_mobil", "m2" } });
    home.addCustomer("乙", { { "company_mobil", QVariant() } });
    home.addCustomer("丙", { { "company_mobil", "m1" } });
    SMSsend *w = openSend();
    w->Text1->setPlainText(box);
    QVERIFY(w->findChild<QCheckBox *>("Check1"));
    QVERIFY(clickAll(w));
    QVERIFY(w->Check1->isChecked());
    QCOMPARE(w->Text1->toPlainText(), expected);
    QVERIFY(home.prompts->asked.isEmpty());
}

void TestSmsSend::selectAllAgainAndFollowingTheSearchBoxes()
{
    TestHome home;
    home.addCustomer("甲", { { "company_mobil", "m2" } });
    home.addCustomer("乙", { { "company_mobil", "" } });
    home.addCustomer("丙", { { "company_mobil", "m1" } });
    SMSsend *w = openSend();
    QVERIFY(clickAll(w));
    QCOMPARE(w->Text1->toPlainText(), QString("m1;m2;"));
    QVERIFY(clickAll(w)); // unticking removes nothing
    QCOMPARE(w->Text1->toPlainText(), QString("m1;m2;"));
    QVERIFY(clickAll(w)); // ticking again appends again
    QCOMPARE(w->Text1->toPlainText(), QString("m1;m2;m1;m2;"));

    // The boxes as they stand count, whether or not the search ran.
    w->Text1->clear();
    w->Combo1->setEditText("客户名称");
    w->Text4->setText("甲");
    // The box is still ticked from the third click above, so the first click here unticks it and
    // the second one does the adding.
    QVERIFY(clickAll(w));
    QVERIFY(clickAll(w));
    QCOMPARE(w->Text1->toPlainText(), QString("m2;"));
    // Three customers and the dine-in row are still listed, which shows that the numbers came from
    // the search boxes and not from the grid.
    QCOMPARE(w->DataGrid1->rowTotal(), 4);
    // A field that names no column adds nothing and says nothing.
    w->Combo1->setEditText("Email");
    // The search button reports this same field name in a prompt; the tick stays silent. Again the
    // first click unticks and the second ticks.
    QVERIFY(clickAll(w));
    QVERIFY(clickAll(w));
    QCOMPARE(w->Text1->toPlainText(), QString("m2;"));
    QVERIFY(home.prompts->asked.isEmpty());
}

void TestSmsSend::selectAllThatCannotReadSaysSoAndAddsNothing()
{
    // The numbers stop part way (a damaged page, a lost share): the newest is read, the
    // next is not, and none is given.
    {
        TestHome home;
        home.addCustomer("甲", { { "company_mobil", "m2" } });
        home.addCustomer("乙", { { "company_mobil", "m1" } });
        // SQLite looks for an unqualified table name in the temp schema first, so this view stands
        // in for the real company table. For 甲 the condition takes abs() of the smallest 64-bit
        // integer, whose positive value does not fit, and SQLite raises "integer overflow". 乙 is
        // newer and is read before that, so the error strikes with one number already in hand. The
        // rowid is selected by name because a view has none of its own.
        home.exec("create temp view company as select main.company.rowid as rowid, * from main.company "
                  "where case when company_name = '甲' then abs(-9223372036854775808) else 1 end");
        const Result<QString> partWay = SmsRecipients::mobileNumbersText(home.db(), Operator::current(), "", "");
        QVERIFY(!partWay);
        // The message built with an empty detail serves as the fixed beginning of the text; the
        // database's own reason has to follow it.
        QVERIFY2(partWay.error().startsWith(SmsRecipients::numbersNotReadMessage(QString()))
                && partWay.error().contains("integer overflow"),
            qPrintable(partWay.error()));
        // With the view gone, the same connection sees the real table again, and the same call
        // succeeds with both numbers.
        home.exec("drop view temp.company");
        const Result<QString> all = SmsRecipients::mobileNumbersText(home.db(), Operator::current(), "", "");
        QVERIFY(all);
        QCOMPARE(*all, QString("m1;m2;"));
    }

    // In the window: another PC holds the shared file while the numbers are read.
    Db::setJournal(Db::Journal::Rollback);
    // Puts the journal mode back on every way out, including the early return of a failed check,
    // so later tests do not inherit it. Being declared before home, it runs after home has been
    // destroyed. The rollback mode matters here: in WAL mode SQLite lets readers carry on beside a
    // writer, while with a rollback journal an exclusive lock keeps them out.
    const auto journal = qScopeGuard([] { Db::setJournal(Db::Journal::Wal); });
    TestHome home;
    home.addCustomer("甲", { { "company_mobil", "m2" } });
    home.addCustomer("乙", { { "company_mobil", "m1" } });
    SMSsend *w = openSend();
    w->Text1->setPlainText("123");
    {
        // The lock is taken after the window has opened, since loading the list has to read the
        // same file.
        OtherPcLock lock(home);
        // The lock is held throughout, so the reading ends by giving up; it is allowed 20 seconds
        // instead of the usual 10.
        QVERIFY(clickAll(w, 20000));
        QCOMPARE(home.prompts->asked.size(), 1);
        const PromptRequest said = home.prompts->asked.first();
        QVERIFY2(said.text.startsWith(SmsRecipients::numbersNotReadMessage(QString())), qPrintable(said.text));
        QCOMPARE(said.icon, PromptIcon::Critical);
        // Not even the separator that would precede new numbers has been added.
        QCOMPARE(w->Text1->toPlainText(), QString("123"));
        // The tick is taken back, so the next click ticks the box again and makes a fresh attempt
        // instead of merely unticking it.
        QVERIFY(!w->Check1->isChecked());
        QVERIFY(w->Check1->isEnabled());
    }
    // Once they can be read, a tick adds them all.
    QVERIFY(clickAll(w));
    QCOMPARE(w->Text1->toPlainText(), QString("123;m1;m2;"));
    QCOMPARE(home.prompts->asked.size(), 1);
}

void TestSmsSend::selectAllAtALargeShopKeepsTheWindowAnswering()
{
    // A hundred thousand customers with mobile numbers: the numbers were laid out in the
    // box as one line with nowhere to break it, on the window's thread, for minutes.
    constexpr int kCustomers = 100000;
    TestHome home;
    // One recursive statement creates all the customers. They are inserted with i rising, so the
    // newest has the highest number, and the order check at the end of this test relies on that.
    home.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
              "insert into company (company_key, company_name, company_mobil, KH_CZZ) "
              "select 'K' || i, 'C' || i, cast(13800000000 + i as text), 'system' from n",
        { kCustomers });
    SMSsend *w = openSend();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));

    // The window's thread answers meanwhile: the longest it kept a 10 ms timer waiting.
    QElapsedTimer sinceTick, sinceLast;
    qint64 longestGap = 0;
    QTimer beat;
    // restart() returns the milliseconds since the previous tick and begins the next measurement.
    // A tick can't be delivered while the window's thread is busy, so any long piece of work on it
    // shows up as a long gap.
    QObject::connect(&beat, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceLast.restart()); });
    beat.start(10);
    // Starting this after the timer is harmless: ticks are delivered by the event loop, which does
    // not run before the wait below.
    sinceLast.start();
    sinceTick.start();
    w->Check1->click();
    // The click has returned while the numbers are still being read, so the work is not done
    // inside the click itself.
    QVERIFY(w->gathering());
    QVERIFY(!w->Check1->isEnabled()); // no second tick while the first one's numbers come
    QVERIFY(!w->command1->isEnabled()); // nor a message sent to the box as it stands
    QVERIFY(QTest::qWaitFor([w] { return !w->gathering(); }, 60000));
    const qint64 filled = sinceTick.elapsed();
    // The timer is still beating during this wait, so the time spent laying out and painting the
    // filled box counts towards longestGap too.
    QTest::qWait(50); // the box shows them
    beat.stop();
    if (const QString shots = qEnvironmentVariable("TAVDESK_SHOTS"); !shots.isEmpty())
        w->grab().save(QDir(shots).filePath("SMSsend-select-all-100k.png"));
    qInfo("全选 of %d customers: %lld ms to fill, the window's longest wait %lld ms", kCustomers, filled, longestGap);
    QVERIFY2(longestGap < 1000, qPrintable(QString::number(longestGap)));
    QVERIFY(w->Check1->isEnabled() && w->Check1->isChecked());
    QVERIFY(w->command1->isEnabled());
    QVERIFY(home.prompts->asked.isEmpty());
    // Laid out in short lines.
    QVERIFY(w->Text1->document()->blockCount() >= kCustomers / SmsRecipients::kNumbersPerLine);

    // Queued: the row holds every number once, in the list's order (newest first).
    w->Text2->setPlainText("午市套餐八折");
    w->command1->click();
    QCOMPARE(home.prompts->asked.size(), 1);
    QCOMPARE(home.prompts->asked.first().text, QString("信息已发送到短讯列队！"));
    // The box is laid out in several lines, but the row must hold plain numbers parted by ";". A
    // line break carried over would make one of the parts differ from its number below. The text
    // ends in ";", so the split gives one empty part more than there are numbers.
    const QStringList queued = onlySmsRow().value("MobilNO").toString().split(';');
    QCOMPARE(queued.size(), kCustomers + 1); // each number followed by ";"
    QVERIFY(queued.last().isEmpty());
    for (int i = 0; i < kCustomers; ++i) {
        // Counts down from the newest: part 0 must be 13800100000 and part 99999 must be
        // 13800000001. A missing, doubled or misplaced number fails at the first position it
        // disturbs, and the message shows at most 40 characters of what was found there.
        if (queued.at(i) != QString::number(13800000000LL + kCustomers - i))
            QFAIL(qPrintable(QString("number %1 is %2").arg(i).arg(queued.at(i).left(40))));
    }
}

// A Latin letter counts 1, a Chinese character or full-width punctuation mark 2: "ab中" is 1 + 1 +
// 2 = 4 and "好，" is 2 + 2 = 4. Outer blanks are left out of the count but remain in the text. The
// limit counts characters, not width: 150 characters are cut to 140, which are 280 wide.
void TestSmsSend::messageWidthAndLimit_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("kept");
    QTest::newRow("letters and a Chinese character") << "ab中"
                                                     << "字数：4"
                                                     << "ab中";
    QTest::newRow("outer blanks not counted") << "  ab中  "
                                              << "字数：4"
                                              << "  ab中  ";
    QTest::newRow("full-width comma") << "好，"
                                      << "字数：4"
                                      << "好，";
    QTest::newRow("at most 140 characters")
        << QString(150, QChar(0x4E2D)) << "字数：280" << QString(140, QChar(0x4E2D));
}

void TestSmsSend::messageWidthAndLimit()
{
    QFETCH(QString, message);
    QFETCH(QString, width);
    QFETCH(QString, kept);
    TestHome home;
    SMSsend *w = openSend();
    auto *text = w->findChild<QPlainTextEdit *>("Text2");
    text->setFocus();
    text->insertPlainText(message);
    QCOMPARE(w->findChild<QLabel *>("Label3")->text(), width);
    QCOMPARE(text->toPlainText(), kept);
    // Typing at the end of a full box changes nothing.
    if (kept.size() == SMSsend::kMessageLimit) {
        // Reached by the row whose kept text fills the box exactly; the shorter messages have room
        // for more typing.
        text->moveCursor(QTextCursor::End);
        QTest::keyClicks(text, "xy");
        QCOMPARE(text->toPlainText(), kept);
    }
    w->Text1->setPlainText("138");
    // Clearing empties both boxes, and the label then shows a 0, unlike a newly opened window,
    // whose label carries no number yet.
    w->findChild<QPushButton *>("command3")->click();
    QCOMPARE(w->Text1->toPlainText(), QString());
    QCOMPARE(text->toPlainText(), QString());
    QCOMPARE(w->Label3->text(), QString("字数：0"));
}

void TestSmsSend::sendAtOnce()
{
    TestHome home;
    home.loginAs("li", TestHome::allRights());
    SMSsend *w = openSend();
    // The numbers are tidied on their way into the row: outer blanks go, the full-width comma
    // becomes a plain one, and the closing ";" stays. The message keeps its outer blanks.
    w->Text1->setPlainText("  13800000001，13900000002;  ");
    w->Text2->setPlainText(" 明天店休 ");
    w->findChild<QPushButton *>("command1")->click();
    QCOMPARE(home.prompts->texts(), QStringList { "信息已发送到短讯列队！" });
    QCOMPARE(home.prompts->asked.first().icon, PromptIcon::None);
    QCOMPARE(home.prompts->asked.first().title, QString());
    QCOMPARE(smsRows(), 1);
    const QVariantMap row = onlySmsRow();
    // LmtSend "1" with a null SendTime marks a message to be sent at once; a timed one has "0" and
    // a filled SendTime, as sendAtASetTime shows.
    QCOMPARE(row.value("LmtSend").toString(), QString("1"));
    QVERIFY(row.value("SendTime").isNull());
    QCOMPARE(row.value("MobilNO").toString(), QString("13800000001,13900000002;"));
    QCOMPARE(row.value("Content").toString(), QString(" 明天店休 "));
    QCOMPARE(row.value("RecState").toString(), QString("0"));
    QCOMPARE(row.value("SMSCZZ").toString(), QString("li"));
    // The expected day is fixed, so it has to come from the test home's clock and not from the
    // machine's.
    QCOMPARE(row.value("RecTime").toString(), QString("2026-12-14"));
    // The boxes stay as they were; each click queues one more row.
    QCOMPARE(w->Text1->toPlainText(), QString("  13800000001，13900000002;  "));
    // Sending leaves the window open and registered.
    QVERIFY(WindowRegistry::instance().find<SMSsend>());
    w->command1->click();
    QCOMPARE(smsRows(), 2);
}

void TestSmsSend::sendAtASetTime()
{
    TestHome home;
    SMSsend *w = openSend();
    w->Text1->setPlainText("13800000001");
    w->Text2->setPlainText("提醒");
    w->findChild<QRadioButton *>("Option2")->click();
    QVERIFY(!w->Option1->isChecked());
    QVERIFY(w->Text3->isVisible());
    // Choosing Option2 offers a time ten minutes ahead of the test clock, which stands at
    // 12:30:00.
    const QDateTime inTen = home.clock->moment.addSecs(600);
    QCOMPARE(w->Text3->text(), FollowUpDates::shown(inTen));
    QVERIFY(w->Text3->text().endsWith("12:40:00"));

    // Single-digit parts have to be padded in the row: 5 March 2027, 9:07:02 is stored as
    // 20270305090702, fourteen digits without separators.
    w->Text3->setText(FollowUpDates::shown(QDateTime(QDate(2027, 3, 5), QTime(9, 7, 2))));
    w->command1->click();
    QCOMPARE(home.prompts->texts(), QStringList { "信息已发送到短讯列队！" });
    QVariantMap row = onlySmsRow();
    QCOMPARE(row.value("LmtSend").toString(), QString("0"));
    QCOMPARE(row.value("SendTime").toString(), QString("20270305090702"));

    // Back to "立即发送": the time hides and the next row is for at once.
    w->findChild<QRadioButton *>("Option1")->click();
    QVERIFY(!w->Option2->isChecked());
    QVERIFY(w->Text3->isHidden());
    w->command1->click();
    // The table now holds two rows and onlySmsRow would return the older one, so the newest is
    // read directly.
    QSqlQuery q = Db::run(Db::sms(), "select LmtSend, SendTime from sms order by id desc limit 1");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("1"));
    QVERIFY(q.value(1).isNull());
}

void TestSmsSend::sendRefused_data()
{
    QTest::addColumn<QString>("numbers");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("time"); // empty: at once
    QTest::addColumn<bool>("dropQueue");
    QTest::addColumn<QString>("shown");
    // Blanks and line breaks alone count as empty, for the numbers here and for the message in the
    // next row.
    QTest::newRow("no numbers") << " \n "
                                << "内容"
                                << "" << false << "发送手机号不能为空";
    QTest::newRow("no message") << "138"
                                << "  \n "
                                << "" << false << "发送内容不能为空";
    QTest::newRow("bad time") << "138"
                              << "内容"
                              << "明天上午" << false << "定时发送时间非法";
    // The text has the right form but names a day that does not exist, so checking the pattern
    // alone would let it through.
    QTest::newRow("impossible date") << "138"
                                     << "内容"
                                     << "2026-02-30 10:00:00" << false << "定时发送时间非法";
    QTest::newRow("queue without its table") << "138"
                                             << "内容"
                                             << "" << true << "短讯未能加入发送队列：短讯数据库无法打开或写入";
}

void TestSmsSend::sendRefused()
{
    QFETCH(QString, numbers);
    QFETCH(QString, message);
    QFETCH(QString, time);
    QFETCH(bool, dropQueue);
    QFETCH(QString, shown);
    TestHome home;
    SMSsend *w = openSend();
    w->Text1->setPlainText(numbers);
    w->Text2->setPlainText(message);
    if (!time.isEmpty()) {
        w->Option2->click();
        w->Text3->setText(time);
    }
    // The table is dropped after the window has opened, so it is the writing of the row that
    // fails.
    if (dropQueue)
        Db::exec(Db::sms(), "drop table sms");
    w->command1->click();
    QCOMPARE(home.prompts->texts(), QStringList { shown });
    // Without the table there is nothing left to count.
    if (!dropQueue)
        QCOMPARE(smsRows(), 0);
    // A refusal leaves both boxes untouched, so the user can correct the entry and send again.
    QCOMPARE(w->Text1->toPlainText(), numbers);
    QCOMPARE(w->Text2->toPlainText(), message);
}

void TestSmsSend::rowGoesBesideTheDatabaseInUse()
{
    TestHome home;
    QTemporaryDir share;
    const QString shareMain = QDir(share.path()).filePath("tavio.tvd");
    const QString shareSms = QDir(share.path()).filePath("SMS.mdb");
    QVERIFY(HomeSetup::createDatabase(shareMain, ":/schema/main.sql", nullptr).ok());
    QVERIFY(HomeSetup::createDatabase(shareSms, ":/schema/sms.sql", nullptr).ok());
    Db::exec(
        Db::open(shareMain), "insert into company(company_key, company_name, company_mobil) values('k', '共享', 's1')");
    // This has to be set before the window opens: the list is read from the database it names, and
    // the message row goes into the SMS.mdb in the same directory.
    app().ConnectionString = ConnectionText::forFile(shareMain);
    SMSsend *w = openSend();
    QCOMPARE(names(w->DataGrid1), QStringList { "共享" });
    // No row is selected first, so this also shows that the first row is the current one after
    // loading.
    w->Command4->click();
    w->Text2->setPlainText("x");
    w->command1->click();
    QCOMPARE(Db::scalar(Db::open(shareSms), "select MobilNO from sms").toString(), QString("s1"));
    // The home's own queue has to stay empty, or the row would have gone to the wrong shop's file.
    QCOMPARE(Db::scalar(Db::open(home.file("tavio/SMS.mdb")), "select count(*) from sms").toInt(), 0);
    // Locals are destroyed in reverse order, so the shared directory is removed before the home.
    // The window and the open connections are gone by then and hold none of its files.
    delete w;
    Db::closeAll();
}

void TestSmsSend::screenshot()
{
    const QString dir = qEnvironmentVariable("TAVDESK_SHOTS");
    if (dir.isEmpty())
        QSKIP("TAVDESK_SHOTS not set");
    TestHome home;
    home.addCustomer("张三",
        { { "company_mobil", "13800000001" }, { "company_address", "东风路1号" }, { "company_tel", "0518-85551234" },
            { "company_client_type", "VIP" } });
    home.addCustomer("李四",
        { { "company_mobil", "13900000002" }, { "company_address", "解放路8号" }, { "company_tel", "0518-85556789" },
            { "company_client_type", "普通" } });
    SMSsend *w = openSend();
    w->Combo1->setCurrentIndex(0);
    w->Text4->setText("张");
    // The search boxes narrow the tick to names containing 张, so the picture shows 张三's number
    // alone in the recipient box while the grid still lists everybody.
    QVERIFY(clickAll(w));
    w->Text2->setPlainText("本店新推出午市套餐，欢迎订购！");
    w->Option2->click();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->grab().save(QDir(dir).filePath("SMSsend.png"));
}

QTEST_MAIN(TestSmsSend)
#include "tst_smssend.moc"
