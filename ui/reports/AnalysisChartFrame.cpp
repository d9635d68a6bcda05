/*
 * Builds the three-tab window that the sales analyses share and carries an analysis from the
 * button to the screen. command3 calls the derived class's analyse(), which gets its dates from
 * readRange() and passes its query to runAnalysis(). That runs the query through m_worker with a
 * separate database connection, and its end handler restores the button and cursor before it shows
 * the result, reports the failure or, after a cancel, does nothing more. showResult() fills table,
 * totals and chart together, and print() sends out the table as it then stands.
 */
#include "AnalysisChartFrame.h"

#include "AnalysisChartView.h"
#include "AnalysisDateBox.h"
#include "AnalysisTextBox.h"
#include "core/Database.h"
#include "core/JobRunner.h"
#include "core/Seams.h"
#include "reports/AnalysisRights.h"
#include "ui/core/FormSkin.h"
#include "ui/core/JobProgressBox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{

// Returns the widget with its own type, so one expression can create it, name it and assign it to
// a member.
template <class W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QPushButton *button(const QString &caption, const char *name)
{
    auto *b = named(new QPushButton(caption), name);
    b->setAutoDefault(false);
    b->setMinimumSize(88, 28);
    return b;
}

}

AnalysisChartFrame::AnalysisChartFrame(const QString &caption, const QString &analyseCaption, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
    // A fixed dialog without minimise and maximise boxes, kept out of the taskbar.
    setWindowFlags(Qt::Window | Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
        | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFont(FormSkin::songTi(10.5));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, backgroundColour());
    setPalette(pal);
    setAutoFillBackground(true);

    SSTab1 = named(new QTabWidget(this), "SSTab1");
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->addWidget(SSTab1);

    // 基本选项: the window's own choices, the date range, analyse and close.
    auto *basic = new QWidget;
    auto *basicLayout = new QVBoxLayout(basic);
    // Derived constructors insert their frames at index 0 or 1 after this constructor has run,
    // which pushes Frame3 to the right and keeps the stretch last.
    m_choices = new QHBoxLayout;
    m_choices->setSpacing(12);
    Frame3 = named(new QGroupBox(QStringLiteral("时间范围")), "Frame3");
    auto *dates = new QGridLayout(Frame3);
    dates->setHorizontalSpacing(10);
    text1 = named(new AnalysisDateBox, "text1");
    text2 = named(new AnalysisDateBox, "text2");
    for (AnalysisDateBox *box : { text1, text2 })
        box->setFixedWidth(170);
    dates->addWidget(named(new QLabel(QStringLiteral("开始日期")), "text1Caption"), 0, 0);
    dates->addWidget(text1, 0, 1);
    dates->addWidget(named(new QLabel(QStringLiteral("结束日期")), "text2Caption"), 1, 0);
    dates->addWidget(text2, 1, 1);
    dates->setRowStretch(2, 1);
    m_choices->addWidget(Frame3);
    m_choices->addStretch(1);
    basicLayout->addLayout(m_choices);
    basicLayout->addStretch(1);
    command3 = button(analyseCaption, "command3");
    command4 = button(QStringLiteral("关  闭"), "command4");
    auto *basicButtons = new QHBoxLayout;
    basicButtons->addStretch(1);
    basicButtons->addWidget(command3);
    basicButtons->addWidget(command4);
    basicLayout->addLayout(basicButtons);
    SSTab1->addTab(basic, QStringLiteral("基本选项"));

    // 图形分析: the chart and its five type options.
    auto *graph = new QWidget;
    auto *graphLayout = new QHBoxLayout(graph);
    MSChart1 = named(new AnalysisChartView, "MSChart1");
    graphLayout->addWidget(MSChart1, 1);
    auto *types = new QVBoxLayout;
    Option3 = named(new QRadioButton(QStringLiteral("三维直方图")), "Option3");
    Option4 = named(new QRadioButton(QStringLiteral("二维直方图")), "Option4");
    Option5 = named(new QRadioButton(QStringLiteral("三维折线图")), "Option5");
    Option6 = named(new QRadioButton(QStringLiteral("三维面积图")), "Option6");
    Option7 = named(new QRadioButton(QStringLiteral("二维面积图")), "Option7");
    // The type each caption sets; three of them name another type than the one drawn,
    // as operators of the shop know them.
    const QList<QPair<QRadioButton *, int>> typeOf { { Option3, 0 }, { Option4, 1 }, { Option5, 3 }, { Option6, 2 },
        { Option7, 4 } };
    types->addSpacing(20);
    // For example, Option5 sends 3 and Option6 sends 2, and AnalysisChartView draws both as a line
    // with points; 0 and 1 give bars, 4 a filled area. No option is checked at the start, so none
    // is marked until the operator clicks one.
    for (const auto &entry : typeOf) {
        QRadioButton *option = entry.first;
        const int code = entry.second;
        types->addWidget(option);
        connect(option, &QRadioButton::clicked, this, [this, option, code] {
            if (option->isChecked())
                MSChart1->setChartType(code);
        });
    }
    types->addStretch(1);
    Command6 = button(QStringLiteral("关  闭"), "Command6");
    types->addWidget(Command6);
    graphLayout->addLayout(types);
    SSTab1->addTab(graph, QStringLiteral("图形分析"));

    // 分析数据: the text table, its two totals and the print.
    auto *data = new QWidget;
    auto *dataLayout = new QVBoxLayout(data);
    Text3 = named(new AnalysisTextBox, "Text3");
    dataLayout->addWidget(Text3, 1);
    Label3 = named(new QLabel, "Label3");
    Label4 = named(new QLabel, "Label4");
    for (QLabel *l : { Label3, Label4 })
        l->setMinimumWidth(160);
    // What a derived window adds to this row later lands after the stretch, to the right of the
    // print button.
    m_dataButtons = new QHBoxLayout;
    m_dataButtons->addWidget(Label3);
    m_dataButtons->addWidget(Label4);
    m_dataButtons->addStretch(1);
    command1 = button(QStringLiteral("打印"), "command1");
    m_dataButtons->addWidget(command1);
    dataLayout->addLayout(m_dataButtons);
    SSTab1->addTab(data, QStringLiteral("分析数据"));
    // The pages wear the window's colour too.
    for (QWidget *page : { basic, graph, data })
        page->setAutoFillBackground(true);

    // As a child of the window it outlives the destructor's body, where cancel() is still called
    // on it.
    m_worker = new JobRunner(this);
    // The virtual call is made at the click, when the derived object is complete; calling
    // analyse() from this constructor would not reach the derived version.
    connect(command3, &QPushButton::clicked, this, [this] { analyse(); });
    connect(command1, &QPushButton::clicked, this, &AnalysisChartFrame::print);
    for (QPushButton *close : { command4, Command6 })
        connect(close, &QPushButton::clicked, this, &QWidget::close);

    setFixedSize(760, 540);
    // Follows setFixedSize() because rect() must have its final size. On a free area of 1920 by
    // 1040 the centres are (959, 519) and (379, 269), which puts the window at (580, 250).
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Load: both ends of the range at today, the chart showing.
    const QDate today = appClock().today();
    text1->setDate(today);
    text2->setDate(today);
    SSTab1->setCurrentIndex(1);
}

