/*
 * Lists the reminders due for the current operator and leads from a row to its editing window. The
 * constructor builds the controls and then fills the grid, one row for each reminder. A
 * double-click runs openCurrent(), which hands the row's id over in app().CurrentRecordId before
 * ActionDetal is opened. Both buttons close the window, but only Command2 emits checksStopped()
 * first.
 */
#include "sysalert.h"

#include "core/AppState.h"
#include "core/Database.h"
#include "core/Seams.h"
#include "followups/Reminders.h"
#include "ui/core/WindowOpeners.h"

#include <QHeaderView>

sysalert::sysalert(QWidget *parent)
    : SkinnedWindow(parent)
{
    setObjectName(QStringLiteral("sysalert"));
    setWindowTitle(QStringLiteral("系统提醒"));
    setFixedDialog(5715, 3990);
    setWindowFlag(Qt::Tool);
    using FormSkin::px;

    Label1 = new QLabel(QStringLiteral("系统提醒您"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(px(240), px(360), px(1455), px(375));
    QFont bold(QStringLiteral("MS Sans Serif"), 12, QFont::Bold);
    Label1->setFont(bold);
    Label1->setStyleSheet(
        FormSkin::textColourRule(FormSkin::alertColour()) + QStringLiteral(" background: transparent;"));

    Command2 = new QPushButton(QStringLiteral("我知道了,不再提醒"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(px(1800), px(360), px(1695), px(375));
    Command1 = new QPushButton(QStringLiteral("关  闭"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(px(3720), px(360), px(1095), px(375));

    Label3 = new QLabel(QStringLiteral("活动提醒"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(px(240), px(960), px(1095), px(255));
    Label3->setAttribute(Qt::WA_TranslucentBackground);

    DataGrid2 = new QTableWidget(0, 2, this);
    DataGrid2->setObjectName(QStringLiteral("DataGrid2"));
    DataGrid2->setGeometry(px(240), px(1320), px(5175), px(2295));
    DataGrid2->setToolTip(QStringLiteral("双击直接修改"));
    DataGrid2->setHorizontalHeaderLabels({ QStringLiteral("id"), QStringLiteral("活动主题") });
    // Hidden, but its items are still there: openCurrent() reads the id from this column, so it
    // must stay column 0.
    DataGrid2->setColumnHidden(0, true);
    DataGrid2->setColumnWidth(1, px(2500));
    DataGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid2->verticalHeader()->hide();

    // Read again at load, so reminders that fell due since the tick are listed too.
    QList<DueReminder> rows;
    if (const Result<QList<DueReminder>> due = Reminders::due(Db::main(), app().CurrentUserName, appClock().now()))
        rows = *due;
    else
        qWarning("reminders not read: %s", qPrintable(due.error())); // the list stays empty
    // The rows must exist before the loop, as setItem() places nothing beyond the row count.
    DataGrid2->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        DataGrid2->setItem(r, 0, new QTableWidgetItem(QString::number(rows[r].id)));
        DataGrid2->setItem(r, 1, new QTableWidgetItem(rows[r].title));
    }

    // The signal goes out before close(), so a directly connected slot runs while the window is
    // still open.
    connect(Command2, &QPushButton::clicked, this, [this] {
        emit checksStopped();
        close();
    });
    connect(Command1, &QPushButton::clicked, this, &QWidget::close);
    // The signal's row and column are not used: the press that begins the double-click has already
    // made that row the current one.
    connect(DataGrid2, &QTableWidget::cellDoubleClicked, this, [this] { openCurrent(); });
}

void sysalert::openCurrent()
{
    // Cleared first, so an id left behind by another window is not opened when no row is current;
    // the 0 then stays.
    app().CurrentRecordId = 0;
    const int row = DataGrid2->currentRow();
    // currentRow() is -1 when nothing is current, as in an empty list.
    if (row >= 0 && DataGrid2->item(row, 0))
        app().CurrentRecordId = DataGrid2->item(row, 0)->text().toInt();
    if (app().CurrentRecordId != 0)
        WindowOpeners::open(QStringLiteral("ActionDetal"));
}
