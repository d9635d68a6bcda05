#include "AnalysisChartView.h"

#include "ui/core/FormSkin.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QHash>
#include <QLegend>
#include <QLineSeries>
#include <QValueAxis>

namespace
{

// The category axis drops repeated and null names; two customers of one name, or an
// empty name, must still label their own row, so repeats get invisible marks.
QStringList distinctCategories(const QList<AnalysisChartRow> &rows)
{
    QStringList out;
    QHash<QString, int> seen;
    for (const AnalysisChartRow &row : rows) {
        const QString &label = row.label;
        const int n = seen.value(label, 0);
        seen.insert(label, n + 1);
        out << (label.isEmpty() || n > 0 ? label + QString(n + 1, QChar(0x200B)) : label);
    }
    return out;
}

}

AnalysisChartView::AnalysisChartView(QWidget *parent)
    : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
    chart()->setTitleFont(FormSkin::songTi(11));
    chart()->legend()->setFont(FormSkin::songTi(9));
    chart()->legend()->setVisible(false);
    chart()->setMargins(QMargins(4, 4, 4, 4));
}

bool AnalysisChartView::legendVisible() const
{
    return chart()->legend()->isVisible();
}

void AnalysisChartView::setChartType(int code)
{
    if (code < 0 || code > 4 || code == m_type)
        return;
    m_type = code;
    rebuild();
}

void AnalysisChartView::setContent(
    const QString &title, const QString &columnLabel, const QList<AnalysisChartRow> &rows)
{
    m_title = title;
    m_columnLabel = columnLabel;
    m_rows = rows;
    chart()->legend()->setVisible(true);
    rebuild();
}

void AnalysisChartView::rebuild()
{
    QChart *c = chart();
    c->removeAllSeries();
    for (QAbstractAxis *axis : c->axes()) {
        c->removeAxis(axis);
        delete axis;
    }
    c->setTitle(m_title);
    if (m_rows.isEmpty())
        return;

    auto *categories = new QBarCategoryAxis;
    categories->append(distinctCategories(m_rows));
    categories->setLabelsFont(FormSkin::songTi(9));
    if (m_rows.size() > 6)
        categories->setLabelsAngle(-45);
    auto *values = new QValueAxis;
    values->setLabelsFont(FormSkin::songTi(9));
    values->setLabelFormat(QStringLiteral("%g"));
    double low = 0;
    double high = 0;
    for (const AnalysisChartRow &row : m_rows) {
        low = qMin(low, row.value);
        high = qMax(high, row.value);
    }
    if (low == high)
        high = low + 1;
    values->setRange(low, high);
    values->applyNiceNumbers();
    c->addAxis(categories, Qt::AlignBottom);
    c->addAxis(values, Qt::AlignLeft);

    QAbstractSeries *series = nullptr;
    if (m_type <= 1) {
        auto *set = new QBarSet(m_columnLabel);
        for (const AnalysisChartRow &row : m_rows)
            set->append(row.value);
        auto *bars = new QBarSeries;
        bars->append(set);
        series = bars;
    } else {
        auto *line = new QLineSeries;
        line->setName(m_columnLabel);
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            line->append(double(i), m_rows.at(i).value);
        if (m_type == 4) {
            auto *area = new QAreaSeries(line);
            line->setParent(area);
            area->setName(m_columnLabel);
            series = area;
        } else {
            line->setPointsVisible(true);
            series = line;
        }
    }
    c->addSeries(series);
    series->attachAxis(categories);
    series->attachAxis(values);
}
