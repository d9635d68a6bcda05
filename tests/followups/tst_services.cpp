// Service feedback: the save rules, the edit window's row and dates, the list handed to
// the main window, and the two windows driven through their controls.
#include "FollowUpFixture.h"
#include "MainWindowSpy.h"
#include "TestHome.h"

#include "core/AppState.h"
#include "followups/FollowUpDates.h"
#include "followups/ServiceRecords.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"
#include "ui/customers/frmSelectKH.h"
#include "ui/followups/ServiceAdd.h"
#include "ui/followups/ServiceDetal.h"

#include <QSqlRecord>
#include <QTest>

// Checks service records at two levels: the earlier tests call ServiceRecords directly and read
// the row back with SQL, the later ones open the add and edit windows, work their controls and
// read the messages from home.prompts. Each test builds its own TestHome, which holds the
// database, the prompts and the clock, so the SQL can read "from service" without naming a row.
// That home must come first in a test, and a change of login must come before the call that takes
// Operator::current().
class TestServices : public QObject
{
    Q_OBJECT
private slots:

    // Qt Test pairs the two slots by name: this one fills the table, and addChecks then runs once
    // for each row in it.
    void addChecks_data();
    void addChecks();
    void editKeepsBlankDatesAndOwner();
    void editRefusedWithoutRight();
    void listFollowsScope();

    void addWindowSavesThroughControls();
    void detailWindowShowsAndSaves();
    void listsThatCannotBeReadAreSaid();
};

namespace
{
// The row as the edit window opens it: read first.
OpenedRow opened(const QSqlDatabase &db, qint64 id)
{
    // Loads afresh at each call, so a save is judged against the row as it stands just before it.
    // After a delete this hands over an id whose load found nothing.
    return OpenedRow::after(id, ServiceRecords::load(db, id));
}
}

// Every refused row breaks one rule and keeps the other values valid, so the expected message can
// only come from that rule. Keep this when adding a row.
void TestServices::addChecks_data()
{
    // The values streamed into a row are matched to these columns by position, while addChecks
    // fetches them by name. A new column needs a value at the same place in every row.
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("contact");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("message");

    const QString ok = QStringLiteral("服务反馈已成功加入");
    // The subject is one space, not an empty string: white space alone has to count as blank. The
    // contact row below does the same.
    QTest::newRow("blank subject") << " "
                                   << "张三"
                                   << "王"
                                   << "投诉"
                                   << "K1"
                                   << ""
                                   << ""
                                   << "服务主题不能为空";
    QTest::newRow("blank customer") << "汤凉"
                                    << ""
                                    << "王"
                                    << "投诉"
                                    << "K1"
                                    << ""
                                    << ""
                                    << "客户名不能为空";
    QTest::newRow("blank contact") << "汤凉"
                                   << "张三"
                                   << " "
                                   << "投诉"
                                   << "K1"
                                   << ""
                                   << ""
                                   << "联系人不能为空";
    QTest::newRow("blank kind") << "汤凉"
                                << "张三"
                                << "王"
                                << ""
                                << "K1"
                                << ""
                                << ""
                                << "服务类型不能为空";
    // A name that was typed without picking a customer has no key behind it. It gets a message of
    // its own, different from the one for a blank name.
    QTest::newRow("typed name, no key") << "汤凉"
                                        << "张三"
                                        << "王"
                                        << "投诉"
                                        << ""
                                        << ""
                                        << ""
                                        << "公司名不存在";
    QTest::newRow("bad feedback date") << "汤凉"
                                       << "张三"
                                       << "王"
                                       << "投诉"
                                       << "K1"
                                       << "昨天"
                                       << ""
                                       << "反馈时间非法";
    // Month 13 has the shape of a date but is not in the calendar, so matching the pattern alone
    // would let it through.
    QTest::newRow("bad end date") << "汤凉"
                                  << "张三"
                                  << "王"
                                  << "投诉"
                                  << "K1"
                                  << ""
                                  << "2026-13-01"
                                  << "服务结束时间非法";
    // A begin time of one space means no date and the record is saved, whereas text that is no
    // date, as in the row for a bad feedback date, is refused.
    QTest::newRow("no dates") << "汤凉"
                              << "张三"
                              << "王"
                              << "投诉"
                              << "K1"
                              << " "
                              << "" << ok;
    QTest::newRow("both dates") << "汤凉"
                                << "张三"
                                << "王"
                                << "投诉"
                                << "K1"
                                << "2026-12-14 11:00"
                                << "2026/12/14 12:00:30" << ok;
}

