// The lookup-list editors: every list adds, refuses what its check refuses, deletes after a
// confirmation and rebinds; in-place edits are written back; discount periods are checked;
// a renamed dish category takes its dishes along.
#include "Shots.h"
#include "TestHome.h"

#include "core/Database.h"
#include "core/ListGridModel.h"
#include "orders/DishQuery.h"
#include "orders/PeriodDiscount.h"
#include "refdata/ReferenceLists.h"
#include "ui/core/ListGrid.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"
#include "ui/refdata/ReferenceListEditor.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

using TextsList = QList<QStringList>;

// Works the real editor windows against a TestHome built afresh in each test run, whose database
// the checks query and whose prompts object records the messages and hands out queued answers.
// Text goes from the entry boxes through the add button into a table and back into the grid, so
// the tests compare boxes, table, grid and messages after a step. Recorded messages pile up until
// they are cleared, which is why steps that compare the full message list clear it first. An open
// window is handed out again by the opener, so a test that wants a new one closes it and flushes
// the deferred delete before reopening.
class TestListEditors : public QObject
{
    Q_OBJECT
private slots:
    void everyEditor_data();
    void everyEditor();
    void deleteOnEmptyListOrMissingRow();
    void gridEditIsWrittenBack();
    void gridEditThroughTheCellEditor();
    void administratorListsNeedTheAdministrator();
    void discountPeriodChecks_data();
    void discountPeriodChecks();
    void addedPeriodDrivesTheOrderDiscount();
    void renamedDishCategoryTakesItsDishes_data();
    void renamedDishCategoryTakesItsDishes();
    void screenshot();
};

// Gives null when the opener returned nothing or a widget of another class. While the window is
// still open the caller gets that same window, with whatever its grid showed.
static ReferenceListEditor *openEditor(const QString &window)
{
    return qobject_cast<ReferenceListEditor *>(WindowOpeners::open(window));
}

// Replaces the text of every box, in the order of entryBoxes, which is also the order of the text
// lists in the data rows.
static void type(ReferenceListEditor *w, const QStringList &texts)
{
    for (int i = 0; i < w->entryBoxes.size(); ++i) {
        // Typed as the user's input method delivers it (keyClicks takes ASCII only).
        w->entryBoxes.at(i)->clear();
        // value() yields an empty string past the end of the list, so a short list leaves the
        // remaining boxes empty instead of asserting.
        w->entryBoxes.at(i)->insert(texts.value(i));
    }
}

static QStringList boxTexts(ReferenceListEditor *w)
{
    QStringList out;
    for (QLineEdit *b : w->entryBoxes)
        out << b->text();
    return out;
}

