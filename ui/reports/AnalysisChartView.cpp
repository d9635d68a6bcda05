#include "AnalysisChartView.h"

#include "ui/core/FormSkin.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCoreApplication>
#include <QHash>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QScrollBar>
#include <QValueAxis>
#include <QWheelEvent>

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

// Width beside the plot: the value axis with its figures, and the chart's margins.
constexpr int kBesidePlot = 90;

}

AnalysisChartView::AnalysisChartView(QWidget *parent)
    : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
    chart()->setTitleFont(FormSkin::songTi(11));
    chart()->legend()->setFont(FormSkin::songTi(9));
    chart()->legend()->setVisible(false);
    chart()->setMargins(QMargins(4, 4, 4, 4));

    m_scroll = new QScrollBar(Qt::Horizontal, this);
    m_scroll->setObjectName(QStringLiteral("MSChart1Rows"));
    m_scroll->hide();
    connect(m_scroll, &QScrollBar::valueChanged, this, &AnalysisChartView::showRows);

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("MSChart1Note"));
    m_note->setFont(FormSkin::songTi(12));
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setWordWrap(true);
    m_note->setTextFormat(Qt::PlainText);
    m_note->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_note->hide();
}

bool AnalysisChartView::legendVisible() const
{
    return chart()->legend()->isVisible();
}

int AnalysisChartView::shownRowCount() const
{
    return m_axis ? m_shown : 0;
}

QString AnalysisChartView::note() const
{
    return m_note->isHidden() ? QString() : m_note->text();
}

void AnalysisChartView::setChartType(int code)
{
    if (code < 0 || code > 4 || code == m_type)
        return;
    m_type = code;
    rebuild();
}

void AnalysisChartView::setContent(
    const QString &title, const QString &columnLabel, const QList<AnalysisChartRow> &rows, const QString &note)
{
    m_title = title;
    m_columnLabel = columnLabel;
    m_rows = rows;
    m_first = 0;
    m_note->setText(note);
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
    m_axis = nullptr;
    m_bars = nullptr;
    m_line = nullptr;
    c->setTitle(m_title);
    m_note->setVisible(m_rows.isEmpty() && !m_note->text().isEmpty());
    if (m_rows.isEmpty()) {
        m_scroll->hide();
        c->setMargins(QMargins(4, 4, 4, 4));
        return;
    }

    m_categories = distinctCategories(m_rows);
    m_axis = new QBarCategoryAxis; // filled with the rows on show by showRows
    m_axis->setLabelsFont(FormSkin::songTi(9));
    auto *values = new QValueAxis;
    values->setLabelsFont(FormSkin::songTi(9));
    values->setLabelFormat(QStringLiteral("%g"));
    // The value axis spans every row, also those scrolled out of sight, so bars compare.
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
    c->addAxis(m_axis, Qt::AlignBottom);
    c->addAxis(values, Qt::AlignLeft);

    // The series holds only the stretch on show (showRows fills it): a result of many
    // thousand rows would otherwise make a bar or a point of each, and the category axis
    // compares each new name with all before it.
    QAbstractSeries *series = nullptr;
    m_bars = nullptr;
    m_line = nullptr;
    if (m_type <= 1) {
        m_bars = new QBarSet(m_columnLabel);
        auto *bars = new QBarSeries;
        bars->append(m_bars);
        series = bars;
    } else {
        m_line = new QLineSeries;
        m_line->setName(m_columnLabel);
        if (m_type == 4) {
            auto *area = new QAreaSeries(m_line);
            m_line->setParent(area);
            area->setName(m_columnLabel);
            series = area;
        } else {
            m_line->setPointsVisible(true);
            series = m_line;
        }
    }
    c->addSeries(series);
    series->attachAxis(m_axis);
    series->attachAxis(values);
    fitWindow();
}

void AnalysisChartView::fitWindow()
{
    if (!m_axis)
        return;
    const int rows = int(m_rows.size());
    const int fit = qMax(1, (width() - kBesidePlot) / kRowWidth);
    m_shown = qMin(rows, fit);
    // Labels stand upright once they no longer fit side by side: slanted, a row is too
    // narrow for them and the chart cuts them to "...".
    m_axis->setLabelsAngle(m_shown > 6 ? -90 : 0);
    // The scroll bar lies along the bottom of the view, in room the chart leaves free.
    const bool scrolling = rows > m_shown;
    const int barHeight = m_scroll->sizeHint().height();
    chart()->setMargins(QMargins(4, 4, 4, 4 + (scrolling ? barHeight : 0)));
    m_scroll->setGeometry(0, height() - barHeight, width(), barHeight);
    m_scroll->setVisible(scrolling);
    m_scroll->raise();
    {
        const QSignalBlocker quiet(m_scroll);
        m_scroll->setRange(0, rows - m_shown);
        m_scroll->setPageStep(m_shown);
        m_scroll->setSingleStep(1);
        m_scroll->setValue(qBound(0, m_first, rows - m_shown));
    }
    showRows(m_scroll->value());
}

void AnalysisChartView::showRows(int first)
{
    if (!m_axis || m_categories.isEmpty())
        return;
    m_first = qBound(0, first, int(m_categories.size()) - m_shown);
    m_axis->clear();
    m_axis->append(m_categories.mid(m_first, m_shown));
    if (m_bars) {
        QList<qreal> values;
        values.reserve(m_shown);
        for (int i = m_first; i < m_first + m_shown; ++i)
            values.append(m_rows.at(i).value);
        m_bars->remove(0, m_bars->count());
        m_bars->append(values);
    } else if (m_line) {
        // One point beyond each edge too, so the line runs on out of sight as it does.
        QList<QPointF> points;
        const int from = qMax(0, m_first - 1);
        const int to = qMin(int(m_rows.size()) - 1, m_first + m_shown);
        for (int i = from; i <= to; ++i)
            points.append(QPointF(double(i - m_first), m_rows.at(i).value));
        m_line->replace(points);
    }
    m_axis->setRange(m_categories.at(m_first), m_categories.at(m_first + m_shown - 1));
}

void AnalysisChartView::resizeEvent(QResizeEvent *event)
{
    QChartView::resizeEvent(event);
    m_note->setGeometry(rect().adjusted(20, 20, -20, -20));
    fitWindow();
}

void AnalysisChartView::wheelEvent(QWheelEvent *event)
{
    // The wheel moves along a long chart.
    if (m_scroll->isVisible()) {
        QCoreApplication::sendEvent(m_scroll, event);
        return;
    }
    QChartView::wheelEvent(event);
}
