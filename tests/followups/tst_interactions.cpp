// Interactions with a customer: the save rules, the edit window's row, the list handed
// to the main window, and the two windows driven through their controls.
#include "FollowUpFixture.h"
#include "MainWindowSpy.h"
#include "NoticeLog.h"
#include "OtherPcLock.h"
#include "Shots.h"
#include "TableRows.h"
#include "TestHome.h"

#include "core/AppState.h"
#include "followups/FollowUpDates.h"
#include "followups/InteractionRecords.h"
#include "ui/core/PromptBox.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"
#include "ui/customers/frmCustDetail.h"
#include "ui/customers/frmSelectKH.h"
#include "ui/followups/ActionAdd.h"
#include "ui/followups/ActionDetal.h"
#include "ui/followups/ServiceDetal.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

// Runs the interaction rules and their record windows against a real database and checks what was
// stored. The first tests call InteractionRecords and FollowUpDates directly; the later ones open
// windows, work their controls, then read the row back with SQL and the answers from home.prompts.
// Every test that touches the database builds its own TestHome, and the row counts and selects
// without a where clause rely on KH_ACT starting empty. app().CurrentRecordId is the shared state
// to watch: it tells a detail window which row to load, so it must be set before that window is
// opened.
class TestInteractions : public QObject
{
    Q_OBJECT
private slots:

    // Qt Test finds the rows of a test by name: a slot called X_data fills the table for slot X,
    // which then runs once for each row. Renaming one of a pair means renaming the other.
    void addChecks_data();
    void addChecks();
    void editRules();
    void editRefusedWithoutRight();
    void editOfVanishedRow();
    void listFollowsScope_data();
    void listFollowsScope();
    void datesAccepted_data();
    void datesAccepted();

    void addWindowTakesOpenCustomer();
    void addWindowSavesThroughControls();
    void addWindowReminderBox();
    void addWindowWithoutCustomer();
    void detailWindowKeepsItsRow();
    void detailWindowReminderAndKind();
    void detailWindowTellsUnreadableFromGone_data();
    void detailWindowTellsUnreadableFromGone();
    void unreadRowIsNeverSavedOver_data();
    void unreadRowIsNeverSavedOver();
    void rowWhoseListCannotBeReadIsNeverSavedOver_data();
    void rowWhoseListCannotBeReadIsNeverSavedOver();
    void storedValueNotInItsListIsKept_data();
    void storedValueNotInItsListIsKept();
    void openCustomerDetail();
    void recordWindowsStayOutOfTheTaskbar_data();
    void recordWindowsStayOutOfTheTaskbar();
};

namespace
{
// The row as the edit window opens it: read first.
OpenedRow opened(const QSqlDatabase &db, qint64 id)
{
    // The result of load() is handed over whole, not unwrapped, so a read that finds no row still
    // gives an OpenedRow. editOfVanishedRow needs that, since its row is already deleted when this
    // runs.
    return OpenedRow::after(id, InteractionRecords::load(db, id));
}

// Holds enough to pass the blank-field and key checks, so a test that changes one field, or none,
// knows which rule answered. The key is only text here: addChecks adds no customer of its own for
// K1.
InteractionForm validForm()
{
    InteractionForm f;
    f.customerKey = QStringLiteral("K1");
    f.customerName = QStringLiteral("张三");
    f.title = QStringLiteral("回访");
    return f;
}
}

// The message column does two jobs: it is the expected text, and the success text also tells
// addChecks that a row must have been stored. storedAlert is compared only for those stored rows;
// "<null>" stands for SQL NULL, not for a stored text.
void TestInteractions::addChecks_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("remind");
    QTest::addColumn<QString>("alert");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("storedAlert");

    // Spaces alone count as blank. The check does not trim what is stored, though:
    // addWindowSavesThroughControls keeps the spaces around its subject.
    QTest::newRow("blank subject") << "  "
                                   << "张三"
                                   << "K1" << false << ""
                                   << "交往主题不能为空"
                                   << "<null>";
    QTest::newRow("blank customer") << "回访"
                                    << " "
                                    << "K1" << false << ""
                                    << "客户名称不能为空"
                                    << "<null>";
    // A name with no key is text typed by hand rather than a customer picked, so it gets a
    // different refusal from the blank name above.
    QTest::newRow("typed name, no key") << "回访"
                                        << "李四"
                                        << "" << false << ""
                                        << "公司名不存在"
                                        << "<null>";
    QTest::newRow("reminder not a date") << "回访"
                                         << "张三"
                                         << "K1" << true << "明天上午"
                                         << "提醒时间非法"
                                         << "<null>";
    // With the reminder on, an empty time is refused like an unreadable one; it is not taken as
    // "no due time".
    QTest::newRow("reminder empty") << "回访"
                                    << "张三"
                                    << "K1" << true << ""
                                    << "提醒时间非法"
                                    << "<null>";
    // With the reminder off, the time is neither checked nor stored: "junk" passes and alerttime
    // ends up NULL.
    QTest::newRow("no reminder") << "回访"
                                 << "张三"
                                 << "K1" << false << "junk"
                                 << "交往已成功加入"
                                 << "<null>";
    // The typed "9:05" is stored with a two-digit hour and seconds added. That fixed width is what
    // lets stored times be compared and sorted as plain text.
    QTest::newRow("reminder stored ISO") << "回访"
                                         << "张三"
                                         << "K1" << true << "2026-12-15 9:05"
                                         << "交往已成功加入"
                                         << "2026-12-15 09:05:00";
}