void TestListEditors::everyEditor_data()
{
    // everyEditor fetches these columns by name, but the rows stream their values by position, so
    // a new column has to go at the same place in single() and in the three longer rows.
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("table");
    // Kept apart from the fields because the two need not match: SetAddress has a box named
    // servicetype that fills the column chargetype.
    QTest::addColumn<QStringList>("boxes"); // box object names
    QTest::addColumn<QStringList>("fields"); // the columns they fill
    QTest::addColumn<QStringList>("captions"); // grid captions after "id"
    QTest::addColumn<QStringList>("initial"); // box texts on opening and after an add
    QTest::addColumn<QStringList>("entry"); // a good entry
    QTest::addColumn<TextsList>("refused"); // entries the check refuses
    QTest::addColumn<QString>("emptyMessage");
    QTest::addColumn<QString>("addedMessage");

    // Covers the lists with one text box, whose column has the same name as its table; the table
    // argument therefore serves as the field too. Opening text and refused entry are both the
    // empty string.
    auto single = [](const char *window, const char *caption, const char *table, const char *box,
                      const char *gridCaption, const char *empty, const char *added) {
        QTest::newRow(window) << window << caption << table << QStringList { box } << QStringList { table }
                              << QStringList { gridCaption } << QStringList { "" } << QStringList { "午市 A" }
                              << TextsList { { "" } } << empty << added;
    };
    single("setclient_type", "客户分类设置", "client_type", "servicetype", "客户分类", "分类不能为空", "分类添加成功");
    single("setclientsource", "客户来源设置", "clientsource", "servicetype", "客户来源", "客户来源不能为空",
        "客户来源添加成功");
    single(
        "setregarding", "交往类型设置", "regarding", "servicetype", "交往类型", "交往类型不能为空", "交往类型添加成功");
    single("SetServiceType", "服务类型设置", "servertype", "servicetype", "服务类型", "服务类型不能为空",
        "服务类型添加成功");
    single(
        "SetGXlan", "客户个性化要求设置", "Prestige", "Prestige", "个性要求", "个性要求不能为空", "个性要求添加成功");
    single(
        "SetAddress", "设置常用地址", "chargetype", "servicetype", "常用地址名称", "地址名称不能为空", "地址添加成功");
    single("setFL", "设置菜单分类", "department", "department", "菜单分类名", "菜单分类名不能为空", "菜单分类添加成功");

    // Only the first box is mandatory here: the refused entry has a mobile number but no name,
    // while the good one has a name alone.
    QTest::newRow("setindustry") << "setindustry"
                                 << "配送员设置"
                                 << "industry" << QStringList { "servicetype", "py_code" }
                                 << QStringList { "industry", "py_code" } << QStringList { "配送员", "手机" }
                                 << QStringList { "", "" } << QStringList { "小王", "" } // no mobile number is fine
                                 << TextsList { { "", "13800000001" } } << "配送员不能为空"
                                 << "配送员添加成功";
    // Both boxes are mandatory, so the two refused entries leave out one each and expect the same
    // message.
    QTest::newRow("setinvoice") << "setinvoice"
                                << "分店email设置"
                                << "invoice" << QStringList { "fdname", "email" } << QStringList { "Fdname", "email" }
                                << QStringList { "分店名", "email" } << QStringList { "", "" }
                                << QStringList { "东门店", "dm@example.com" }
                                << TextsList { { "", "dm@example.com" }, { "东门店", "" } } << "填项不能为空"
                                << "分店email添加成功";
    // The one list here whose boxes open with texts in them, and they must come back after an add.
    // One refused entry is enough at this point, as discountPeriodChecks goes through the others.
    QTest::newRow("setprogramstate") << "setprogramstate"
                                     << "优惠时段设置"
                                     << "programstate" << QStringList { "fromtime", "totime", "ZK" }
                                     << QStringList { "fromtime", "totime", "ZK" } << QStringList { "从", "到", "折扣" }
                                     << QStringList { "10:30", "11:30", "100" }
                                     << QStringList { "14:00", "17:00", "85" } << TextsList { { "", "17:00", "85" } }
                                     << "时间应为24小时制的时:分，如 10:30"
                                     << "优惠时段添加成功";
}

