#pragma once
// One customer, opened by row id: the form fields open for editing, the record tabs
// below, 修改 to store the edits and 立即配送 to start an order for the customer.

#include "CustomerForm.h"
#include "CustomerFormWindow.h"

#include <QTabWidget>

class QTableView;

class frmCustDetail : public CustomerFormWindow
{
    Q_OBJECT
public:
    // Loads the customer whose id is CurrentRecordId.
    explicit frmCustDetail(QWidget *parent = nullptr);

    // Brings the open detail window forward, or loads one for CurrentRecordId and shows
    // it; nullptr when no customer has that id.
    static frmCustDetail *openCurrent();
    // A window's title text.
    static QString getCaption(const QWidget *window);

    bool isLoaded() const { return m_id != 0; }
    qint64 customerId() const { return m_id; }

    QLineEdit *KH_ID; // the customer's key, hidden
    QPushButton *command1; // 修改
    QPushButton *image1; // 立即配送
    QTabWidget *SSTab1;
    QTableView *DataGrid1; // 相关交往
    QTableView *DataGrid3; // 积分兑换
    QTableView *DataGrid4; // 订餐记录
    QTableView *DataGrid5; // 订餐明细
    QTableView *DataGrid6; // 相关反馈
    QTableView *DataGrid7; // 来电记录

    // 修改: true when the edits were stored (the window is then closed).
    bool save();
    // 立即配送: hands the customer to a new delivery order.
    void deliverNow();

private:
    void load();
    void fillInteractions();

    qint64 m_id = 0;
    CustomerForm m_shown; // the fields as loaded, to store only what the operator changes
};
