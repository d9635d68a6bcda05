// List grids: binding a query with fixed captions and widths, the hidden id column, and
// the delete of the current row after a confirmation.
#include "OtherPcLock.h"
#include "TestHome.h"

#include "core/ListGridModel.h"
#include "refdata/ReferenceLists.h"
#include "settings/OperatorAdmin.h"
#include "ui/core/FormSkin.h"
#include "ui/core/ListGrid.h"

#include <QHeaderView>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QTest>

// Checks binding and deleting in a list grid against a real database. Each test makes its own
// TestHome, fills a table, binds a ListGrid with BindListGrid, then reads the result back through
// the grid, the tables and the recorded prompts. DeleteGridRow takes a callback that rebinds the
// grid, and several tests count its calls to tell which outcomes refresh the list. The prompts in
// TestHome answer without a user: where no answer is queued the delete goes ahead, so only the
// test for No queues one.
class TestListGrid : public QObject
{
    Q_OBJECT
private slots:
    void bindShowsCaptionsWidthsAndHiddenId();
    void emptyAndFailingQueries();
    void amountsShowEveryDigit();
    void largeListIsCountedAndReadByPage();
    void deleteAnsweredNoChangesNothing();
    void deleteAnsweredYesDeletesAndRebinds();
    void deleteOfMissingRowOrEmptyGrid_data();
    void deleteOfMissingRowOrEmptyGrid();
    void deleteOfARowThatCannotBeReadIsTold();
    void deleteRefusedOrFailing();
    void everyListWindowBindsAndDeletes_data();
    void everyListWindowBindsAndDeletes();
};

// Each entry is a caption, a field and a width in twips; width 0 hides the column. The order
// matches the select list of kIndustryQuery, so column 1 is industry in both.
static const QList<GridColumn> kIndustryColumns { { "id", "id", 0 }, { "配送员", "industry", 1500 },
    { "手机", "py_code", 1500 } };
// Ends without a where or order by, because tests append their own clause to it.
static const QString kIndustryQuery = "select id,industry,py_code from industry";

void TestListGrid::bindShowsCaptionsWidthsAndHiddenId()
{
    TestHome home;
    home.insert("industry", { { "industry", "小王" }, { "py_code", "13800000001" } });
    home.insert("industry", { { "industry", "小李" }, { "py_code", "13800000002" } });
    ListGrid grid;
    QVERIFY(BindListGrid(&grid, kIndustryQuery, {}, kIndustryColumns));
    QCOMPARE(grid.rowTotal(), 2);
    // The hidden id still counts as a model column, so the shown columns start at 1.
    QCOMPARE(grid.model()->columnCount(), 3);
    QCOMPARE(grid.caption(0), QString("id"));
    QCOMPARE(grid.caption(1), QString("配送员"));
    QCOMPARE(grid.caption(2), QString("手机"));
    QVERIFY(grid.isColumnHidden(0));
    QCOMPARE(grid.horizontalHeader()->sectionSize(0), 0);
    // The width is given in twips and compared through the same conversion the skin offers, so no
    // pixel count is fixed here.
    QCOMPARE(grid.columnWidth(1), FormSkin::px(1500));
    // The first row is current and its id is what handlers read.
    QCOMPARE(grid.currentIndex().row(), 0);
    // The table starts empty, so the first insert gets id 1.
    QCOMPARE(grid.currentId().toInt(), 1);
    QCOMPARE(grid.cell(1, 1).toString(), QString("小李"));
    QCOMPARE(grid.model()->data(grid.model()->index(1, 2)).toString(), QString("13800000002"));
}

// One grid is bound again and again. The good bind comes first so that the failing one has a row
// and a count that it could wrongly wipe out.
void TestListGrid::emptyAndFailingQueries()
{
    TestHome home;
    home.insert("industry", { { "industry", "小王" } });
    ListGrid grid;
    QVERIFY(BindListGrid(&grid, kIndustryQuery, {}, kIndustryColumns));
    // A query that cannot run leaves the grid as it was.
    QVERIFY(!BindListGrid(&grid, "select id, nosuchcolumn from industry", {}, kIndustryColumns));
    QCOMPARE(grid.rowTotal(), 1);
    QCOMPARE(grid.cell(0, 1).toString(), QString("小王"));
    // No rows: the captions and nothing else.
    QVERIFY(BindListGrid(&grid, kIndustryQuery + " where industry = ?", { "nobody" }, kIndustryColumns));
    QCOMPARE(grid.rowTotal(), 0);
    QCOMPARE(grid.caption(1), QString("配送员"));
    // With no rows there is no current one, and the id reads as a null value, not as 0.
    QVERIFY(grid.currentId().isNull());
    // Wildcard-like user text is a bound value, taken literally.
    QVERIFY(BindListGrid(&grid, kIndustryQuery + " where industry = ?", { "' or 1=1 --" }, kIndustryColumns));
    // Pasted between quotes, this text would make the condition true for the one row and the total
    // would be 1. A total of 0 shows it was compared as plain text.
    QCOMPARE(grid.rowTotal(), 0);
}