void TestListEditors::everyEditor()
{
    QFETCH(QString, window);
    QFETCH(QString, caption);
    QFETCH(QString, table);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, initial);
    QFETCH(QStringList, entry);
    QFETCH(TextsList, refused);
    QFETCH(QString, emptyMessage);
    QFETCH(QString, addedMessage);

    // The counts and the ids used below (three adds, then a delete of id 3) rely on the table
    // starting out empty for every data row.
    TestHome home;
    ReferenceListEditor *w = openEditor(window);
    QVERIFY(w);
    QCOMPARE(w->objectName(), window);
    QCOMPARE(w->windowTitle(), caption);
    QCOMPARE(w->DataGrid1->toolTip(), QString("双击直接修改"));
    // Code may reach the grid by member or by object name; both have to lead to the same widget.
    QCOMPARE(w->findChild<ListGrid *>("DataGrid1"), w->DataGrid1);
    QCOMPARE(w->findChild<QPushButton *>("command3")->text(), QString("新建"));
    QCOMPARE(w->findChild<QPushButton *>("command1")->text(), QString("删除"));
    QCOMPARE(w->findChild<QPushButton *>("command4")->text(), QString("关闭"));
    // A failed comparison leaves the function, so the at(i) calls in the loop below can't run past
    // the shorter list.
    QCOMPARE(w->entryBoxes.size(), boxes.size());
    for (int i = 0; i < boxes.size(); ++i) {
        QVERIFY2(w->findChild<QLineEdit *>(boxes.at(i)), qPrintable(boxes.at(i)));
        QCOMPARE(w->entryBoxes.at(i)->objectName(), boxes.at(i));
    }
    QCOMPARE(boxTexts(w), initial);
    // Column 0 holds the row id, hidden from the user but needed to address the row. Visible
    // captions therefore start at column 1, hence the i + 1 below.
    QCOMPARE(w->DataGrid1->caption(0), QString("id"));
    QVERIFY(w->DataGrid1->isColumnHidden(0));
    for (int i = 0; i < captions.size(); ++i)
        QCOMPARE(w->DataGrid1->caption(i + 1), captions.at(i));

    // Refused entries: the message, nothing stored, the boxes keep what was typed.
    for (const QStringList &bad : refused) {
        // The boxes are compared with the refused texts afterwards, so the user can correct an
        // entry without typing it again.
        type(w, bad);
        home.prompts->clear();
        w->command3->click();
        QCOMPARE(home.prompts->texts(), QStringList { emptyMessage });
        QCOMPARE(home.prompts->asked.first().title, QString());
        QCOMPARE(home.count(table), 0);
        QCOMPARE(boxTexts(w), bad);
    }

    // A good entry is stored as typed; the boxes go back to their opening texts.
    auto add = [&](const QStringList &texts) {
        // The comparisons in this lambda return from the lambda only: a failure in here marks the
        // test as failed, but everyEditor carries on after the call.
        type(w, texts);
        home.prompts->clear();
        w->command3->click();
        QCOMPARE(home.prompts->texts(), QStringList { addedMessage });
        QCOMPARE(boxTexts(w), initial);
    };
    add(entry);
    QCOMPARE(home.count(table), 1);
    // The query has no where clause, so this has to come while the table holds exactly one row.
    for (int i = 0; i < fields.size(); ++i)
        QCOMPARE(home.value(QString("select %1 from %2").arg(fields.at(i), table)).toString(), entry.at(i));
    // Nothing here called DataGridFresh, so the new row can only show if the add itself rebound
    // the grid.
    QCOMPARE(w->DataGrid1->rowTotal(), 1);
    QCOMPARE(w->DataGrid1->cell(0, 1).toString(), entry.at(0));

    // No duplicate check: the same text again is a second row, and both show.
    add(entry);
    QCOMPARE(home.count(table), 2);
    QCOMPARE(w->DataGrid1->rowTotal(), 2);

    // A box of blanks is an entry, stored with its blanks (the period's boxes hold times instead).
    if (window != "setprogramstate") {
        // Only the first box is blanked, with two spaces. The check refuses an empty text but not
        // this one, and the blanks are looked up untrimmed.
        QStringList blanks = entry;
        blanks[0] = "  ";
        add(blanks);
        QCOMPARE(home.count(table, QString("%1 = ?").arg(fields.at(0)), { "  " }), 1);
    } else {
        // A blank time would be refused, so the ordinary entry is added once more; either way the
        // steps below find three rows.
        add(entry);
    }
    QCOMPARE(w->DataGrid1->rowTotal(), 3);

    // Opening the window again brings the same one forward without binding again.
    home.exec(QString("delete from %1 where id = 3").arg(table));
    // Row 3 was deleted behind the editor's back. The grid still counting 3 shows that reopening
    // did not read the table again; the explicit DataGridFresh then brings it to 2.
    QCOMPARE(openEditor(window), w);
    QCOMPARE(w->DataGrid1->rowTotal(), 3);
    w->DataGridFresh();
    QCOMPARE(w->DataGrid1->rowTotal(), 2);

    // Delete answered No changes nothing; Yes deletes the current row and rebinds.
    w->DataGrid1->setCurrentIndex(w->DataGrid1->model()->index(1, 1));
    // Read before the delete, because the rebind afterwards takes this row out of the grid and the
    // id could no longer be asked for.
    const QVariant secondId = w->DataGrid1->currentId();
    home.prompts->clear();
    // The answer has to be queued before the click, as the confirmation is asked and answered
    // while click() runs.
    home.prompts->answers.enqueue(PromptAnswer::No);
    w->command1->click();
    QCOMPARE(home.prompts->texts(), QStringList { "真要删除当前记录吗？" });
    QCOMPARE(home.prompts->asked.first().buttons, PromptButtons::YesNo);
    QCOMPARE(home.count(table), 2);

    home.prompts->clear();
    home.prompts->answers.enqueue(PromptAnswer::Yes);
    w->command1->click();
    QCOMPARE(home.prompts->texts(), QStringList { "真要删除当前记录吗？" });
    QCOMPARE(home.count(table), 1);
    // The count alone would also fall to 1 if the wrong row went; this ties the delete to the row
    // that was current.
    QCOMPARE(home.count(table, "id = ?", { secondId }), 0);
    QCOMPARE(w->DataGrid1->rowTotal(), 1);

    // 关闭 ends the window; the next opening is a fresh one showing what is stored.
    w->command4->click();
    // No event loop runs here, so the deferred delete of the closed window has to be delivered by
    // hand. Without it the window could still be found as open. w is not used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!ReferenceListEditor::findOpen(window));
    ReferenceListEditor *again = openEditor(window);
    QVERIFY(again);
    QCOMPARE(again->DataGrid1->rowTotal(), 1);
}