void TestServices::addChecks()
{
    QFETCH(QString, title);
    QFETCH(QString, name);
    QFETCH(QString, contact);
    QFETCH(QString, kind);
    QFETCH(QString, key);
    QFETCH(QString, begin);
    QFETCH(QString, end);
    QFETCH(QString, message);
    TestHome home;
    home.loginAs(QStringLiteral("小王"), TestHome::allRights());
    ServiceForm f;
    f.customerKey = key;
    f.customerName = name;
    f.title = title;
    f.contact = contact;
    f.kind = kind;
    f.product = QStringLiteral("可乐");
    f.beginTime = begin;
    f.endTime = end;
    f.finished = true;
    // On an add this text goes into the field4 column and the operator's name into service_CZZ. On
    // an edit the same form member shows the owner instead, as the next test checks.
    f.field4 = QStringLiteral("四");
    const FollowUpOutcome o = ServiceRecords::addNew(home.db(), Operator::current(), f);
    QCOMPARE(o.message, message);
    // Whether a row must exist is derived from the message, so this text has to stay the same as
    // ok in the data slot.
    const bool saved = message == QStringLiteral("服务反馈已成功加入");
    QCOMPARE(home.count("service"), saved ? 1 : 0);
    if (!saved)
        return;
    const auto dates = FollowUpDates::parse(begin);
    // coalesce makes a null visible; read directly, a null and an empty string would both come
    // back as an empty QString.
    QCOMPARE(home.value("select coalesce(service_Begintime, '<null>') from service").toString(),
        dates ? FollowUpDates::stored(*dates) : QStringLiteral("<null>"));
    // In SQL a null operand makes the whole || chain null, so this also proves that none of the
    // four columns is null. The final 0 is service_GK, which the form was not asked to set.
    QCOMPARE(home.value("select service_end || '|' || service_CZZ || '|' || field4 || '|' || service_GK from service")
                 .toString(),
        QStringLiteral("已完成|小王|四|0"));
    // Only the row with both dates gets this far with an end time: 2026/12/14 12:00:30 was typed
    // and must be stored with dashes.
    if (!end.isEmpty())
        QCOMPARE(home.value("select service_endtime from service").toString(), QStringLiteral("2026-12-14 12:00:30"));
}

// Saves a form whose begin time was emptied and whose field4 was changed over a record that has
// both. The title must change while the stored dates, field4 and owner stay; then two refusals are
// tried with the same form.
void TestServices::editKeepsBlankDatesAndOwner()
{
    TestHome home;
    home.addCustomer(QStringLiteral("张三"), { { "company_key", "K1" } });
    const qint64 id = home.insert("service",
        { { "company_key", "K1" }, { "service_title", "旧" }, { "service_connect", "王" }, { "service_type", "投诉" },
            { "service_Begintime", "2026-12-01 10:00:00" }, { "service_endtime", "2026-12-02 10:00:00" },
            { "service_end", "未完成" }, { "field4", "原四" }, { "service_CZZ", "老李" } });
    const auto read = ServiceRecords::load(home.db(), id);
    // Two checks before f is used: the read itself can fail, and a read that worked can still hold
    // no record.
    QVERIFY2(read.ok(), qPrintable(read.error()));
    auto f = *read;
    QVERIFY(f);
    QVERIFY(!f->finished);
    QVERIFY(f->endTime.isEmpty()); // an unfinished record's end time is not shown
    // The form's field4 carries the owner from service_CZZ, not the stored 原四.
    QCOMPARE(f->field4, QStringLiteral("老李"));
    f->beginTime.clear();
    f->field4 = QStringLiteral("改了");
    f->title = QStringLiteral("新");
    QCOMPARE(ServiceRecords::saveEdit(home.db(), Operator::current(), opened(home.db(), id), *f).message,
        QStringLiteral("服务反馈已成功修改"));
    // The end time survives too, although the form held it empty: it was never shown, so its being
    // blank is no order to erase it.
    QCOMPARE(home.value("select service_title || '|' || service_Begintime || '|' || service_endtime || '|' || field4"
                        " || '|' || service_CZZ || '|' || service_end from service")
                 .toString(),
        QStringLiteral("新|2026-12-01 10:00:00|2026-12-02 10:00:00|原四|老李|未完成"));
    // A record whose kind left the list must be given one.
    f->kind.clear();
    QCOMPARE(ServiceRecords::saveEdit(home.db(), Operator::current(), opened(home.db(), id), *f).message,
        QStringLiteral("服务类型不能为空"));
    home.exec("delete from service");
    // The kind is put back so that the form passes its own checks and the deleted row is the one
    // thing left to report.
    f->kind = QStringLiteral("投诉");
    QCOMPARE(ServiceRecords::saveEdit(home.db(), Operator::current(), opened(home.db(), id), *f).message,
        QStringLiteral("找不到记录，可能已经被删除"));
}

