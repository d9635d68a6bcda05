#pragma once
// The chart of the sales analyses: one data column, one row per group, drawn as bars,
// lines or an area by the type codes the analysis windows use (0 and 1 bars, 2 and 3
// lines, 4 an area). A long result (a whole menu) is shown a stretch at a time, each row
// wide enough for its bar and its label, with a scroll bar under the chart; every row
// and figure stays in the chart. A chart without rows says why.

#include "reports/AnalysisResult.h"

#include <QChartView>

class QBarCategoryAxis;
class QBarSet;
class QLineSeries;
class QLabel;
class QScrollBar;

class AnalysisChartView : public QChartView
{
    Q_OBJECT
public:
    explicit AnalysisChartView(QWidget *parent = nullptr);

    // Room each row takes at least, so its bar is seen and its label can be read.
    static constexpr int kRowWidth = 26;

    void setChartType(int code);
    int chartType() const { return m_type; }

    // Replaces the rows, the title and the column label; the legend is on from now on.
    // `note` is shown over the chart when there are no rows.
    void setContent(const QString &title, const QString &columnLabel, const QList<AnalysisChartRow> &rows,
        const QString &note = QString());

    QString title() const { return m_title; }
    QString columnLabel() const { return m_columnLabel; }
    int rowCount() const { return int(m_rows.size()); }
    const QList<AnalysisChartRow> &rows() const { return m_rows; }
    bool legendVisible() const;

    // The stretch of rows on show: the first and how many.
    int firstShownRow() const { return m_first; }
    int shownRowCount() const;
    QScrollBar *rowScrollBar() const { return m_scroll; }
    QString note() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void rebuild();
    void fitWindow();
    void showRows(int first);

    int m_type = 1;
    QString m_title;
    QString m_columnLabel;
    QList<AnalysisChartRow> m_rows;
    QStringList m_categories;
    QBarCategoryAxis *m_axis = nullptr;
    QBarSet *m_bars = nullptr; // the bars on show, or
    QLineSeries *m_line = nullptr; // the line on show (also under an area)
    QScrollBar *m_scroll;
    QLabel *m_note;
    int m_first = 0;
    int m_shown = 0;
};