void TestListEditors::deleteOnEmptyListOrMissingRow()
{
    TestHome home;
    ReferenceListEditor *w = openEditor("setclient_type");
    // One answer for two messages: the confirmation comes even with no row to delete, and the
    // not-found message follows it.
    home.prompts->answers.enqueue(PromptAnswer::Yes);
    w->command1->click();
    QCOMPARE(home.prompts->texts(), (QStringList { "真要删除当前记录吗？", "记录不存在，可能已经被删除" }));

    // A row another station deleted meanwhile: the not-found message, nothing else goes.
    home.insert("client_type", { { "client_type", "VIP" } });
    home.insert("client_type", { { "client_type", "普通" } });
    home.addCustomer("张三", { { "company_client_type", "VIP" } });
    w->DataGridFresh();
    // Removed past the editor, so the grid goes on showing VIP with an id that no longer exists.
    home.exec("delete from client_type where client_type = 'VIP'");
    home.prompts->clear();
    // No row is chosen and no answer queued, here or at the next click: the test rests on the
    // binding making the first row current and on what the prompts object answers by itself.
    w->command1->click();
    QCOMPARE(home.prompts->texts(), (QStringList { "真要删除当前记录吗？", "记录不存在，可能已经被删除" }));
    QCOMPARE(home.count("client_type"), 1);
    QCOMPARE(w->DataGrid1->rowTotal(), 2); // not bound anew

    // Deleting an entry leaves the customers that hold its text as they are.
    w->DataGridFresh();
    home.prompts->clear();
    // The rebound grid holds just 普通, which must be current without being selected, or the count
    // would stay at 1.
    w->command1->click();
    QCOMPARE(home.count("client_type"), 0);
    // The customer holds the category as text, not as a reference to the row, so 张三 is still VIP
    // after both categories are gone.
    QCOMPARE(home.count("company", "company_client_type = 'VIP'"), 1);
}