// Overwrites the valid form with the row's values, saves it as a new interaction and compares the
// message, the saved flag and the number of rows. Only an accepted form goes on to the column
// checks.
void TestInteractions::addChecks()
{
    QFETCH(QString, title);
    QFETCH(QString, name);
    QFETCH(QString, key);
    QFETCH(bool, remind);
    QFETCH(QString, alert);
    QFETCH(QString, message);
    QFETCH(QString, storedAlert);
    TestHome home;
    // The login has to come before Operator::current() is read below: this name is the one
    // expected later in Action_CZZ.
    home.loginAs(QStringLiteral("小王"), TestHome::allRights());
    InteractionForm f = validForm();
    f.title = title;
    f.customerName = name;
    f.customerKey = key;
    f.remind = remind;
    f.alertTime = alert;
    // Given a value unlike the operator's name, so the checks at the end can tell the typed fourth
    // field from the owner, which is stored in Action_CZZ.
    f.field4 = QStringLiteral("四");
    const FollowUpOutcome o = InteractionRecords::addNew(home.db(), Operator::current(), f);
    QCOMPARE(o.message, message);
    const bool ok = message == QStringLiteral("交往已成功加入");
    QCOMPARE(o.saved, ok);
    QCOMPARE(home.count(QStringLiteral("KH_ACT")), ok ? 1 : 0);
    // A refused form leaves KH_ACT empty, so there is no row for the selects below to read.
    if (!ok)
        return;
    QCOMPARE(home.value("select alert from KH_ACT").toString(), remind ? QStringLiteral("1") : QStringLiteral("0"));
    // Without coalesce, a NULL and an empty text would both turn into an empty QString and the
    // test could not tell them apart.
    QCOMPARE(home.value("select coalesce(alerttime, '<null>') from KH_ACT").toString(), storedAlert);
    QCOMPARE(home.value("select Action_CZZ from KH_ACT").toString(), QStringLiteral("小王"));
    QCOMPARE(home.value("select field4 from KH_ACT").toString(), QStringLiteral("四"));
    // The form never sets isPublic, so this also fixes the default: a new interaction is private
    // to its owner.
    QCOMPARE(home.value("select public from KH_ACT").toString(), QStringLiteral("0"));
}

// Loads a stored row into a form, saves it with the reminder switched off, then tries a save that
// must be refused. It guards the columns that an edit shows but must not write back.
void TestInteractions::editRules()
{
    TestHome home;
    home.addCustomer(QStringLiteral("张三"), { { "company_key", "K1" } });
    // field4 and Action_CZZ hold different texts on purpose. The form shows the owner in its
    // fourth field, so equal values would hide a save that copied the owner into field4.
    const qint64 id = home.insert(QStringLiteral("KH_ACT"),
        { { "company_key", "K1" }, { "ActionTitle", "旧" }, { "alert", "1" }, { "alerttime", "2026-12-14 08:00:00" },
            { "field4", "自定义" }, { "Action_CZZ", "老李" }, { "public", "0" } });
    const auto read = InteractionRecords::load(home.db(), id);
    QVERIFY2(read.ok(), qPrintable(read.error()));
    // There are two layers to check: read.ok() says the query ran, and the optional inside says a
    // row was found. The copy is the form that gets edited below.
    auto f = *read;
    QVERIFY(f);
    QCOMPARE(f->customerName, QStringLiteral("张三"));
    QCOMPARE(f->field4, QStringLiteral("老李")); // the owner shows in the fourth box
    QVERIFY(f->remind);
    // Expected through FollowUpDates::shown, so this test does not depend on how the shown form
    // looks, only on the form using it.
    QCOMPARE(f->alertTime, FollowUpDates::shown(QDateTime(QDate(2026, 12, 14), QTime(8, 0))));

    // The reminder switched off: alert "0", no due time; field4 and the owner kept.
    f->title = QStringLiteral("新");
    // alertTime is left holding the old date, so the empty due time expected below must come from
    // the save dropping it, not from an empty box.
    f->remind = false;
    f->isPublic = true;
    const FollowUpOutcome o = InteractionRecords::saveEdit(home.db(), Operator::current(), opened(home.db(), id), *f);
    QCOMPARE(o.message, QStringLiteral("交往已成功修改"));
    // In SQL, joining with a NULL makes the whole text NULL, hence the coalesce around alerttime.
    // In "新|0||自定义|老李|1" the gap after 0 is the cleared time, and 自定义 survives although the form's
    // field4 held 老李.
    QCOMPARE(home.value("select ActionTitle || '|' || alert || '|' || coalesce(alerttime,'') || '|' || field4 || '|'"
                        " || Action_CZZ || '|' || public from KH_ACT")
                 .toString(),
        QStringLiteral("新|0||自定义|老李|1"));

    // A reminder switched on with its box empty is refused and the row stays.
    f->remind = true;
    // Needed for the refusal: the form still carries the date it was loaded with, which would be a
    // valid reminder time.
    f->alertTime.clear();
    f->title = QStringLiteral("再改");
    QCOMPARE(InteractionRecords::saveEdit(home.db(), Operator::current(), opened(home.db(), id), *f).message,
        QStringLiteral("提醒时间非法"));
    QCOMPARE(home.value("select ActionTitle from KH_ACT").toString(), QStringLiteral("新"));
}

// The form itself is valid, so the missing e_acti right is the only thing that can refuse this
// save. The row must stay as it was.
void TestInteractions::editRefusedWithoutRight()
{
    TestHome home;
    const qint64 id = home.insert(QStringLiteral("KH_ACT"), { { "company_key", "K1" }, { "ActionTitle", "旧" } });
    // QString() makes a copy for replace() to change. The replacement matches the exact text
    // "e_acti=1;", so the other rights stay granted.
    home.loginAs(QStringLiteral("小王"), QString(TestHome::allRights()).replace("e_acti=1;", "e_acti=0;"));
    InteractionForm f = validForm();
    const FollowUpOutcome o = InteractionRecords::saveEdit(home.db(), Operator::current(), opened(home.db(), id), f);
    QVERIFY(!o.saved);
    QCOMPARE(o.message, QStringLiteral("您无权修改交往资料"));
    QCOMPARE(o.title, QStringLiteral("修改资料"));
    QCOMPARE(o.icon, PromptIcon::Critical);
    QCOMPARE(home.value("select ActionTitle from KH_ACT").toString(), QStringLiteral("旧"));
}

void TestInteractions::editOfVanishedRow()
{
    // Saving a row another operator deleted meanwhile is not reported as a success.
    TestHome home;
    const qint64 id = home.insert(QStringLiteral("KH_ACT"), { { "company_key", "K1" }, { "ActionTitle", "旧" } });
    // The delete comes before opened() reads, so the OpenedRow is made from a read that ran but
    // found nothing. The save must say so, and must not insert the row again, which the final
    // count checks.
    home.exec("delete from KH_ACT");
    const FollowUpOutcome o
        = InteractionRecords::saveEdit(home.db(), Operator::current(), opened(home.db(), id), validForm());
    QVERIFY(!o.saved);
    QCOMPARE(o.message, QStringLiteral("找不到记录，可能已经被删除"));
    QCOMPARE(home.count(QStringLiteral("KH_ACT")), 0);
}

