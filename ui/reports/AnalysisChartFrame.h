#pragma once
// The frame both sales analysis windows are built on: three tabs (the window's own
// choices with the date range, the chart with its type options, the text table with its
// totals and print), a fixed dialog in its own colour. The window adds its choices to
// the first tab and runs its analysis behind `command3`.

#include "reports/AnalysisRange.h"
#include "reports/AnalysisResult.h"

#include <QSqlDatabase>
#include <QWidget>
#include <functional>
#include <optional>

class AnalysisChartView;
class AnalysisDateBox;
class AnalysisTextBox;
class QBoxLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class JobRunner;

class AnalysisChartFrame : public QWidget
{
    Q_OBJECT
public:
    QTabWidget *SSTab1;
    QGroupBox *Frame3; // 时间范围
    AnalysisDateBox *text1;
    AnalysisDateBox *text2;
    QPushButton *command3; // 分析
    QPushButton *command4; // 关闭 (基本选项)
    AnalysisChartView *MSChart1;
    QRadioButton *Option3, *Option4, *Option5, *Option6, *Option7;
    QPushButton *Command6; // 关闭 (图形分析)
    AnalysisTextBox *Text3;
    QLabel *Label3;
    QLabel *Label4;
    QPushButton *command1; // 打印

    static QColor backgroundColour() { return QColor(255, 224, 192); }
    static QString noPrinterMessage() { return QStringLiteral("没有可用的打印机，无法打印"); }
    static QString printFailedMessage() { return QStringLiteral("打印失败，请检查打印机"); }
    static QString progressText() { return QStringLiteral("正在分析……"); }
    // Heads the reason when the sales could not be read.
    static QString readFailedMessage() { return QStringLiteral("读取销售记录失败，分析没有完成。"); }

    // True for the operator of the session when they may see the analyses; otherwise
    // tells them why not.
    static bool mayOpen();

    ~AnalysisChartFrame() override;

    // True while an analysis runs beside the window.
    bool analysing() const;
    // Stops the analysis running; the window keeps what it showed before.
    void cancelAnalysis();

signals:
    // An analysis finished and shows (not after a cancel).
    void analysed();
    // An analysis could not read the sales: the operator was told why, and the window
    // shows what it showed before.
    void analysisFailed();

protected:
    AnalysisChartFrame(const QString &caption, const QString &analyseCaption, QWidget *parent = nullptr);

    // Where the window puts its own choice frames, left of the date range.
    QBoxLayout *choiceArea() const { return m_choices; }
    // The row of the text table's tab that holds the print button.
    QBoxLayout *dataButtons() const { return m_dataButtons; }

    // The range of the two date boxes; nullopt after showing the message for a bad date.
    std::optional<AnalysisRange> readRange();
    // Shows a finished analysis of `range`: text table, totals, chart rows (or, without
    // rows, that the range has no sales); then the chart tab.
    void showResult(const AnalysisResult &result, const AnalysisRange &range);
    // Runs an analysis of `range` on a thread of its own, with its own connection to the
    // database in use, while the window (and the telephone beside it) goes on; a progress
    // box offers to cancel it. The result shows when it is done; a reading that failed
    // says why in a message and changes nothing shown.
    void runAnalysis(const AnalysisRange &range, std::function<Result<AnalysisResult>(const QSqlDatabase &)> work);
    virtual void analyse() = 0;

private:
    void print();

    QBoxLayout *m_choices;
    QBoxLayout *m_dataButtons;
    JobRunner *m_worker;
};