void TestListEditors::gridEditIsWrittenBack()
{
    TestHome home;
    home.insert("industry", { { "industry", "小王" }, { "py_code", "13800000001" } });
    home.insert("industry", { { "industry", "小李" }, { "py_code", "" } });
    ReferenceListEditor *w = openEditor("setindustry");
    // Grid columns are 0 for the id, 1 for industry and 2 for py_code; model rows 0 and 1 are the
    // ids 1 and 2.
    QAbstractItemModel *m = w->DataGrid1->model();
    QVERIFY(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);
    QVERIFY(!(m->flags(m->index(0, 0)) & Qt::ItemIsEditable)); // the row id is never edited

    // The cell editor a double-click opens commits through the model, as here.
    QVERIFY(m->setData(m->index(1, 2), "13900000002"));
    // The grid is more lenient than the add button: an empty name is refused for a new entry but
    // accepted as an edit.
    QVERIFY(m->setData(m->index(0, 1), "")); // an emptied cell is stored empty
    QCOMPARE(home.value("select py_code from industry where id = 2").toString(), QString("13900000002"));
    QCOMPARE(home.value("select industry from industry where id = 1").toString(), QString());
    // The model has to show the new value by itself, as no rebind took place after the edit.
    QCOMPARE(m->data(m->index(1, 2)).toString(), QString("13900000002"));

    // A row another station deleted: nothing stored, the message once the editor closed.
    home.exec("delete from industry where id = 2");
    QVERIFY(!m->setData(m->index(1, 1), "小张"));
    QCOMPARE(home.count("industry"), 1);
    // The message arrives through the event loop, so the comparison retries. The prompts were not
    // cleared since the start, so this also shows that the two successful edits raised none.
    QTRY_COMPARE(home.prompts->texts(), QStringList { "记录不存在，可能已经被删除" });

    w->close();
    // Needed before reopening: a window that still counts as open would come back with its old
    // rows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w = openEditor("setindustry");
    QCOMPARE(w->DataGrid1->rowTotal(), 1);
    QCOMPARE(w->DataGrid1->cell(0, 1).toString(), QString());

    // A discount period edited in the grid is checked like a new one.
    home.insert("programstate", { { "fromtime", "11:00" }, { "totime", "13:00" }, { "ZK", "90" } });
    ReferenceListEditor *p = openEditor("setprogramstate");
    QAbstractItemModel *pm = p->DataGrid1->model();
    home.prompts->clear();
    // Columns 1 to 3 are fromtime, totime and ZK. Both edits are refused before the event loop
    // runs, and their two messages must then appear in the order of the edits.
    QVERIFY(!pm->setData(pm->index(0, 3), "九折"));
    QVERIFY(!pm->setData(pm->index(0, 1), "11点"));
    QTRY_COMPARE(home.prompts->texts(), (QStringList { "折扣应为不小于0的数字", "时间应为24小时制的时:分，如 10:30" }));
    QVERIFY(pm->setData(pm->index(0, 3), "80"));
    // Joining the three columns checks them in one comparison; 11:00 still standing shows that the
    // refused 11点 was not stored.
    QCOMPARE(home.value("select fromtime || '-' || totime || '/' || ZK from programstate").toString(),
        QString("11:00-13:00/80"));
    // Blanks around a time or percent go; a surcharge stands.
    QVERIFY(pm->setData(pm->index(0, 1), " 10:45"));
    QVERIFY(pm->setData(pm->index(0, 3), "120 "));
    QCOMPARE(home.value("select fromtime || '-' || totime || '/' || ZK from programstate").toString(),
        QString("10:45-13:00/120"));
}