// uright is the digit put into the operator's rights text. titles and names are parallel lists,
// top row first, holding the subject and the customer of each row the operator may see.
void TestInteractions::listFollowsScope_data()
{
    QTest::addColumn<QString>("uright");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("names");
    // The newest row comes first: listFollowsScope inserts 自己, then 他人公开, then 他人私有, and the list
    // is expected in the reverse order.
    QTest::newRow("all") << "1" << QStringList { "他人私有", "他人公开", "自己" } << QStringList { "乙", "甲", "甲" };
    // The operator's own row has public "0" and is listed all the same; only the private row of
    // the other operator drops out.
    QTest::newRow("own and public") << "2" << QStringList { "他人公开", "自己" } << QStringList { "甲", "甲" };
    QTest::newRow("own") << "3" << QStringList { "自己" } << QStringList { "甲" };
}

// Stores one private row of the operator's own and two rows of another operator, one public and
// one private, then runs the list query under each scope. The rows carry only company_key, so the
// expected names have to come from the customer records.
void TestInteractions::listFollowsScope()
{
    QFETCH(QString, uright);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, names);
    TestHome home;
    home.addCustomer(QStringLiteral("甲"), { { "company_key", "A" } });
    home.addCustomer(QStringLiteral("乙"), { { "company_key", "B" } });
    home.insert(
        "KH_ACT", { { "company_key", "A" }, { "ActionTitle", "自己" }, { "Action_CZZ", "小王" }, { "public", "0" } });
    home.insert("KH_ACT",
        { { "company_key", "A" }, { "ActionTitle", "他人公开" }, { "Action_CZZ", "老李" }, { "public", "1" } });
    home.insert("KH_ACT",
        { { "company_key", "B" }, { "ActionTitle", "他人私有" }, { "Action_CZZ", "老李" }, { "public", "0" } });
    // For uright "2" this turns "Uright=1;" into "Uright=2;" and leaves the rest of the rights
    // alone. The login must precede listQuery, which takes its scope from the current operator.
    home.loginAs(QStringLiteral("小王"), QString(TestHome::allRights()).replace("Uright=1;", "Uright=" + uright + ";"));
    const ListQuery q = InteractionRecords::listQuery(Operator::current());
    QVERIFY(q.allowed);
    QCOMPARE(column(q, 2), titles);
    QCOMPARE(column(q, 3), names);
    // The query is run once more because column() returns only texts, not the record. The width is
    // fixed here, while the subject and the customer are found by position, as columns 2 and 3.
    QSqlQuery rec = Db::run(Db::main(), q.sql(), q.values);
    QCOMPARE(rec.record().count(), 14);
}

// An empty iso marks a text that must be refused. The other rows give the stored form the typed
// text has to become.
void TestInteractions::datesAccepted_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("iso");
    // The 7 seconds are there to show that the shown form loses nothing: parsed again, it must
    // still end in ":07".
    const QDateTime m(QDate(2026, 12, 15), QTime(9, 5, 7));
    QTest::newRow("shown form") << FollowUpDates::shown(m) << "2026-12-15 09:05:07";
    QTest::newRow("iso") << "2026-12-15 09:05:07"
                         << "2026-12-15 09:05:07";
    QTest::newRow("slashes, no seconds") << "2026/12/15 9:05"
                                         << "2026-12-15 09:05:00";
    // A date without a time is accepted and means midnight.
    QTest::newRow("date only") << "2026-12-15"
                               << "2026-12-15 00:00:00";
    // A day that does not exist is refused, not carried over into March.
    QTest::newRow("no such day") << "2026-02-30 10:00"
                                 << "";
    // A bad time spoils the whole text: the valid date in front of it is not accepted alone as
    // midnight.
    QTest::newRow("bad time") << "2026-12-15 25:00"
                              << "";
    QTest::newRow("words") << "下周一"
                           << "";
}

void TestInteractions::datesAccepted()
{
    QFETCH(QString, typed);
    QFETCH(QString, iso);
    const auto m = FollowUpDates::parse(typed);
    // parse() gives no value for a refused text. That becomes a null QString, which compares equal
    // to the empty iso of the row.
    QCOMPARE(m ? FollowUpDates::stored(*m) : QString(), iso);
}

// An add window opened while a customer window is open starts with that customer's key and name.
void TestInteractions::addWindowTakesOpenCustomer()
{
    TestHome home;
    const qint64 cid
        = home.addCustomer(QStringLiteral("张三"), { { "company_key", "K1" }, { "company_address", "中山路1号" } });
    // The customer window loads the record named here, and it must be open before ActionAdd is,
    // because the add window takes its customer from it.
    app().CurrentRecordId = cid;
    QVERIFY(WindowOpeners::open(QStringLiteral("frmCustDetail")));
    auto *w = qobject_cast<ActionAdd *>(WindowOpeners::open(QStringLiteral("ActionAdd")));
    QVERIFY(w);
    QCOMPARE(w->KH_ID->text(), QStringLiteral("K1"));
    // The customer has both a name and an address, so this tells the two apart: here the box shows
    // the name, while a pick made in the picker fills it with the address.
    QCOMPARE(w->CustName->text(), QStringLiteral("张三"));
    QCOMPARE(w->windowTitle(), QStringLiteral("增加交往记录"));
    // Opening it again brings the same window with what was typed.
    w->ActionTitle->insert(QStringLiteral("回访"));
    // The same pointer must come back, and the check after it shows that opening again does not
    // refill or clear the boxes.
    QCOMPARE(WindowOpeners::open(QStringLiteral("ActionAdd")), w);
    QCOMPARE(w->ActionTitle->text(), QStringLiteral("回访"));
}

