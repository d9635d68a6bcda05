#pragma once
// "销售明细表": the delivered dishes line by line for a date range, one dish, one
// delivery person and a fragment of the address, with a totals row, and the same lines
// exported to a new workbook.

#include "reports/DeliveryDetailReading.h"
#include "ui/core/FormSkin.h"

#include <memory>

class DeliveryDetailModel;
class ReportDateBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;
class JobProgressBox;
class JobRunner;

class repSalMx : public SkinnedWindow
{
    Q_OBJECT
public:
    explicit repSalMx(QWidget *parent = nullptr);
    ~repSalMx() override;

    // Opens the window, or brings the open one to the front.
    static repSalMx *open();

    ReportDateBox *text1;
    ReportDateBox *text2;
    QComboBox *ywy;
    QComboBox *product;
    QLineEdit *company_name;
    QPushButton *command3; // 生成报表
    QTreeView *ListView1;
    QPushButton *Image1; // the spreadsheet picture: export
    QLabel *Label3;

    DeliveryDetailModel *rows() const { return m_rows; }
    // The list and the export read on a thread of their own; true while one runs.
    bool busy() const;
    // What the export's progress box says.
    static QString exportProgressText() { return QStringLiteral("正在导出销售明细……"); }

signals:
    void firstPageShown(); // the first page of the last click is on the screen
    void listed(); // the list shows the rows of the last click with their totals, or why not
    void exported(); // the export's workbook was handed to the desktop (or could not be)

private:
    void load();
    DeliveryDetailFilter filter() const;
    void listClicked();
    void firstPageRead(const QList<DeliveryDetailLine> &first);
    void readingMade(const DeliveryDetailReading::Made &made);
    void listFailed(const QString &message);
    void sizeColumns();
    void exportClicked();
    void setBusy(bool busy);

    DeliveryDetailModel *m_rows;
    JobRunner *m_worker;
    // While the export runs: how far it is, with its cancel.
};