void TestListEditors::gridEditThroughTheCellEditor()
{
    TestHome home;
    home.insert("department", { { "department", "凉菜" } });
    home.insert("department", { { "department", "热菜" } });
    ReferenceListEditor *w = openEditor("setFL");
    // The mouse positions below come from the grid's layout, so the window has to be on screen
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    ListGrid *g = w->DataGrid1;
    const QRect cell = g->visualRect(g->model()->index(0, 1));
    // visualRect counts in viewport coordinates, so the events go to the viewport and not to the
    // grid itself.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    // The cell editor is reached as the widget with the focus; the cast gives null if the
    // double-click opened none.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    // Selects the old text so that the typing replaces 凉菜 instead of adding to it.
    editor->selectAll();
    QTest::keyClicks(editor, "Cold dishes");
    // Moving to another row commits the row.
    QTest::keyClick(editor, Qt::Key_Down);
    QTRY_COMPARE(home.value("select department from department where id = 1").toString(), QString("Cold dishes"));
    // The Down key must commit the first row without carrying the typed text into the second.
    QCOMPARE(home.value("select department from department where id = 2").toString(), QString("热菜"));
    QVERIFY(home.prompts->asked.isEmpty());
}

void TestListEditors::administratorListsNeedTheAdministrator()
{
    TestHome home;
    home.loginAs("clerk", "per=0;Uright=1;");
    // The expected split is spelled out here and not read from the lists. A list missing from
    // these names must open for the clerk, so a new administrator list has to be entered here as
    // well.
    const QStringList adminOnly { "setclient_type", "setclientsource", "setindustry", "setprogramstate", "setregarding",
        "SetServiceType" };
    for (const ReferenceList &list : ReferenceLists::all()) {
        home.prompts->clear();
        QWidget *w = WindowOpeners::open(list.window);
        if (adminOnly.contains(list.window)) {
            QVERIFY2(!w, qPrintable(list.window));
            QCOMPARE(home.prompts->texts(), QStringList { "您无权修改此项设置" });
            // The rule refuses too, whoever calls it.
            QStringList texts;
            // Builds an entry that would pass the list's own check, leaving the missing right as
            // the one reason to refuse. The period list, for example, gets its opening texts
            // 10:30, 11:30 and 100, which an administrator can store.
            for (const EntryBox &b : list.boxes)
                texts << (b.initial.isEmpty() ? QString("x") : b.initial);
            // Calls the rule directly, without a window, so the refusal can't come from the
            // opener.
            const Status added = ReferenceLists::add(home.db(), Operator::current(), list, texts);
            QVERIFY(!added);
            QCOMPARE(added.error(), QString("您无权修改此项设置"));
            QCOMPARE(home.count(list.table), 0);
        } else {
            QVERIFY2(w, qPrintable(list.window));
            QVERIFY(home.prompts->asked.isEmpty());
        }
    }
}

void TestListEditors::discountPeriodChecks_data()
{
    // Each refused row has a single bad text among good ones, so the message tells which check
    // caught it.
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("message"); // empty: stored
    const QString time = "时间应为24小时制的时:分，如 10:30";
    const QString percent = "折扣应为不小于0的数字";
    QTest::newRow("opening texts") << QStringList { "10:30", "11:30", "100" } << "";
    QTest::newRow("one-digit hour, decimal percent") << QStringList { "9:05", "23:59", "88.5" } << "";
    // The lower limits: hour 0 and a percent of exactly 0 are accepted, while -5 further down is
    // not.
    QTest::newRow("free") << QStringList { "0:00", "0:30", "0" } << "";
    QTest::newRow("empty start") << QStringList { "", "11:30", "100" } << time;
    QTest::newRow("empty end") << QStringList { "10:30", "", "100" } << time;
    // One step past the latest time: 23:59 is accepted above, 24:00 is not.
    QTest::newRow("hour 24") << QStringList { "24:00", "11:30", "100" } << time;
    QTest::newRow("minute 60") << QStringList { "10:60", "11:30", "100" } << time;
    QTest::newRow("blanks around, stored without") << QStringList { " 10:30", "11:30 ", " 90 " } << "";
    QTest::newRow("words") << QStringList { "十点", "11:30", "100" } << time;
    QTest::newRow("empty percent") << QStringList { "10:30", "11:30", "" } << percent;
    QTest::newRow("surcharge over 100") << QStringList { "10:30", "11:30", "110" } << "";
    // Blanks are trimmed before the check, so two spaces count as an empty percent, just as the
    // single space in the next row counts as an empty time.
    QTest::newRow("blank percent") << QStringList { "10:30", "11:30", "  " } << percent;
    QTest::newRow("blank time") << QStringList { " ", "11:30", "100" } << time;
    QTest::newRow("negative percent") << QStringList { "10:30", "11:30", "-5" } << percent;
    QTest::newRow("percent sign") << QStringList { "10:30", "11:30", "90%" } << percent;
}