void TestServices::editRefusedWithoutRight()
{
    TestHome home;
    const qint64 id = home.insert("service", { { "company_key", "K1" }, { "service_title", "旧" } });
    // replace changes a string in place, so it works on a copy of the full rights. Only the e_serv
    // flag is switched off.
    home.loginAs(QStringLiteral("小王"), QString(TestHome::allRights()).replace("e_serv=1;", "e_serv=0;"));
    // The form is filled in completely, so a refusal can only be due to the missing right and not
    // to a blank field.
    ServiceForm edited;
    edited.customerKey = "K1";
    edited.customerName = "张三";
    edited.title = "新";
    edited.contact = "王";
    edited.kind = "投诉";
    const FollowUpOutcome o = ServiceRecords::saveEdit(home.db(), Operator::current(), opened(home.db(), id), edited);
    QCOMPARE(o.message, QStringLiteral("您无权修改服务资料"));
    QCOMPARE(o.title, QStringLiteral("修改资料"));
    QCOMPARE(o.icon, PromptIcon::Critical);
    QCOMPARE(home.value("select service_title from service").toString(), QStringLiteral("旧"));
}

void TestServices::listFollowsScope()
{
    TestHome home;
    home.addCustomer(QStringLiteral("甲"), { { "company_key", "A" } });
    home.addCustomer(QStringLiteral("乙"), { { "company_key", "B" } });
    home.insert("service", { { "company_key", "A" }, { "service_title", "自己" }, { "service_CZZ", "小王" } });
    home.insert("service",
        { { "company_key", "B" }, { "service_title", "他人公开" }, { "service_CZZ", "老李" }, { "service_GK", "1" } });
    home.insert("service", { { "company_key", "A" }, { "service_title", "他人私有" }, { "service_CZZ", "老李" } });
    // With Uright=2 the list holds the operator's own records and those of others marked
    // service_GK = 1. Of the three rows above, 他人私有 is neither and must be left out.
    home.loginAs(QStringLiteral("小王"), QString(TestHome::allRights()).replace("Uright=1;", "Uright=2;"));
    const ListQuery q = ServiceRecords::listQuery(Operator::current());
    // The expected order is the reverse of the order of insertion.
    QCOMPARE(column(q, 2), (QStringList { "他人公开", "自己" }));
    QCOMPARE(column(q, 3), (QStringList { "乙", "甲" }));
    // Pins the number of columns in the list; a column added to or taken from the query has to be
    // counted here as well.
    QCOMPARE(Db::run(Db::main(), q.sql(), q.values).record().count(), 15);
}

void TestServices::addWindowSavesThroughControls()
{
    TestHome home;
    home.addCustomer(QStringLiteral("张三"), { { "company_key", "K1" }, { "company_address", "中山路1号" } });
    // The kinds and products must be in the database before the window opens, because it fills its
    // boxes while it is being built.
    home.insert("servertype", { { "servertype", "投诉" } });
    home.addProduct(QStringLiteral("可乐"), 3);
    MainWindowSpy main;
    auto *w = qobject_cast<ServiceAdd *>(WindowOpeners::open(QStringLiteral("ServiceAdd")));
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("增加服务反馈"));
    QCOMPARE(w->service_Begintime->text(), FollowUpDates::shown(home.clock->moment));
    QCOMPARE(w->service_product->count(), 1);
    // Nothing is chosen beforehand, not even when there is a single product. That is why the saved
    // row further down has an empty service_product.
    QCOMPARE(w->service_product->currentIndex(), -1);
    // Ticking fills in the clock's time and unticking clears it. The third click matters: it
    // leaves the box ticked, so the record is saved as 已完成 with 12:30:00.
    w->service_end->click();
    QCOMPARE(w->service_endtime->text(), FollowUpDates::shown(home.clock->moment));
    w->service_end->click();
    QVERIFY(w->service_endtime->text().isEmpty());
    w->service_end->click();

    w->service_title->insert(QStringLiteral("汤凉"));
    w->service_connect->insert(QStringLiteral("王"));
    // Customer and kind are both missing here, and the customer is named first. The kind is
    // reported only once the customer has been picked.
    w->Command1->click();
    QCOMPARE(home.prompts->lastText(), QStringLiteral("客户名不能为空"));
    QVERIFY(pickCustomer(w->command2, QStringLiteral("K1")));
    w->Command1->click();
    QCOMPARE(home.prompts->lastText(), QStringLiteral("服务类型不能为空"));
    w->service_type->setCurrentIndex(0);
    // An emptied begin time must be stored as null, seen as "none" below, and not be replaced by
    // the clock's time.
    w->service_Begintime->clear();
    w->Command1->click();
    QCOMPARE(home.prompts->lastText(), QStringLiteral("服务反馈已成功加入"));
    QCOMPARE(home.value("select company_key || '|' || service_end || '|' || service_endtime || '|'"
                        " || coalesce(service_Begintime, 'none') || '|' || coalesce(service_product,'') from service")
                 .toString(),
        QStringLiteral("K1|已完成|2026-12-14 12:30:00|none|"));
    // A successful save also hands the main window the service list, already holding the new
    // record.
    QCOMPARE(main.kind(), QStringLiteral("ServiceList"));
    QCOMPARE(main.column(2), QStringList { "汤凉" });
}

