/*
 * Lets the operator choose between products and customers and starts the matching sales analysis.
 * The base frame supplies the dates, the chart, the table and the background run; this class adds
 * its option frame and implements analyse(), which the base calls from command3.
 */
#include "AnalySalesGc.h"

#include "core/Database.h"
#include "reports/SalesComposition.h"
#include "ui/core/WindowRegistry.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QRadioButton>

AnalySalesGc::AnalySalesGc(QWidget *parent)
    : AnalysisChartFrame(QStringLiteral("销售构成分析"), QStringLiteral("分  析"), parent)
{
    setObjectName(QStringLiteral("AnalySalesGc"));
    Frame1 = new QGroupBox(QStringLiteral("分析对象"));
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto *layout = new QVBoxLayout(Frame1);
    const QStringList captions { QStringLiteral("按产品"), QStringLiteral("按客户") };
    for (int i = 0; i < 2; ++i) {
        Option1[i] = new QRadioButton(captions.at(i));
        Option1[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        layout->addWidget(Option1[i]);
    }
    layout->addStretch(1);
    Option1[0]->setChecked(true);
    // Index 0 puts the frame left of the date range, and the layout gives the so far parentless
    // frame its parent.
    choiceArea()->insertWidget(0, Frame1);
}

void AnalySalesGc::analyse()
{
    const std::optional<AnalysisRange> range = readRange();
    if (!range)
        return;
    const auto mode = Option1[1]->isChecked() ? SalesComposition::Mode::ByCustomer : SalesComposition::Mode::ByDish;
    const AnalysisRange r = *range;
    // Mode and range are captured by value because the work runs on another thread and must not
    // read the window's controls.
    runAnalysis(r, [mode, r](const QSqlDatabase &db) { return SalesComposition::analyse(db, mode, r); });
}

AnalySalesGc *openAnalySalesGc()
{
    if (!AnalysisChartFrame::mayOpen())
        return nullptr;
    return WindowRegistry::instance().open<AnalySalesGc>();
}
