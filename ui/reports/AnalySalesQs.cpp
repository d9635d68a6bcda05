/*
 * Adds two choices to the shared analysis frame, the time step and all products or one, and starts
 * the sales trend analysis with them. Clicking a product option runs scopeClicked(), which shows
 * and refills the dish box or hides it. The base calls analyse() from command3; it turns the
 * controls into plain values and hands them to runAnalysis(), which works in the background and
 * shows the result.
 */
#include "AnalySalesQs.h"

#include "core/SharedHelpers.h"
#include "reports/SalesTrend.h"
#include "ui/core/ListHelpers.h"
#include "ui/core/WindowRegistry.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

AnalySalesQs::AnalySalesQs(QWidget *parent)
    : AnalysisChartFrame(QStringLiteral("销售趋势分析"), QStringLiteral("分   析"), parent)
{
    setObjectName(QStringLiteral("AnalySalesQs"));

    Frame1 = new QGroupBox(QStringLiteral("分析方式"));
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto *ways = new QVBoxLayout(Frame1);
    const QStringList wayCaptions { QStringLiteral("按年分析"), QStringLiteral("按月分析"),
        QStringLiteral("按天分析") };
    for (int i = 0; i < 3; ++i) {
        Option1[i] = new QRadioButton(wayCaptions.at(i));
        Option1[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        ways->addWidget(Option1[i]);
    }
    ways->addStretch(1);
    Option1[0]->setChecked(true);

    Frame2 = new QGroupBox(QStringLiteral("产品选择"));
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto *scope = new QVBoxLayout(Frame2);
    const QStringList scopeCaptions { QStringLiteral("所有产品"), QStringLiteral("选定的产品") };
    for (int i = 0; i < 2; ++i) {
        Option2[i] = new QRadioButton(scopeCaptions.at(i));
        Option2[i]->setObjectName(QStringLiteral("Option2_%1").arg(i));
        scope->addWidget(Option2[i]);
        // It has to be clicked, not toggled: setChecked() below does not emit clicked, whereas
        // toggled would run scopeClicked() before Combo1 is created.
        connect(Option2[i], &QRadioButton::clicked, this, &AnalySalesQs::scopeClicked);
    }
    Option2[0]->setChecked(true);
    Combo1 = new QComboBox;
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    Combo1->setMinimumWidth(150);
    // Keeps its place in the frame while hidden, so the frame does not change size.
    QSizePolicy keep = Combo1->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    Combo1->setSizePolicy(keep);
    Combo1->hide();
    scope->addWidget(Combo1);
    scope->addStretch(1);

    choiceArea()->insertWidget(0, Frame1);
    choiceArea()->insertWidget(1, Frame2);

    command5 = new QPushButton(QStringLiteral("关  闭"));
    command5->setObjectName(QStringLiteral("command5"));
    command5->setAutoDefault(false);
    // command1 comes from the base constructor, so it already exists and the two buttons of this
    // row match in size.
    command5->setMinimumSize(command1->minimumSize());
    dataButtons()->addWidget(command5);
    connect(command5, &QPushButton::clicked, this, &QWidget::close);
}

void AnalySalesQs::scopeClicked()
{
    // clicked also fires on an option that is already checked, so clicking 选定的产品 again reloads the
    // list and empties the choice.
    if (!Option2[1]->isChecked()) {
        Combo1->hide();
        return;
    }
    // The dish list is read again each time, so dishes added meanwhile are offered.
    Combo1->show();
    Combo1->clear();
    TellListFailures({ FillListFromTable(QStringLiteral("product"), Combo1) });
    // Without this the first dish could stand preselected; -1 leaves the edit field empty until
    // the operator picks or types one.
    Combo1->setCurrentIndex(-1);
}

void AnalySalesQs::analyse()
{
    const std::optional<AnalysisRange> range = readRange();
    if (!range)
        return;
    // Year stands for Option1[0], which is therefore not tested; the buttons share one parent and
    // exclude each other.
    auto grouping = SalesTrend::Grouping::Year;
    if (Option1[1]->isChecked())
        grouping = SalesTrend::Grouping::Month;
    else if (Option1[2]->isChecked())
        grouping = SalesTrend::Grouping::Day;
    // Unset means all products. With 选定的产品 the dish is set to whatever text the box holds, even an
    // empty one, so the two cases stay distinct.
    std::optional<QString> dish;
    if (Option2[1]->isChecked())
        dish = Combo1->currentText();
    const AnalysisRange r = *range;
    // The dish text was read above, on the window's thread; the work gets copies and touches no
    // widget.
    runAnalysis(r, [grouping, r, dish](const QSqlDatabase &db) { return SalesTrend::analyse(db, grouping, r, dish); });
}

AnalySalesQs *openAnalySalesQs()
{
    if (!AnalysisChartFrame::mayOpen())
        return nullptr;
    return WindowRegistry::instance().open<AnalySalesQs>();
}