void TestListGrid::amountsShowEveryDigit()
{
    TestHome home;
    // The rows are read back by id, so the order here must match the expected texts below.
    for (const QVariant &total : { QVariant(799999999992.0), QVariant(1234567.5), QVariant(12.5), QVariant(24.0),
             QVariant(0.1), QVariant(-3.25) })
        home.insert("sales", { { "orderno", "A" }, { "totlemoney", total } });
    ListGrid grid;
    QVERIFY(BindListGrid(&grid, "select id, totlemoney from sales order by id", {},
        { { "id", "id", 0 }, { "总金额", "totlemoney", 1000 } }));
    // As the grid draws them: a view would cut a number to six digits (8E+11).
    auto *delegate = qobject_cast<QStyledItemDelegate *>(grid.itemDelegate());
    QVERIFY(delegate);
    QStringList shown;
    for (int row = 0; row < grid.rowTotal(); ++row)
        shown << delegate->displayText(grid.model()->data(grid.model()->index(row, 1)), QLocale());
    // Whole amounts lose their decimal point (24.0 gives "24"), and no digit grouping is added.
    QCOMPARE(shown, QStringList({ "799999999992", "1234567.5", "12.5", "24", "0.1", "-3.25" }));
}

void TestListGrid::largeListIsCountedAndReadByPage()
{
    TestHome home;
    // The recursive query counts i from 1 to 1000 in one statement, so row pN has N in both its
    // text and its phone column.
    home.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000) "
              "insert into industry(industry, py_code) select 'p' || i, i from n");
    ListGrid grid;
    // The query ends in a semicolon on purpose: counting and paging have to cope with it.
    QVERIFY(BindListGrid(&grid, kIndustryQuery + " order by id desc;", {}, kIndustryColumns));
    QCOMPARE(grid.rowTotal(), 1000);
    QCOMPARE(grid.cell(0, 1).toString(), QString("p1000"));
    // The first row beyond the first page. Ids run down from 1000, so with a page of 200 rows, row
    // 200 is p800.
    QCOMPARE(grid.cell(ListGridModel::kPageSize, 1).toString(), QString("p%1").arg(1000 - ListGridModel::kPageSize));
    QCOMPARE(grid.cell(999, 1).toString(), QString("p1"));
    // Row 1000 is one past the end; reading it gives a null value.
    QVERIFY(grid.cell(1000, 1).isNull());
}

void TestListGrid::deleteAnsweredNoChangesNothing()
{
    TestHome home;
    home.insert("industry", { { "industry", "小王" } });
    ListGrid grid;
    QVERIFY(BindListGrid(&grid, kIndustryQuery, {}, kIndustryColumns));
    int rebinds = 0;
    // Queued before the call, because DeleteGridRow asks and acts before it returns.
    home.prompts->answers.enqueue(PromptAnswer::No);
    QCOMPARE(DeleteGridRow(&grid, "industry", [&] { ++rebinds; }), GridDelete::Cancelled);
    QCOMPARE(home.count("industry"), 1);
    QCOMPARE(rebinds, 0);
    QCOMPARE(home.prompts->asked.size(), 1);
    const PromptRequest &r = home.prompts->asked.first();
    QCOMPARE(r.text, QString("真要删除当前记录吗？"));
    QCOMPARE(r.title, QString()); // the program's title
    QCOMPARE(r.buttons, PromptButtons::YesNo);
    QCOMPARE(r.icon, PromptIcon::None);
}

