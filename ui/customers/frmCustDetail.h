#pragma once
// One customer, opened by row id: the form fields open for editing, the record tabs
// below, 修改 to store the edits and 立即配送 to start an order for the customer.

#include "CustomerFormWindow.h"
#include "customers/CustomerForm.h"

#include "ui/core/ListGrid.h"

#include <QSet>
#include <QTabWidget>

class frmCustDetail : public CustomerFormWindow
{
    Q_OBJECT
public:
    // Loads the customer whose id is CurrentRecordId.
    explicit frmCustDetail(QWidget *parent = nullptr);

    // Brings the open detail window forward, or loads one for CurrentRecordId and shows
    // it; nullptr when no customer has that id or it cannot be read (which is told).
    static frmCustDetail *openCurrent();
    // A window's title text.
    static QString getCaption(const QWidget *window);

    bool isLoaded() const { return m_id != 0; }
    // The customer shown: its key and its name as the box holds it now.
    QString customerKey() const { return KH_ID->text(); }
    QString customerName() const { return companyname->text(); }
    qint64 customerId() const { return m_id; }

    QLineEdit *KH_ID; // the customer's key, hidden
    QPushButton *command1; // 修改
    QPushButton *image1; // 立即配送
    QTabWidget *SSTab1;
    ListGrid *DataGrid1; // 相关交往
    ListGrid *DataGrid3; // 积分兑换
    ListGrid *DataGrid4; // 订餐记录
    ListGrid *DataGrid5; // 订餐明细
    ListGrid *DataGrid6; // 相关反馈
    ListGrid *DataGrid7; // 来电记录

    // 修改: true when the edits were stored (the window is then closed).
    bool save();
    // 立即配送: hands the customer to a new delivery order.
    void deliverNow();

    // Reads the list of one tab afresh (what choosing the tab does).
    void fillTab(int index);
    ListGrid *grid(int index) const;
    // A double-click in the list of one tab, on its current row.
    void gridDoubleClicked(int index);
    // A double-click on a list: `id` is column 0 of the current row, null or "" for none.
    // Sets CurrentRecordId (and clears SelectedCallerNumber for a call) and opens the
    // record's window, or on an empty list the window that adds such a record. Gives the
    // name of the window asked for, "" when the list has nothing to open.
    static QString openRow(int tab, const QVariant &id);

signals:
    // The right button over the window, its finance frame or a record list: the main
    // window's customer menu is wanted at this screen position.
    void customerMenuWanted(const QPoint &globalPos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load();
    void fillInteractions();
    // Records of a tab's kind changed elsewhere: the tab's list is read again if it was read.
    void readTabAgain(int index);
    // The customer's balance and points changed elsewhere: the four figures are read again.
    void readFiguresAgain();

    qint64 m_id = 0;
    QString m_readFailure; // why the customer could not be read
    QSet<int> m_readTabs; // the tabs chosen so far, whose lists fillTab read
    CustomerForm m_shown; // the fields as loaded, to store only what the operator changes
};