// Static, so the openers ask before any window is created and a refusal leaves nothing to close.
bool AnalysisChartFrame::mayOpen()
{
    const Status allowed = AnalysisRights::mayOpen(Operator::current());
    if (!allowed)
        prompts().critical(allowed.error(), AnalysisRights::refusedTitle());
    return allowed.ok();
}

std::optional<AnalysisRange> AnalysisChartFrame::readRange()
{
    // Both texts are judged in one call, so a bad date in either box takes the same way out: the
    // message, then nullopt, on which the callers stop without starting a run.
    Result<AnalysisRange> range = AnalysisRange::read(text1->text(), text2->text());
    if (!range) {
        prompts().message(range.error());
        return std::nullopt;
    }
    return range.value();
}

// Called only after a successful read. An empty row list is a valid result: the chart then gets
// the range's "no sales" text as its note, which is otherwise empty. The tab switch comes last,
// when the chart already has its new content.
void AnalysisChartFrame::showResult(const AnalysisResult &result, const AnalysisRange &range)
{
    Text3->setTableText(result.text);
    Label3->setText(result.label3);
    Label4->setText(result.label4);
    MSChart1->setContent(
        result.title, result.columnLabel, result.rows, result.rows.isEmpty() ? range.noSalesText() : QString());
    SSTab1->setCurrentIndex(1);
}

AnalysisChartFrame::~AnalysisChartFrame()
{
    // A window closed meanwhile does not wait for its analysis to run to its end.
    m_worker->cancel();
}

bool AnalysisChartFrame::analysing() const
{
    return m_worker->busy();
}

// The button and cursor are not touched here; the end handler in runAnalysis() puts them back and,
// seeing end.cancelled, leaves the old figures in place.
void AnalysisChartFrame::cancelAnalysis()
{
    m_worker->cancel();
}

void AnalysisChartFrame::runAnalysis(
    const AnalysisRange &range, std::function<Result<AnalysisResult>(const QSqlDatabase &)> work)
{
    // The work is given a connection made for it because Qt allows a database connection to be
    // used only in the thread that created it. `range` is copied into the end handler, since the
    // caller's reference is gone by the time that runs.
    const bool started = m_worker->run<AnalysisResult>(
        Db::mainPath(), [work = std::move(work)](const QSqlDatabase &db, JobControl &) { return work(db); },
        [this, range](JobEnd<AnalysisResult> end) {
            // Done ahead of the checks below so that all three endings, cancelled, failed and
            // finished, give the operator a usable window again.
            command3->setEnabled(true);
            unsetCursor();
            if (end.cancelled)
                return;
            if (!end.result) {
                // Neither "no sales" nor a part of them: the figures shown before stay.
                prompts().critical(readFailedMessage() + QLatin1Char('\n') + end.result.error());
                emit analysisFailed();
                return;
            }
            // Comes before the signal, so whoever listens to analysed() finds the new figures
            // already on show.
            showResult(*end.result, range);
            emit analysed();
        });
    // Without a started run there is no end handler to undo the disabled button and the busy
    // cursor, so they must not be set.
    if (!started)
        return;
    // Keeps a second analysis from being asked for while one runs; the handler above reverses this
    // and the cursor.
    command3->setEnabled(false);
    setCursor(Qt::BusyCursor);
    // Shown only when the analysis takes a moment, so a quick one does not flicker.
    auto *progress = new JobProgressBox(m_worker, progressText(), QStringLiteral("取消"), this);
    progress->setObjectName(QStringLiteral("analysisProgress"));
    progress->setWindowTitle(windowTitle()); // not the program's file name
}

// Works on what is displayed and reads no sales itself, so after a cancelled or failed analysis it
// prints the earlier table still on show.
void AnalysisChartFrame::print()
{
    // The default printer in the design font; without one the operator is told why
    // nothing comes out.
    if (printers().printerNames().isEmpty()) {
        prompts().message(noPrinterMessage());
        return;
    }
    PrintJob job;
    job.documentName = windowTitle();
    job.text = Text3->tableText();
    job.fontFamily = QStringLiteral("宋体");
    // The job goes out whole, and a false return is the only sign of failure; after a success the
    // operator gets no message.
    if (!printers().printText(job))
        prompts().message(printFailedMessage());
}
