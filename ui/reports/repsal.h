#pragma once
// "销售统计表": the orders of a date range totalled by year, month, day, delivery
// person, dish or customer, with the grand totals under the list and an export of the
// chosen statistic. Its controls keep their proportions when it is resized.

#include "reports/SalesStatistics.h"
#include "ui/core/FormSkin.h"

#include <array>
#include <optional>

class ReportDateBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class JobRunner;

class repsal : public SkinnedWindow
{
    Q_OBJECT
public:
    explicit repsal(QWidget *parent = nullptr);

    // Opens the window, or brings the open one to the front.
    static repsal *open();

    // Records the form's inner size and every control's design rectangle in its "Tag"
    // property ("left top width height ", twips).
    void ResizeInit(QWidget &form);
    // Places every control in proportion to the form's inner size now.
    void ResizeForm(QWidget &form);

    QLabel *Label1;
    ReportDateBox *text1;
    QLabel *Label2;
    ReportDateBox *text2;
    QPushButton *command1; // 生成报表
    std::array<QRadioButton *, 6> Option1;
    QTreeWidget *ListView3;
    QLabel *Label3;
    QLabel *Label4;
    QPushButton *Image1; // the spreadsheet picture: export
    QLabel *Label5;

    // The statistic and the export read on threads of their own; true while one runs.
    bool busy() const;

    // Heads the reason when the orders could not be read.
    static QString readFailedMessage() { return QStringLiteral("读取销售记录失败，统计没有完成。"); }

    static constexpr int kDesignWidthTwips = 9000;
    static constexpr int kDesignHeightTwips = 7200;

signals:
    void listed(); // the list and totals show the last run (empty when it could not read)
    void exported(); // the export's workbook was handed to the desktop (or could not be)

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void load();
    void RunStatistics();
    void sortToggle(int column);
    void exportClicked();
    void setHeaders(const QStringList &captions, const QList<int> &widthsTwips);
    std::optional<SalesStatistic> chosen() const;
    void showResult(const SalesStatisticResult &result);

    qint32 m_innerWidth = 0; // twips, at ResizeInit
    qint32 m_innerHeight = 0;
    bool m_sorted = false;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    JobRunner *m_statistics;
    JobRunner *m_export;
    bool m_runAgain = false; // a run was asked for while one was reading
};