void TestServices::detailWindowShowsAndSaves()
{
    TestHome home;
    home.addCustomer(QStringLiteral("张三"), { { "company_key", "K1" } });
    home.insert("servertype", { { "servertype", "投诉" } });
    home.addProduct(QStringLiteral("可乐"), 3);
    // The stored product 已下架 is not in the catalogue, which holds only 可乐. This sets up the case
    // of a value its box cannot offer.
    const qint64 id = home.insert("service",
        { { "company_key", "K1" }, { "service_title", "旧" }, { "service_connect", "王" }, { "service_type", "投诉" },
            { "service_product", "已下架" }, { "service_end", "已完成" }, { "service_endtime", "2026-12-02 10:00:00" },
            { "service_CZZ", "老李" }, { "service_GK", "1" } });
    // The window learns which record to edit from this shared id, so it has to be set before the
    // window is opened.
    app().CurrentRecordId = id;
    auto *w = qobject_cast<ServiceDetal *>(WindowOpeners::open(QStringLiteral("ServiceDetal")));
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("修改服务反馈"));
    QCOMPARE(w->CustName->text(), QStringLiteral("张三"));
    QVERIFY(w->CustName->isReadOnly());
    QCOMPARE(w->service_type->currentText(), QStringLiteral("投诉"));
    QCOMPARE(w->service_product->currentText(), QString());
    QVERIFY(w->service_end->isChecked());
    // The end time is shown because this record is finished; for an unfinished one it is left
    // blank.
    QCOMPARE(w->service_endtime->text(), FollowUpDates::shown(QDateTime(QDate(2026, 12, 2), QTime(10, 0))));
    QVERIFY(w->GK->isChecked());
    QCOMPARE(w->field4->text(), QStringLiteral("老李"));
    QCOMPARE(w->field4Label->text(), QStringLiteral("操作者"));
    // Unticking only changes the state; the box keeps its date.
    w->service_end->click();
    // The add window differs here: there the same click empties the date.
    QVERIFY(!w->service_endtime->text().isEmpty());
    // Typed into the box that shows the owner; neither field4 nor service_CZZ may take it up.
    w->field4->insert(QStringLiteral("不存"));
    w->Command1->click();
    QCOMPARE(home.prompts->lastText(), QStringLiteral("服务反馈已成功修改"));
    // The dish no longer listed stays as stored: its box was not changed.
    QCOMPARE(home.value("select service_end || '|' || coalesce(service_product,'') || '|' || coalesce(field4,'')"
                        " || '|' || service_CZZ from service")
                 .toString(),
        QStringLiteral("未完成|已下架||老李"));
}

void TestServices::listsThatCannotBeReadAreSaid()
{
    TestHome home;
    home.insert("servertype", { { "servertype", "投诉" } });
    home.addProduct(QStringLiteral("可乐"), 3);
    // Renaming the table makes reading the products fail while their rows are kept, so that it can
    // be undone below.
    home.exec("alter table product rename to product_gone");
    ServiceAdd w;
    // The dish box is empty because the catalogue could not be read, and the operator is told.
    QCOMPARE(home.prompts->asked.size(), 1);
    // The message has two parts: a fixed first line for the operator, then the database's own
    // error text giving the cause.
    QVERIFY2(home.prompts->lastText().startsWith(QStringLiteral("可选项目的列表没有读出。\n"))
            && home.prompts->lastText().contains("no such table: product"),
        qPrintable(home.prompts->lastText()));
    QCOMPARE(w.service_product->count(), 0);
    // One list that fails does not stop the other: the kinds are still loaded.
    QCOMPARE(w.service_type->count(), 1);

    home.exec("alter table product_gone rename to product");
    ServiceAdd again;
    QCOMPARE(again.service_product->count(), 1);
    // Still the one prompt from the first window: a window whose lists can be read says nothing.
    QCOMPARE(home.prompts->asked.size(), 1);
}

// Supplies main() with the application object that the window tests need. The moc file is included
// below because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(TestServices)
#include "tst_services.moc"