// Fills a new interaction the way an operator would, then checks four results of the save: the
// message, the stored row, the notice sent out and the list shown in the main window.
void TestInteractions::addWindowSavesThroughControls()
{
    TestHome home;
    home.addCustomer(QStringLiteral("张三"), { { "company_key", "K1" }, { "company_address", "中山路1号" } });
    home.insert("regarding", { { "regarding", "电话" } });
    home.insert("regarding", { { "regarding", "上门" } });
    // The spy and the notice log have to exist before the save, since both record what it sends
    // out.
    MainWindowSpy main;
    NoticeLog notices;
    auto *w = qobject_cast<ActionAdd *>(WindowOpeners::open(QStringLiteral("ActionAdd")));
    QVERIFY(w);
    QCOMPARE(w->ActionType->count(), 2);
    // Index -1 means nothing is preselected, so the operator has to choose a kind for one to be
    // stored.
    QCOMPARE(w->ActionType->currentIndex(), -1);
    // TestHome supplies the clock, so the prefilled time is known in advance: it returns below as
    // "2026-12-14 12:30:00" in BeginTime.
    QCOMPARE(w->BeginTime->text(), FollowUpDates::shown(home.clock->moment));
    QCOMPARE(w->EndTime->text(), w->BeginTime->text());

    // The picker hands its pick to this window: key and delivery address.
    QVERIFY(pickCustomer(w->command2, QStringLiteral("K1")));
    QCOMPARE(w->KH_ID->text(), QStringLiteral("K1"));
    QCOMPARE(w->CustName->text(), QStringLiteral("中山路1号"));
    w->ActionTitle->insert(QStringLiteral("  回访 "));
    // Index 1 is the second of the two kinds inserted above, 上门, which the stored row must show.
    // Index 0 of the class list below is stored as 高.
    w->ActionType->setCurrentIndex(1);
    w->action_Class->setCurrentIndex(0);
    w->GK->setChecked(true);
    w->Action_Discription->insertPlainText(QStringLiteral("第一行"));
    // The save may hide the window or destroy it. The QPointer becomes null in the second case, so
    // the check after the click accepts both without touching a dangling pointer; w itself must
    // not be used from there on.
    QPointer<ActionAdd> guard(w);
    w->Command1->click();
    QCOMPARE(home.prompts->texts(), QStringList { "交往已成功加入" });
    QVERIFY(guard.isNull() || !guard->isVisible());
    QCOMPARE(home.value("select company_key || '|' || ActionTitle || '|' || ActionType || '|' || action_Class || '|'"
                        " || public || '|' || Action_Discription || '|' || BeginTime from KH_ACT")
                 .toString(),
        QStringLiteral("K1|  回访 |上门|高|1|第一行|2026-12-14 12:30:00"));
    // The id is read from the database, so the notice is shown to carry the key of the row just
    // stored.
    const qint64 id = home.value("select id from KH_ACT").toLongLong();
    QCOMPARE(notices.seen, QStringList { QStringLiteral("interactionAdded:%1").arg(id) });
    QCOMPARE(main.kind(), QStringLiteral("ActionList"));
    QCOMPARE(main.column(2), QStringList { "  回访 " });
    // The box held the address 中山路1号 when the row was saved, yet the list shows 张三: it finds the
    // customer by company_key, not by the text in the box.
    QCOMPARE(main.column(3), QStringList { "张三" });
}

// Follows the reminder time box through on and off: switching on shows it filled with the current
// time, switching off hides it and clears it.
void TestInteractions::addWindowReminderBox()
{
    TestHome home;
    auto *w = WindowRegistry::instance().open<ActionAdd>();
    // isVisibleTo(w) asks whether the box would show whenever w does, so the answer does not
    // depend on the window being on screen.
    QVERIFY(!w->alerttime->isVisibleTo(w));
    w->Tixin->click();
    QVERIFY(w->alerttime->isVisibleTo(w));
    QCOMPARE(w->alerttime->text(), FollowUpDates::shown(home.clock->moment));
    w->Tixin->click();
    QVERIFY(!w->alerttime->isVisibleTo(w));
    QVERIFY(w->alerttime->text().isEmpty());

    // Pictures are saved only when a folder for them is given. The reminder was just switched off,
    // so it is clicked on again to have its box in the picture.
    if (!shotsFolder().isEmpty()) {
        w->Tixin->click();
        w->ActionTitle->setText(QStringLiteral("送餐满意度回访"));
        w->CustName->setText(QStringLiteral("中山路1号"));
        saveShot(w, "ActionAdd");
    }
}

// With no customer window open the add window starts without a customer, and it refuses to save
// both an empty name and a name typed by hand.
void TestInteractions::addWindowWithoutCustomer()
{
    TestHome home;
    auto *w = WindowRegistry::instance().open<ActionAdd>();
    QVERIFY(w->KH_ID->text().isEmpty());
    QVERIFY(w->CustName->text().isEmpty());
    QVERIFY(!WindowRegistry::instance().find<frmCustDetail>());
    w->ActionTitle->insert(QStringLiteral("回访"));
    // Two clicks give two refusals in a fixed order: the first with the name box empty, the second
    // after 李四 is typed while the key is still empty.
    w->Command1->click();
    w->CustName->insert(QStringLiteral("李四"));
    w->Command1->click();
    QCOMPARE(home.prompts->texts(), (QStringList { "客户名称不能为空", "公司名不存在" }));
    // A form that is not filled in properly is told without an icon or a title, unlike a missing
    // right, which uses the critical box.
    QCOMPARE(home.prompts->asked.first().icon, PromptIcon::None);
    QCOMPARE(home.prompts->asked.first().title, QString());
    QVERIFY(w->isVisible());
    QCOMPARE(home.count("KH_ACT"), 0);
}