void TestListGrid::deleteAnsweredYesDeletesAndRebinds()
{
    TestHome home;
    home.insert("industry", { { "industry", "小王" } });
    home.insert("industry", { { "industry", "小李" } });
    ListGrid grid;
    auto rebind = [&] { BindListGrid(&grid, kIndustryQuery, {}, kIndustryColumns); };
    rebind();
    // Moves off the default first row, so the test proves that the current row is deleted and not
    // simply the first.
    grid.setCurrentIndex(grid.model()->index(1, 1));
    // Another PC adds a row meanwhile; the rebound grid shows it.
    home.insert("industry", { { "industry", "小张" } });
    QCOMPARE(DeleteGridRow(&grid, "industry", rebind), GridDelete::Deleted);
    QCOMPARE(home.count("industry"), 2);
    QCOMPARE(home.count("industry", "industry='小李'"), 0);
    // Three rows less one. A grid that only dropped its own row would show 1, so the total proves
    // a fresh read.
    QCOMPARE(grid.rowTotal(), 2);
    QCOMPARE(grid.cell(1, 1).toString(), QString("小张"));
    QCOMPARE(home.prompts->asked.size(), 1); // no message after a delete
}

void TestListGrid::deleteOfMissingRowOrEmptyGrid_data()
{
    QTest::addColumn<bool>("emptyGrid");
    QTest::newRow("row deleted elsewhere") << false;
    QTest::newRow("empty grid") << true;
}

// Two ways to have nothing to delete: the grid still holds the id of a row that has gone, or it
// has no current id at all. Both end as NotFound.
void TestListGrid::deleteOfMissingRowOrEmptyGrid()
{
    QFETCH(bool, emptyGrid);
    TestHome home;
    if (!emptyGrid)
        home.insert("industry", { { "industry", "小王" } });
    ListGrid grid;
    int rebinds = 0;
    QVERIFY(BindListGrid(&grid, kIndustryQuery, {}, kIndustryColumns));
    // Runs after the bind, so the grid goes on showing a row that the table no longer has.
    if (!emptyGrid)
        home.exec("delete from industry");
    QCOMPARE(DeleteGridRow(&grid, "industry", [&] { ++rebinds; }), GridDelete::NotFound);
    // The question comes first even on an empty grid; the missing row is reported only after the
    // answer.
    QCOMPARE(home.prompts->texts(), QStringList({ "真要删除当前记录吗？", "记录不存在，可能已经被删除" }));
    const PromptRequest &r = home.prompts->asked.last();
    QCOMPARE(r.buttons, PromptButtons::Ok);
    QCOMPARE(r.icon, PromptIcon::None);
    QCOMPARE(r.title, QString());
    QCOMPARE(rebinds, 0);
}

void TestListGrid::deleteOfARowThatCannotBeReadIsTold()
{
    // Set before TestHome opens its database. In WAL mode a reader is not held up by another
    // connection's write, so the lock would not block the read.
    Db::setJournal(Db::Journal::Rollback);
    // Declared before home, so it is destroyed after it: WAL returns for later tests once this
    // database is finished with, also when a check fails and leaves early.
    const auto journal = qScopeGuard([] { Db::setJournal(Db::Journal::Wal); });
    TestHome home;
    home.insert("industry", { { "industry", "小王" } });
    ListGrid grid;
    int rebinds = 0;
    QVERIFY(BindListGrid(&grid, kIndustryQuery, {}, kIndustryColumns));
    {
        // Another PC in the middle of its save: the row is there, it cannot be read now.
        OtherPcLock otherPc(home);
        // A locked row must give NotRead, not NotFound: telling the user it was already deleted
        // would be false.
        QCOMPARE(DeleteGridRow(&grid, "industry", [&] { ++rebinds; }), GridDelete::NotRead);
        const PromptRequest &r = home.prompts->asked.last();
        QCOMPARE(r.icon, PromptIcon::Critical);
        QVERIFY2(r.text.startsWith("当前记录没有读出，没有删除。\n数据库正被另一个程序或另一台电脑使用（已锁定）"),
            qPrintable(r.text));
        QVERIFY(!home.prompts->texts().contains("记录不存在，可能已经被删除"));
        QCOMPARE(rebinds, 0);
    }
    // The lock gone, the same delete goes through.
    QCOMPARE(DeleteGridRow(&grid, "industry", [&] { ++rebinds; }), GridDelete::Deleted);
    QCOMPARE(home.count("industry"), 0);
}