void TestListEditors::discountPeriodChecks()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, message);
    TestHome home;
    ReferenceListEditor *w = openEditor("setprogramstate");
    type(w, texts);
    w->command3->click();
    if (message.isEmpty()) {
        QCOMPARE(home.prompts->texts(), QStringList { "优惠时段添加成功" });
        // The expected row is the typed one without its outer blanks: " 10:30", "11:30 " and " 90
        // " give 10:30|11:30|90. Nothing else is reformatted, so 9:05 stays without a leading
        // zero.
        QStringList trimmed;
        for (const QString &t : texts)
            trimmed << t.trimmed();
        QCOMPARE(home.value("select fromtime || '|' || totime || '|' || ZK from programstate").toString(),
            trimmed.join('|'));
        QCOMPARE(boxTexts(w), (QStringList { "10:30", "11:30", "100" }));
    } else {
        QCOMPARE(home.prompts->texts(), QStringList { message });
        QCOMPARE(home.count("programstate"), 0);
        // Compared with the texts as typed, not trimmed: a refused entry leaves the boxes alone,
        // blanks included.
        QCOMPARE(boxTexts(w), texts);
    }
}

void TestListEditors::addedPeriodDrivesTheOrderDiscount()
{
    TestHome home;
    ReferenceListEditor *w = openEditor("setprogramstate");
    type(w, { "11:00", "13:00", "80" });
    w->command3->click();
    // Folds an error into the returned string, so a failed lookup shows its message in the
    // comparison instead of being dereferenced.
    const auto discountAt = [&home](const QTime &time) {
        const Result<QString> discount = PeriodDiscount::CurrentPeriodDiscount(home.db(), time);
        return discount ? *discount : discount.error();
    };
    // 12:30 lies inside the stored 11:00 to 13:00 and gets its 80; one minute past the end no
    // period applies and the result is 100.
    QCOMPARE(discountAt(QTime(12, 30)), QString("80"));
    QCOMPARE(discountAt(QTime(13, 1)), QString("100"));
}

void TestListEditors::renamedDishCategoryTakesItsDishes_data()
{
    QTest::addColumn<QStringList>("categories"); // the department rows; the first is renamed
    QTest::addColumn<QString>("renamedTo");
    QTest::addColumn<bool>("dishUpdateFails");
    QTest::addColumn<QStringList>("dishes"); // category of 春卷, 鸡腿, 汤, 无类 afterwards
    QTest::newRow("its dishes follow") << QStringList { "小吃", "热菜" } << "小吃类" << false
                                       << QStringList { "小吃类", "热菜", "snack", "" };
    // The dish 汤 is filed under snack, which differs from Snack in case alone, so it must not
    // move.
    QTest::newRow("exact name only") << QStringList { "Snack", "热菜" } << "Snacks" << false
                                     << QStringList { "小吃", "热菜", "snack", "" };
    // Two categories share the name. After the first is renamed the second still stands for 小吃, so
    // 春卷 stays with it.
    QTest::newRow("another entry keeps the name")
        << QStringList { "小吃", "小吃" } << "小吃类" << false << QStringList { "小吃", "热菜", "snack", "" };
    // The category being renamed has an empty name, and 无类 has an empty category; the two must not
    // be taken as a match.
    QTest::newRow("no dish without a category")
        << QStringList { "", "热菜" } << "凉菜" << false << QStringList { "小吃", "热菜", "snack", "" };
    // Here the dish update fails, and the category must keep its old name too, or 春卷 would be left
    // under a category that no longer exists.
    QTest::newRow("all or nothing") << QStringList { "小吃", "热菜" } << "小吃类" << true
                                    << QStringList { "小吃", "热菜", "snack", "" };
}