// A detail window is tied to the row it loaded. CurrentRecordId changes twice while it is open,
// and neither change may alter what it shows or which row it saves.
void TestInteractions::detailWindowKeepsItsRow()
{
    TestHome home;
    const qint64 cid = home.addCustomer(QStringLiteral("张三"), { { "company_key", "K1" } });
    // The owner and field4 differ so that the final check can show that the owner, displayed in
    // the field4 box, was not written into that column.
    const qint64 first = home.insert(
        "KH_ACT", { { "company_key", "K1" }, { "ActionTitle", "一" }, { "Action_CZZ", "老李" }, { "field4", "原四" } });
    const qint64 second = home.insert("KH_ACT", { { "company_key", "K1" }, { "ActionTitle", "二" } });
    app().CurrentRecordId = first;
    auto *w = qobject_cast<ActionDetal *>(WindowOpeners::open(QStringLiteral("ActionDetal")));
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("修改交往"));
    QCOMPARE(w->field4->text(), QStringLiteral("老李"));
    QVERIFY(!w->field4->isEnabled());
    QCOMPARE(w->field4Label->text(), QStringLiteral("操作者"));
    QVERIFY(w->CustName->isReadOnly());
    // Another row asked for while it is open: the window keeps its own.
    app().CurrentRecordId = second;
    // Asking for the second row brings the open window back as it is; it does not load the other
    // row, so typed text cannot end up on a different record.
    QCOMPARE(WindowOpeners::open(QStringLiteral("ActionDetal")), w);
    QCOMPARE(w->ActionTitle->text(), QStringLiteral("一"));
    // The customer window opened from it changes CurrentRecordId; the save still writes its row.
    QTest::mouseDClick(w->CustName, Qt::LeftButton);
    // CurrentRecordId now names a customer instead of an interaction. A save that read it again at
    // this point would use the id of another table.
    QCOMPARE(app().CurrentRecordId, int(cid));
    QVERIFY(WindowRegistry::instance().find<frmCustDetail>());
    w->ActionTitle->setText(QStringLiteral("一改"));
    w->Command1->click();
    QCOMPARE(home.prompts->lastText(), QStringLiteral("交往已成功修改"));
    QCOMPARE(home.value("select ActionTitle || '|' || field4 || '|' || Action_CZZ from KH_ACT where id = ?", { first })
                 .toString(),
        QStringLiteral("一改|原四|老李"));
    // The second row was the one asked for last, so its unchanged subject shows that the save did
    // not follow that request.
    QCOMPARE(home.value("select ActionTitle from KH_ACT where id = ?", { second }).toString(), QStringLiteral("二"));
}

// Covers three things about the detail window: how its reminder box behaves, that a kind missing
// from its list survives a save, and that a missing right stops the save but not the opening.
void TestInteractions::detailWindowReminderAndKind()
{
    TestHome home;
    home.addCustomer(QStringLiteral("张三"), { { "company_key", "K1" } });
    home.insert("regarding", { { "regarding", "电话" } });
    // The stored kind 已删类型 is not among the rows of regarding, so the box has no entry to select
    // for it.
    app().CurrentRecordId = home.insert(
        "KH_ACT", { { "company_key", "K1" }, { "ActionTitle", "一" }, { "ActionType", "已删类型" }, { "alert", "0" } });
    auto *w = WindowRegistry::instance().open<ActionDetal>();
    QCOMPARE(w->ActionType->currentText(), QString()); // a kind since removed shows empty
    QVERIFY(!w->Tixin->isChecked());
    QVERIFY(!w->alerttime->isVisibleTo(w));
    w->Tixin->click();
    QVERIFY(w->alerttime->isVisibleTo(w));
    // Unlike the add window, this one does not fill in the current time. The click on save below
    // therefore meets an empty time and is refused.
    QVERIFY(w->alerttime->text().isEmpty());
    w->Command1->click();
    QCOMPARE(home.prompts->lastText(), QStringLiteral("提醒时间非法"));
    QVERIFY(w->isVisible());
    // Switching the reminder off again removes the only reason for the refusal, so the same window
    // can now save.
    w->Tixin->click();
    w->Command1->click();
    QCOMPARE(home.prompts->lastText(), QStringLiteral("交往已成功修改"));
    // The kind the box could not show is kept.
    QCOMPARE(home.value("select coalesce(ActionType,'') || '|' || alert from KH_ACT").toString(),
        QStringLiteral("已删类型|0"));

    // Without e_acti the window opens but its save is refused with the critical box.
    home.loginAs(QStringLiteral("小王"), QString(TestHome::allRights()).replace("e_acti=1;", "e_acti=0;"));
    // CurrentRecordId still names the same interaction, so the window loads it again, this time
    // under the operator without the right.
    auto *again = WindowRegistry::instance().open<ActionDetal>();
    again->Command1->click();
    QCOMPARE(home.prompts->asked.last().text, QStringLiteral("您无权修改交往资料"));
    QCOMPARE(home.prompts->asked.last().title, QStringLiteral("修改资料"));
    QCOMPARE(home.prompts->asked.last().icon, PromptIcon::Critical);
    QVERIFY(again->isVisible());
}

// Builds six rows, three states for each of two windows. The state is used both in the name of the
// row, as in "interaction gone", and as the value the test branches on.
void TestInteractions::detailWindowTellsUnreadableFromGone_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("titleColumn");
    QTest::addColumn<QString>("state"); // "stored", "gone" or "unreadable"
    for (const char *state : { "stored", "gone", "unreadable" }) {
        QTest::addRow("interaction %s", state) << "ActionDetal"
                                               << "KH_ACT"
                                               << "ActionTitle" << state;
        QTest::addRow("service record %s", state) << "ServiceDetal"
                                                  << "service"
                                                  << "service_title" << state;
    }
}

// Both a deleted row and a failed read leave the title box empty. The test demands that only the
// failed read is reported, so the operator can tell the two apart.
void TestInteractions::detailWindowTellsUnreadableFromGone()
{
    QFETCH(QString, window);
    QFETCH(QString, table);
    QFETCH(QString, titleColumn);
    QFETCH(QString, state);
    TestHome home;
    home.addCustomer(QStringLiteral("张三"), { { "company_key", "K1" } });
    const qint64 id = home.insert(table, { { "company_key", "K1" }, { titleColumn, "回访" } });
    app().CurrentRecordId = int(id);
    if (state == "gone")
        home.exec(QStringLiteral("delete from %1").arg(table));
    // Without its table the query itself fails. After the delete above, it runs and finds no row.
    if (state == "unreadable")
        home.exec(QStringLiteral("drop table %1").arg(table));
    QWidget *w = WindowOpeners::open(window);
    QVERIFY(w);
    // The title box has the same object name as the column it shows, so one string serves for the
    // insert and for finding the box.
    auto *title = w->findChild<QLineEdit *>(titleColumn);
    QVERIFY(title);
    QCOMPARE(title->text(), state == "stored" ? QStringLiteral("回访") : QString());
    if (state != "unreadable") {
        QVERIFY(home.prompts->asked.isEmpty()); // a row that is gone opens empty, as it stands
        return;
    }
    // Empty boxes alone would pass the failed read off as an empty record.
    QCOMPARE(home.prompts->asked.size(), 1);
    QCOMPARE(home.prompts->asked.first().icon, PromptIcon::Critical);
    QVERIFY(!home.prompts->asked.first().text.isEmpty());
}