void TestListGrid::deleteRefusedOrFailing()
{
    TestHome home;
    const qint64 admin = home.value("select User_id from sys_user where user_name='system'").toLongLong();
    ListGrid grid;
    const QList<GridColumn> cols { { "id", "User_id", 0 }, { "用户名称", "User_name", 1500 } };
    auto rebind = [&] { BindListGrid(&grid, "select User_id,User_name from sys_user", {}, cols); };
    rebind();
    QCOMPARE(grid.currentId().toLongLong(), admin);
    GridDeleteOptions options;
    options.idColumn = "User_id";
    // The grid's query does not select permission, so the record passed here has to come from the
    // table's row and not from the grid.
    options.refuse = [](const QSqlRecord &row) { return row.value("permission").toString() == "1"; };
    QCOMPARE(DeleteGridRow(&grid, "sys_user", rebind, options), GridDelete::Refused);
    QCOMPARE(home.count("sys_user"), 1);

    // A delete that the database refuses ends with the grid rebound and the row still there.
    home.insert("industry", { { "industry", "小王" } });
    // The trigger aborts each delete on industry, which makes the statement fail inside the
    // database after the row was found and the question answered.
    home.exec("create trigger keep_industry before delete on industry begin select raise(abort, 'locked'); end");
    QVERIFY(BindListGrid(&grid, kIndustryQuery, {}, kIndustryColumns));
    int rebinds = 0;
    QCOMPARE(DeleteGridRow(&grid, "industry",
                 [&] {
                     ++rebinds;
                     BindListGrid(&grid, kIndustryQuery, {}, kIndustryColumns);
                 }),
        GridDelete::Failed);
    // Unlike a missing row, a failed delete does call the callback, once.
    QCOMPARE(rebinds, 1);
    QCOMPARE(grid.rowTotal(), 1);
    QCOMPARE(home.count("industry"), 1);
}

namespace
{
// A list window's grid: its query, columns and the table its delete acts on.
struct ListWindow {
    QString window;
    QString query;
    // Column 0 is the hidden id; the test takes column 1 as the first shown one.
    QList<GridColumn> columns;
    QString table;
    // Differs by table: User_id for sys_user, id for the reference lists.
    QString idColumn;
};

// Called once to name the test rows and again in each run, so its order must stay the same between
// calls: only an index is passed on.
QList<ListWindow> listWindows()
{
    QList<ListWindow> out;
    for (const ReferenceList &l : ReferenceLists::all())
        out.append({ l.window, l.query, l.columns, l.table, QStringLiteral("id") });
    out.append({ QStringLiteral("frmUserManage"), OperatorAdmin::listSql(), OperatorAdmin::listColumns(),
        QStringLiteral("sys_user"), QStringLiteral("User_id") });
    return out;
}
}

void TestListGrid::everyListWindowBindsAndDeletes_data()
{
    QTest::addColumn<int>("index");
    const QList<ListWindow> lists = listWindows();
    for (int i = 0; i < lists.size(); ++i)
        QTest::newRow(qPrintable(lists.at(i).window)) << i;
}

void TestListGrid::everyListWindowBindsAndDeletes()
{
    QFETCH(int, index);
    TestHome home;
    const ListWindow list = listWindows().at(index);
    // Two rows carrying markers in the first shown column: listed in the order they were added.
    const QString first = list.columns.at(1).field;
    // The marker goes into a field taken from the list's own columns, so a new reference list is
    // covered without a change here.
    home.insert(list.table, { { first, "MARK" } });
    home.insert(list.table, { { first, "MARK2" } });
    ListGrid grid;
    QVERIFY(BindListGrid(&grid, list.query, {}, list.columns));
    QCOMPARE(grid.model()->columnCount(), list.columns.size());
    for (int i = 0; i < list.columns.size(); ++i) {
        QCOMPARE(grid.caption(i), list.columns.at(i).caption);
        if (i > 0)
            QCOMPARE(grid.columnWidth(i), FormSkin::px(list.columns.at(i).widthTwips));
    }
    QVERIFY(grid.isColumnHidden(0));
    // A table may hold rows from the start, so the markers are found from the end. With the one
    // existing user in sys_user the total is 3, MARK is in row 1 and MARK2 in row 2.
    const int row = grid.rowTotal() - 2;
    QCOMPARE(grid.cell(row, 1).toString(), QString("MARK"));
    QCOMPARE(grid.cell(row + 1, 1).toString(), QString("MARK2"));
    grid.setCurrentIndex(grid.model()->index(row, 1));
    GridDeleteOptions options;
    options.idColumn = list.idColumn;
    const GridDelete done = DeleteGridRow(
        &grid, list.table, [&] { BindListGrid(&grid, list.query, {}, list.columns); }, options);
    QCOMPARE(done, GridDelete::Deleted);
    // An exact match, so the remaining MARK2 is not counted.
    QCOMPARE(home.count(list.table, first + " = 'MARK'"), 0);
    QCOMPARE(grid.rowTotal(), row + 1); // rebound
}

QTEST_MAIN(TestListGrid)
#include "tst_listgrid.moc"
