#pragma once
// The main window: one grid for the current record list, the menus and toolbar that open
// every other window, today's calls and the call labels. Created once, by the login;
// closing it ends the program.

#include "core/ChangeNotices.h"
#include "core/ListQuery.h"
#include "customers/CustomerList.h"
#include "mainwindow/MainLayout.h"
#include "ui/core/CallListView.h"
#include "ui/core/DateBox.h"

#include <QHash>
#include <QMainWindow>
#include <QPixmap>
#include <QVariantList>

class ClickLabel;
class JobRunner;
class ListGrid;
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class ReminderChecks;
class SettingsRowRetry;

class frmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    // The list binders. Each shows a whole query with its kind's columns, writes the count
    // into Label2 and sets SelectFun to its kind once the rows are in the grid.
    void DataGridFresh(const QString &sqlstr, const QVariantList &values = {});
    void ActionList(const QString &sqlstr, const QVariantList &values = {});
    void ChanceList(const QString &sqlstr, const QVariantList &values = {});
    void SalesList(const QString &sqlstr, const QVariantList &values = {});
    void ServiceList(const QString &sqlstr, const QVariantList &values = {});
    // Every customer of the operator's record scope, newest first.
    void CompanyList();

    // The list commands: each sets the list kind, shows its list and loads its search fields.
    // The toolbar's "客户列表": the customer list of the start-up, also the export's query.
    void customerListCommand();
    void menuCustomerListCommand(); // the menu's "客户列表": the dine-in customer too
    void interactionListCommand();
    void serviceListCommand();
    void allOrdersCommand();
    void undeliveredOrdersCommand();
    void deliveredOrdersCommand();
    // The picture beside the since-date: the orders since that date; the search fields stay.
    void ordersSinceCommand();

    // The toolbar's "新增操作": the add window of the listed kind, nothing passed.
    void NewCurrentRecord();
    // The toolbar's "删除操作": after "真要删除当前记录吗？", the grid's current record with
    // what hangs on it, then the kind's list again.
    void DeleteCurrentRecord();
    // The customer list into Export2excel.xlsx, opened for the user (administrators only).
    // It runs beside the window; the file opens when it is written.
    void Exporttoexcel();
    bool exporting() const;
    // The commands behind the export, the envelope labels and the customer list print:
    // customers only.
    void exportCommand();
    void mailLabelsCommand();
    void listPrintCommand();

    // Fills the navigation tree from scratch: the fixed nodes, the customer categories, the
    // sales analyses for the report right; every group open.
    void BuildNavigationTree();
    // A click on a tree node: a leaf runs its action, a group does nothing.
    void NodeClick(QTreeWidgetItem *node);
    // The node of a key; nullptr when the tree has none.
    QTreeWidgetItem *treeNode(const QString &key) const;

    // The quick search: Command2, or Enter in Text1.
    void search();
    // Clears ComboSearch and adds the search fields of a list kind, none chosen.
    void loadFieldList(const QString &kind);

    QString selectFun() const;
    void setSelectFun(const QString &kind);

    // Grid events.
    void gridDoubleClick();
    void gridHeaderClick(int column);

    // Lays the controls out for the split X (twips), which it brings within its limits.
    void SizeControls(double &X);

    // Exit commands: " 退  出" closes the window (its close steps run); "退出系统" ends at once.
    void exitCommand();
    void quitCommand();

    // Menus and their items.
    QMenu *mnuFile, *mnuSysSet, *mnuAddNew, *mnuView, *mnuCallMan, *salesanaly, *mnusms, *mnuHelponline;
    QAction *mnuinpordata, *mnuExporttoexcel, *prtList, *mnuMailPrint, *mnudata, *mnupwd, *mnuExit;
    QAction *mnucjflsz, *mnuFileRename, *mnuindustry, *mnuGx, *mnuFileOpen, *mnuAdd, *mnuFileSendTo, *mnuFileFind,
        *mnuActionType, *mnuFileDelete, *frmjifen, *mnuTX, *mnuWorkmodel, *frmprintset, *frmuser, *mnuother;
    QAction *mnuAddCust, *mnuCustList, *frmjifenth, *mnuAddAction, *mnuActionList, *mnuAddService, *mnuServiceList;
    QAction *mnuAddSales, *mnuTangchi, *mnuSalesList, *mnuContectList, *dafsfsadf;
    QAction *mnuCallList;
    QAction *mnuscmx, *analyqs, *salesGc;
    QAction *mnusendsms, *mnusmsCZ, *mnueditpas, *mnusmsset;
    QAction *mnuHelpContents, *mnuHelp, *mnuHelpAbout;
    QAction *nududsfsadfasdf;

    // Toolbar pictures with their caption labels.
    ClickLabel *Image5, *Label8, *Image16, *Label9, *Image14, *Label10, *Image17, *Label11, *Image15, *Label12, *Image7,
        *Label13, *Image13, *Label3;

    // Call labels: number, time and customer of the last call.
    QLabel *RecTel, *Label15, *Label14;
    // Calls not yet in the call log (another PC holds the file, the disk is full), shown
    // in the status bar while there are any.
    QLabel *CallLogWaiting = nullptr;
    // The settings row not read at start-up (or after the reminder settings were saved):
    // what waits for it, shown in the status bar until it is read.
    QLabel *SettingsWaiting = nullptr;

    // Search row.
    QLabel *Image11, *Label6, *Label1, *Image12, *Label7;
    DateBox *Stardate;
    ClickLabel *Image18;
    QComboBox *ComboSearch, *Combo2;
    QLineEdit *Text1;
    QPushButton *Command2;

    // Work area.
    QTreeWidget *tvTreeView;
    QList<QPixmap> ImageList1; // the tree's pictures, ImageList1[i - 1] for picture i
    QLabel *imgSplitter;
    QFrame *picSplitter; // the drag bar, shown while the handle is dragged
    ListGrid *DataGrid1;
    QFrame *fraBottom;
    CallListView *ListView3;

    // Status bar.
    QLabel *Image8, *Label2, *Image9, *Label4, *Image6, *Label16;

    // Not visible.
    QLineEdit *SelectFun;
    QTimer *Timer1;
    QLabel *Image1, *Image2, *Image4, *Image3;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void buildControls();
    void connectCommands();
    void load();
    void readSettingsRow();
    // The status strip shows while one of its labels has something to say.
    void showStatusStrip();
    void applyRights();
    void showCustomers(CustomerListForm form);
    void showPendingOrders();
    void showCall(const LoggedCall &call);
    // The customer label of a call: its customer, "未知" for none, or why it is not read yet.
    void showCallCustomer(const LoggedCall &call);
    void redraw();
    MainLayout::Frame layoutFrame() const;
    bool splitterEvent(QEvent *event);
    bool bindList(const QString &kind, const QString &sqlstr, const QVariantList &values, bool clearFirst);
    // The list's rows could not be read: the count label says so, and the reason is told
    // once until a list is read again.
    void tellListUnreadable(const QString &message);
    // Sets the kind and binds the list with the kind's binder; without a record scope the
    // grid and its kind stay. True when the rows are shown.
    bool showList(const QString &kind, const ListQuery &q);
    // The kind's binder met a query the database refuses.
    void refuseList(const QString &kind);
    // Rows of this kind changed elsewhere: the list shown, when it is of this kind, is read
    // again by its own query.
    void readShownAgain(const QString &kind);
    void openNamed(const QString &name);
    void openAddWindow(const QString &name);
    void openAnalysis(const QString &name);
    void todayCallClicked(CallRow *item);
    void categoryList(const QString &category);
    void openReport(const QString &name);
    void redemptionList();

    QWidget *m_canvas = nullptr;
    ReminderChecks *m_reminders = nullptr;
    SettingsRowRetry *m_settings = nullptr;
    bool m_senderDecided = false; // the SMS sender started, or not, from a row that was read
    QHash<QString, QTreeWidgetItem *> m_treeNodes;
    int m_split = MainLayout::kDesignSplit; // the handle's left, twips
    int m_barTop = MainLayout::kDesignBarTop; // the drag bar's top, twips
    int m_barLeft = 0; // the drag bar's left during a drag, twips
    bool m_dragging = false;
    QString m_shownKind; // the kind of the rows the grid holds ("" when it holds none)
    bool m_listFailureTold = false; // since the last list read whole
    QString m_shownSql; // and the query that gave them
    QVariantList m_shownValues;
    bool m_deleting = false; // the delete command shows its kind's list itself
    bool m_endingAtOnce = false;
    // The call the labels show (its moment and cleaned number), for its customer read late.
    QDateTime m_shownCallMoment;
    QString m_shownCallNumber;
    JobRunner *m_export; // the customer export's runner
};