// The rows fill many columns, so that a save of empty boxes would show up as a difference. saved
// is the success text expected once the window has been opened again and the row was read.
void TestInteractions::unreadRowIsNeverSavedOver_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("titleColumn");
    QTest::addColumn<QVariantMap>("row");
    QTest::addColumn<QString>("saved");
    QTest::newRow("interaction") << "ActionDetal"
                                 << "KH_ACT"
                                 << "ActionTitle"
                                 << QVariantMap { { "company_key", "K1" }, { "ActionTitle", "回访" },
                                        { "Action_Connect", "王经理" }, { "ActionType", "电话" },
                                        { "BeginTime", "2026-12-01 10:00:00" }, { "action_Class", "高" },
                                        { "alert", "1" }, { "alerttime", "2026-12-20 09:00:00" }, { "field1", "一" },
                                        { "Action_Discription", "要发票" }, { "public", "1" },
                                        { "Action_CZZ", "老李" } }
                                 << "交往已成功修改";
    QTest::newRow("service record") << "ServiceDetal"
                                    << "service"
                                    << "service_title"
                                    << QVariantMap { { "company_key", "K1" }, { "service_title", "送晚了" },
                                           { "service_connect", "王" }, { "service_type", "投诉" },
                                           { "service_Begintime", "2026-12-01 10:00:00" }, { "service_end", "已完成" },
                                           { "service_endtime", "2026-12-02 10:00:00" }, { "description", "汤洒了" },
                                           { "field1", "一" }, { "service_GK", "1" }, { "service_CZZ", "老李" } }
                                    << "服务反馈已成功修改";
}

// Opens a window while its row is locked, releases the lock, then tries to save through the button
// and through save() itself. Neither may change the row; only a window opened afresh, with a good
// read, may.
void TestInteractions::unreadRowIsNeverSavedOver()
{
    // The window's read fails under another PC's lock, which is gone before the save is
    // tried, so a save would succeed: it must not write the empty boxes over the row.
    QFETCH(QString, window);
    QFETCH(QString, table);
    QFETCH(QString, titleColumn);
    QFETCH(QVariantMap, row);
    QFETCH(QString, saved);
    // In WAL mode SQLite lets readers go on while another connection writes, so the lock would not
    // make the read fail. The mode is set before TestHome is built. The guard restores WAL even
    // when a failed check returns early and, being declared first, runs after home is destroyed.
    Db::setJournal(Db::Journal::Rollback);
    const auto journal = qScopeGuard([] { Db::setJournal(Db::Journal::Wal); });
    TestHome home;
    home.addCustomer(QStringLiteral("张三"), { { "company_key", "K1" } });
    home.insert("regarding", { { "regarding", "电话" } });
    home.insert("servertype", { { "servertype", "投诉" } });
    const qint64 id = home.insert(table, row);
    const QString rowSql = QStringLiteral("select * from %1 where id = %2").arg(table).arg(id);
    // The whole row as text, taken before the lock, to be compared after the attempts to save.
    const QStringList stored = tableRows(home.db(), rowSql);
    app().CurrentRecordId = int(id);

    // The lock must be held before the window opens, because the window reads its row while
    // opening.
    OtherPcLock otherPc(home);
    QPointer<QWidget> w = WindowOpeners::open(window);
    QVERIFY(w);
    QCOMPARE(home.prompts->asked.size(), 1);
    QCOMPARE(home.prompts->asked.first().icon, PromptIcon::Critical);
    QVERIFY2(home.prompts->asked.first().text.contains(QStringLiteral("另一台电脑使用（已锁定）")),
        qPrintable(home.prompts->asked.first().text));
    auto *title = w->findChild<QLineEdit *>(titleColumn);
    auto *save = w->findChild<QPushButton *>(QStringLiteral("Command1"));
    QVERIFY(title && save);
    QVERIFY(title->text().isEmpty());
    QVERIFY(!save->isEnabled());
    if (!shotsFolder().isEmpty()) {
        saveShot(w, window + QStringLiteral("-unread"), ShotShow::ShowFirst);
        // Built from the prompt that was recorded, so the picture shows the very message the
        // window gave. It has to be on screen before it can be pictured, hence the wait.
        const std::unique_ptr<QMessageBox> box = PromptBox::build(home.prompts->asked.first(), w);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        saveShot(box.get(), window + QStringLiteral("-unread-message"));
    }

    // From here on the database would accept a write, so an unchanged row can only be due to the
    // window refusing.
    otherPc.release();
    QTest::keyClicks(title, QStringLiteral("typed"));
    // The button is disabled and ignores the click, so no second message appears. The direct call
    // to save() below does produce one.
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(home.prompts->asked.size(), 1);
    // The save behind the button refuses too, with the reason.
    if (auto *interaction = qobject_cast<ActionDetal *>(w))
        interaction->save();
    else
        qobject_cast<ServiceDetal *>(w)->save();
    QCOMPARE(home.prompts->asked.size(), 2);
    QVERIFY2(home.prompts->asked.last().text.startsWith(QStringLiteral("这条记录没有读出，不能保存。")),
        qPrintable(home.prompts->asked.last().text));
    QVERIFY(home.prompts->asked.last().text.contains(QStringLiteral("另一台电脑使用（已锁定）")));
    QVERIFY(w->isVisible());
    QCOMPARE(tableRows(home.db(), rowSql), stored);

    // Closed and opened again, the window reads the row and saves it as usual.
    w->close();
    // Deletion put off with deleteLater() waits for the event loop, which does not run inside a
    // test function. Sending those events by hand destroys the closed window, so the next open()
    // builds a new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!w);
    QWidget *again = WindowOpeners::open(window);
    QVERIFY(again);
    // The earlier pointers belonged to the destroyed window, so both controls are looked up again.
    title = again->findChild<QLineEdit *>(titleColumn);
    save = again->findChild<QPushButton *>(QStringLiteral("Command1"));
    QCOMPARE(title->text(), row.value(titleColumn).toString());
    QVERIFY(save->isEnabled());
    title->setText(QStringLiteral("新主题"));
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(home.prompts->lastText(), saved);
    QCOMPARE(home.value(QStringLiteral("select %1 from %2 where id = ?").arg(titleColumn, table), { id }).toString(),
        QStringLiteral("新主题"));
}