void TestListEditors::renamedDishCategoryTakesItsDishes()
{
    QFETCH(QStringList, categories);
    QFETCH(QString, renamedTo);
    QFETCH(bool, dishUpdateFails);
    QFETCH(QStringList, dishes);
    TestHome home;
    // The insertion order matters: the first category becomes id 1 and grid row 0, the one renamed
    // below.
    for (const QString &c : categories)
        home.insert("department", { { "department", c } });
    home.addProduct("春卷", 5, { { "category", "小吃" } });
    home.addProduct("鸡腿", 8, { { "category", "热菜" } });
    home.addProduct("汤", 3, { { "category", "snack" } });
    home.addProduct("无类", 1, { { "category", "" } });
    // The trigger aborts updates on product only, and it fires because 春卷 matches the renamed
    // category. The products are already in by now.
    if (dishUpdateFails)
        home.exec("create trigger no_dish_change before update on product begin select raise(abort, 'locked'); end");

    ReferenceListEditor *w = openEditor("setFL");
    QAbstractItemModel *m = w->DataGrid1->model();
    // The edit reports failure exactly when the dishes could not be changed, so the grid learns of
    // the rollback.
    QCOMPARE(m->setData(m->index(0, 1), renamedTo), !dishUpdateFails);
    QCOMPARE(home.value("select department from department where id = 1").toString(),
        dishUpdateFails ? categories.first() : renamedTo);
    QStringList now;
    // Same order as the dishes column of the data rows, as the lists are compared position by
    // position.
    for (const char *dish : { "春卷", "鸡腿", "汤", "无类" })
        now << home.value("select category from product where product = ?", { QString::fromUtf8(dish) }).toString();
    QCOMPARE(now, dishes);
    // The order windows' category filter lists the dishes under the name the list shows.
    const DishQuery byCategory = DishQuery::categoryContains(renamedTo);
    QSqlQuery listed = Db::run(home.db(), byCategory.sql(QStringLiteral("product")), byCategory.values);
    QStringList names;
    while (listed.next())
        names << listed.value(0).toString();
    // Only the first data row ends with 春卷 under the new name. In the others no stored category
    // contains it: 小吃 does not contain 小吃类, nor snack Snacks, so the listing is empty.
    QCOMPARE(names, dishes.first() == renamedTo ? QStringList { "春卷" } : QStringList {});
}

void TestListEditors::screenshot()
{
    // Checked before TestHome is built, so a run without a target folder skips the test at no
    // cost.
    if (shotsFolder().isEmpty())
        QSKIP("TAVDESK_SHOTS not set");
    TestHome home;
    home.insert("industry", { { "industry", "小王" }, { "py_code", "13800000001" } });
    home.insert("industry", { { "industry", "小李" }, { "py_code", "13900000002" } });
    ReferenceListEditor *w = openEditor("setindustry");
    // The window must have been shown and laid out before it is captured.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    saveShot(w, "setindustry");
    ReferenceListEditor *p = openEditor("setprogramstate");
    QVERIFY(QTest::qWaitForWindowExposed(p));
    saveShot(p, "setprogramstate");
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included after it
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestListEditors)
#include "tst_listeditors.moc"
