#pragma once
// The chart of the sales analyses: one data column, one row per group, drawn as bars,
// lines or an area by the type codes the analysis windows use (0 and 1 bars, 2 and 3
// lines, 4 an area).

#include "reports/AnalysisResult.h"

#include <QChartView>

class AnalysisChartView : public QChartView
{
    Q_OBJECT
public:
    explicit AnalysisChartView(QWidget *parent = nullptr);

    void setChartType(int code);
    int chartType() const { return m_type; }

    // Replaces the rows, the title and the column label; the legend is on from now on.
    void setContent(const QString &title, const QString &columnLabel, const QList<AnalysisChartRow> &rows);

    QString title() const { return m_title; }
    QString columnLabel() const { return m_columnLabel; }
    int rowCount() const { return int(m_rows.size()); }
    const QList<AnalysisChartRow> &rows() const { return m_rows; }
    bool legendVisible() const;

private:
    void rebuild();

    int m_type = 1;
    QString m_title;
    QString m_columnLabel;
    QList<AnalysisChartRow> m_rows;
};