// Each row names a window, the lookup table to take away, and the column whose value that list
// would have shown.
void TestInteractions::rowWhoseListCannotBeReadIsNeverSavedOver_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("list"); // the lookup table whose read fails
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("titleColumn");
    QTest::addColumn<QString>("listColumn"); // the stored value the list would have shown
    QTest::addColumn<QString>("saved");
    QTest::newRow("interaction, its kinds") << "ActionDetal"
                                            << "regarding"
                                            << "KH_ACT"
                                            << "ActionTitle"
                                            << "ActionType"
                                            << "交往已成功修改";
    QTest::newRow("service record, its dishes") << "ServiceDetal"
                                                << "product"
                                                << "service"
                                                << "service_title"
                                                << "service_product"
                                                << "服务反馈已成功修改";
}

// Takes a lookup table away before the window opens. The title is shown because the row was read,
// but saving stays blocked until the list can be read too.
void TestInteractions::rowWhoseListCannotBeReadIsNeverSavedOver()
{
    // The row reads but a list the window writes back with it does not: its box stays
    // empty, and a save would empty the stored value.
    QFETCH(QString, window);
    QFETCH(QString, list);
    QFETCH(QString, table);
    QFETCH(QString, titleColumn);
    QFETCH(QString, listColumn);
    QFETCH(QString, saved);
    TestHome home;
    home.addCustomer(QStringLiteral("张三"), { { "company_key", "K1" } });
    home.insert("regarding", { { "regarding", "电话" } });
    home.insert("servertype", { { "servertype", "投诉" } });
    home.addProduct(QStringLiteral("宫保鸡丁"), 18);
    // The two tables name their columns differently, so each gets its own row. Either way the
    // listed value, 电话 or 宫保鸡丁, is one its list does hold; only the missing table can leave the
    // box empty.
    const qint64 id = table == QLatin1String("KH_ACT")
        ? home.insert(table,
            { { "company_key", "K1" }, { "ActionTitle", "回访" }, { "ActionType", "电话" },
                { "BeginTime", "2026-12-01 10:00:00" }, { "Action_CZZ", "老李" } })
        : home.insert(table,
            { { "company_key", "K1" }, { "service_title", "送晚了" }, { "service_connect", "王" },
                { "service_type", "投诉" }, { "service_product", "宫保鸡丁" },
                { "service_Begintime", "2026-12-01 10:00:00" }, { "service_CZZ", "老李" } });
    const QString rowSql = QStringLiteral("select * from %1 where id = %2").arg(table).arg(id);
    const QStringList stored = tableRows(home.db(), rowSql);
    app().CurrentRecordId = int(id);

    // Renaming makes the list's query fail but keeps its entries for later. arg() fills in both
    // places: "regarding" is renamed to "regarding_away".
    home.exec(QStringLiteral("alter table %1 rename to %1_away").arg(list));
    QPointer<QWidget> w = WindowOpeners::open(window);
    QVERIFY(w);
    QCOMPARE(home.prompts->asked.size(), 1);
    // The message has to name the list that failed, since the record itself is on show and looks
    // complete.
    QVERIFY2(home.prompts->asked.first().text.contains(list), qPrintable(home.prompts->asked.first().text));
    auto *title = w->findChild<QLineEdit *>(titleColumn);
    auto *save = w->findChild<QPushButton *>(QStringLiteral("Command1"));
    QVERIFY(title && save);
    QCOMPARE(title->text(),
        tableRows(home.db(), QStringLiteral("select %1 from %2 where id = %3").arg(titleColumn, table).arg(id))
            .first());
    QVERIFY(!save->isEnabled());
    // The title is changed before saving, so a save that went through would be visible in the
    // stored row.
    title->setText(QStringLiteral("新主题"));
    QTest::mouseClick(save, Qt::LeftButton);
    if (auto *interaction = qobject_cast<ActionDetal *>(w))
        interaction->save();
    else
        qobject_cast<ServiceDetal *>(w)->save();
    QVERIFY2(home.prompts->asked.last().text.startsWith(QStringLiteral("这条记录没有读出，不能保存。")),
        qPrintable(home.prompts->asked.last().text));
    QCOMPARE(tableRows(home.db(), rowSql), stored);

    // With its list back, the window opened again saves, and the stored value stays.
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The table gets its name back before the window is opened again, since the lists are read on
    // opening.
    home.exec(QStringLiteral("alter table %1_away rename to %1").arg(list));
    QWidget *again = WindowOpeners::open(window);
    QVERIFY(again);
    title = again->findChild<QLineEdit *>(titleColumn);
    save = again->findChild<QPushButton *>(QStringLiteral("Command1"));
    QVERIFY(save->isEnabled());
    const QString before
        = home.value(QStringLiteral("select %1 from %2 where id = ?").arg(listColumn, table), { id }).toString();
    title->setText(QStringLiteral("新主题"));
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(home.prompts->lastText(), saved);
    QCOMPARE(
        home.value(QStringLiteral("select %1 from %2 where id = ?").arg(listColumn, table), { id }).toString(), before);
    // Two empty texts would also compare as equal, so this makes sure there was a value to keep.
    QVERIFY(!before.isEmpty());
}

// The order inside listed matters: its first column must be the one shown by the list that
// storedValueNotInItsListIsKept picks as firstList, because the second half of the test changes
// that box and reads that column.
void TestInteractions::storedValueNotInItsListIsKept_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QVariantMap>("row");
    QTest::addColumn<QString>("box"); // the line the operator edits
    QTest::addColumn<QString>("column"); // its column
    QTest::addColumn<QString>("saveButton");
    QTest::addColumn<QStringList>("listed"); // the columns shown in pick-only lists
    // Each stored value is one its list no longer holds (or never held).
    QTest::newRow("interaction: kind and priority")
        << "ActionDetal"
        << "KH_ACT"
        << QVariantMap { { "company_key", "K1" }, { "ActionTitle", "回访" }, { "ActionType", "传真" },
               { "action_Class", "紧急" }, { "alert", "0" } }
        << "ActionTitle"
        << "ActionTitle"
        << "Command1" << QStringList { "ActionType", "action_Class" };
    QTest::newRow("service record: kind and dish")
        << "ServiceDetal"
        << "service"
        << QVariantMap { { "company_key", "K1" }, { "service_title", "送晚了" }, { "service_connect", "王" },
               { "service_type", "表扬" }, { "service_product", "停售的菜" } }
        << "service_title"
        << "service_title"
        << "Command1" << QStringList { "service_type", "service_product" };
    // This window's save button is named with a small c. findChild matches names case-sensitively,
    // so the name is part of the row.
    QTest::newRow("customer: category, delivery person, source and status")
        << "frmCustDetail"
        << "company"
        << QVariantMap { { "company_key", "K2" }, { "company_name", "李四" }, { "company_address", "东风路1号" },
               { "company_client_type", "老主顾" }, { "company_industry", "离职的小张" },
               { "company_clientsource", "旧来源" }, { "company_client_status", "停用的状态" } }
        << "company_fax"
        << "company_fax"
        << "command1"
        << QStringList { "company_client_type", "company_industry", "company_clientsource", "company_client_status" };
}

