#pragma once
// The sales trend window: the sales of a date range by year, month or order moment, over
// all orders or over one dish, as a text table and a chart.

#include "AnalysisChartFrame.h"

class QComboBox;

class AnalySalesQs : public AnalysisChartFrame
{
    Q_OBJECT
public:
    explicit AnalySalesQs(QWidget *parent = nullptr);

    QGroupBox *Frame1; // 分析方式
    QRadioButton *Option1[3]; // 按年分析, 按月分析, 按天分析
    QGroupBox *Frame2; // 产品选择
    QRadioButton *Option2[2]; // 所有产品, 选定的产品
    QComboBox *Combo1; // the dish, shown only for 选定的产品
    QPushButton *command5; // 关闭 (分析数据)

protected:
    void analyse() override;

private:
    void scopeClicked();
};

// Opens the window (or brings it to the front) for an operator with the report right;
// without it shows the refusal and opens nothing.
AnalySalesQs *openAnalySalesQs();
