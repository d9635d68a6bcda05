#pragma once
// The sales composition window: the sales of a date range by dish or by customer, as a
// text table and a chart.

#include "AnalysisChartFrame.h"

class AnalySalesGc : public AnalysisChartFrame
{
    Q_OBJECT
public:
    explicit AnalySalesGc(QWidget *parent = nullptr);

    QGroupBox *Frame1; // 分析对象
    QRadioButton *Option1[2]; // 按产品, 按客户

protected:
    void analyse() override;
};

// Opens the window (or brings it to the front) for an operator with the report right;
// without it shows the refusal and opens nothing.
AnalySalesGc *openAnalySalesGc();