// Edits one line in a window whose lists cannot show the stored values, and expects those values
// to stay. Then it makes a real choice in the first list and expects that one to be stored.
void TestInteractions::storedValueNotInItsListIsKept()
{
    QFETCH(QString, window);
    QFETCH(QString, table);
    QFETCH(QVariantMap, row);
    QFETCH(QString, box);
    QFETCH(QString, column);
    QFETCH(QString, saveButton);
    QFETCH(QStringList, listed);
    TestHome home;
    home.addCustomer(QStringLiteral("张三"), { { "company_key", "K1" } });
    // Each list holds entries, none of them the stored one.
    for (const auto &[list, entry] : QList<std::pair<QString, QString>> { { "regarding", "电话" },
             { "servertype", "投诉" }, { "client_type", "新客户" }, { "industry", "小王" },
             { "clientsource", "朋友介绍" }, { "client_status", "正常" } })
        home.insert(list, { { list, entry } });
    home.addProduct(QStringLiteral("宫保鸡丁"), 12);
    const qint64 id = home.insert(table, row);
    const QString listedSql = QStringLiteral("select %1 from %2 where id = %3").arg(listed.join(", "), table).arg(id);
    const QStringList before = tableRows(home.db(), listedSql);
    app().CurrentRecordId = int(id);

    // The boxes of the interaction and service windows are named after their columns. The customer
    // window calls the box for company_client_type CustType, so the name cannot be taken from
    // listed.
    const QString firstList = window == "frmCustDetail" ? "CustType"
        : window == "ActionDetal"                       ? "ActionType"
                                                        : "service_type";
    QWidget *w = WindowOpeners::open(window);
    QVERIFY(w);
    // As before, such a list shows no choice.
    QCOMPARE(w->findChild<QComboBox *>(firstList)->currentIndex(), -1);
    auto *line = w->findChild<QLineEdit *>(box);
    auto *save = w->findChild<QPushButton *>(saveButton);
    QVERIFY(line && save);
    line->setText(QStringLiteral("只改这一项"));
    save->click();
    QCOMPARE(home.value(QStringLiteral("select %1 from %2 where id = ?").arg(column, table), { id }).toString(),
        QStringLiteral("只改这一项"));
    QCOMPARE(tableRows(home.db(), listedSql), before);

    // A box the operator does change saves the entry chosen.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    app().CurrentRecordId = int(id);
    QWidget *again = WindowOpeners::open(window);
    QVERIFY(again);
    auto *first = again->findChild<QComboBox *>(firstList);
    QVERIFY(first && first->count() > 0);
    first->setCurrentIndex(0);
    // Read before the click, because the save may close the window and take the list with it.
    const QString chosen = first->itemText(0);
    again->findChild<QPushButton *>(saveButton)->click();
    QCOMPARE(home.value(QStringLiteral("select %1 from %2 where id = ?").arg(listed.first(), table), { id }).toString(),
        chosen);
}

// A double click on the customer name opens the customer's window only when there is a customer to
// show. With a name but an unknown key it gives a message and leaves no window behind.
void TestInteractions::openCustomerDetail()
{
    TestHome home;
    auto *w = WindowRegistry::instance().open<ActionAdd>();
    QTest::mouseDClick(w->CustName, Qt::LeftButton); // empty box: nothing
    QVERIFY(home.prompts->asked.isEmpty());
    w->CustName->setText(QStringLiteral("张三"));
    w->KH_ID->setText(QStringLiteral("没有的键"));
    QTest::mouseDClick(w->CustName, Qt::LeftButton);
    QCOMPARE(home.prompts->texts(), QStringList { "找不到客户记录" });
    QVERIFY(!WindowRegistry::instance().find<frmCustDetail>());
}

// Covers the add and detail windows for interactions and service records, and the add window for
// redemptions.
void TestInteractions::recordWindowsStayOutOfTheTaskbar_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::newRow("new interaction") << "ActionAdd"
                                     << "增加交往记录";
    QTest::newRow("interaction") << "ActionDetal"
                                 << "修改交往";
    QTest::newRow("new service record") << "ServiceAdd"
                                        << "增加服务反馈";
    QTest::newRow("service record") << "ServiceDetal"
                                    << "修改服务反馈";
    QTest::newRow("new redemption") << "AddChance"
                                    << "新建兑换记录";
}

// Only the two detail windows need a stored row to show; the add windows open without one.
void TestInteractions::recordWindowsStayOutOfTheTaskbar()
{
    QFETCH(QString, window);
    QFETCH(QString, caption);
    TestHome home;
    home.addCustomer(QStringLiteral("张三"), { { "company_key", "K1" } });
    if (window == "ActionDetal")
        app().CurrentRecordId = int(home.insert("KH_ACT", { { "company_key", "K1" }, { "ActionTitle", "回访" } }));
    if (window == "ServiceDetal")
        app().CurrentRecordId = int(home.insert("service", { { "company_key", "K1" }, { "service_title", "投诉" } }));
    QWidget *w = WindowOpeners::open(window);
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), caption);
    // Qt::Tool is made of several bits and testFlag() wants all of them, so an ordinary window or
    // dialog does not pass.
    QVERIFY(w->windowFlags().testFlag(Qt::Tool)); // a tool window has no taskbar button
    // Minimised, a window with no taskbar button would have nothing there to bring it back.
    QVERIFY(!w->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
}

// Supplies main() with the application object that the widgets need. Because the class with
// Q_OBJECT is defined in this source file, the moc output must be included after it.
QTEST_MAIN(TestInteractions)
#include "tst_interactions.moc"
