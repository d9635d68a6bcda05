#include "repsal.h"

#include "ReportDateBox.h"
#include "SpreadsheetIcon.h"
#include "core/Database.h"
#include "core/JobRunner.h"
#include "core/Seams.h"
#include "reports/SpreadsheetExport.h"
#include "ui/core/Twips.h"
#include "ui/core/WindowRegistry.h"
#include "ui/core/WrittenFileNotice.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <cmath>

using Twips::place;

namespace
{
using FormSkin::px;

constexpr int kTwipsPerPixel = 15;

QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QList<QWidget *> controlsOf(QWidget &form)
{
    return form.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
}

// A row of the statistic in the list. Its four texts are made when the list asks for
// them (to paint the row or to compare it in a sort), not kept: a year by customer is
// hundreds of thousands of rows, and four texts kept a row took the statistic past
// 200 MB at a large shop.
class StatisticItem : public QTreeWidgetItem
{
public:
    StatisticItem(int place, const SalesStatisticRow &row)
        : m_key(row.key)
        , m_amount(row.amount)
        , m_quantity(row.quantity)
        , m_place(place)
    {
    }
    QVariant data(int column, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return QTreeWidgetItem::data(column, role);
        switch (column) {
        case 0:
            return QString::number(m_place);
        case 1:
            return m_key;
        case 2:
            return m_amount.toText();
        case 3:
            return QString::number(m_quantity);
        default:
            return QTreeWidgetItem::data(column, role);
        }
    }

private:
    QString m_key;
    Money m_amount;
    qint64 m_quantity;
    int m_place;
};

}

repsal::repsal(QWidget *parent)
    : SkinnedWindow(parent, QStringLiteral("Image3"), QStringLiteral("Image2"))
{
    setObjectName(QStringLiteral("repsal"));
    setWindowTitle(QStringLiteral("销售统计表"));
    setFont(FormSkin::songTi(10.5));
    resize(px(kDesignWidthTwips), px(kDesignHeightTwips));
    m_statistics = new JobRunner(this);
    m_export = new JobRunner(this);

    // Dates and the run button across the top, the list at the left with its totals
    // under it, the options in a column at the right with the export below them.
    Label1 = label(this, "Label1", QStringLiteral("从"));
    place(Label1, 240, 1020, 300, 300);
    text1 = new ReportDateBox(QStringLiteral("text1"), this);
    place(text1, 540, 975, 1800, 360);
    Label2 = label(this, "Label2", QStringLiteral("到"));
    place(Label2, 2520, 1020, 300, 300);
    text2 = new ReportDateBox(QStringLiteral("text2"), this);
    place(text2, 2820, 975, 1800, 360);
    command1 = new QPushButton(QStringLiteral("生成报表"), this);
    command1->setObjectName(QStringLiteral("command1"));
    place(command1, 4860, 960, 1620, 390);

    ListView3 = new QTreeWidget(this);
    ListView3->setObjectName(QStringLiteral("ListView3"));
    ListView3->setFont(FormSkin::songTi(9));
    ListView3->setRootIsDecorated(false);
    ListView3->setUniformRowHeights(true);
    ListView3->setAlternatingRowColors(true);
    ListView3->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView3->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView3->header()->setStretchLastSection(false);
    ListView3->header()->setSectionsClickable(true);
    place(ListView3, 240, 1560, 6240, 4260);
    Label3 = label(this, "Label3", QString());
    place(Label3, 240, 5910, 3000, 300);
    Label4 = label(this, "Label4", QString());
    place(Label4, 3360, 5910, 3000, 300);

    for (int i = 0; i < int(Option1.size()); ++i) {
        Option1[i] = new QRadioButton(SalesStatistics::caption(SalesStatistic(i)), this);
        Option1[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        place(Option1[i], 6720, 1560 + i * 420, 2160, 360);
        connect(Option1[i], &QRadioButton::clicked, this, [this] { RunStatistics(); });
    }
    Image1 = new QPushButton(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFlat(true);
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->setIcon(SpreadsheetIcon::icon());
    Image1->setIconSize(QSize(px(480), px(480)));
    place(Image1, 7380, 4260, 600, 600);
    Label5 = label(this, "Label5", QStringLiteral("结果导出到   Excel文件"));
    Label5->setWordWrap(true);
    Label5->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Narrow enough that the caption breaks after its blanks, as it was drawn.
    place(Label5, 6960, 4920, 1440, 600);

    connect(command1, &QPushButton::clicked, this, [this] { RunStatistics(); });
    connect(ListView3->header(), &QHeaderView::sectionClicked, this, [this](int c) { sortToggle(c); });
    connect(Image1, &QPushButton::clicked, this, [this] { exportClicked(); });

    centreOnScreen();
    load();
    text1->setFocus();
}

repsal *repsal::open()
{
    return WindowRegistry::instance().open<repsal>();
}

void repsal::load()
{
    ResizeInit(*this);
    const QDate today = appClock().today();
    text1->setValue(today);
    text2->setValue(today);
    setHeaders(
        { QStringLiteral("序号"), QStringLiteral("项目"), QStringLiteral("总销售额"), QStringLiteral("销售数量") },
        { 500, 1500, 1500, 2000 });
    // Selecting the by-day option runs it, as its click does.
    Option1[int(SalesStatistic::ByDay)]->setChecked(true);
    RunStatistics();
}

std::optional<SalesStatistic> repsal::chosen() const
{
    for (int i = 0; i < int(Option1.size()); ++i)
        if (Option1[i]->isChecked())
            return SalesStatistic(i);
    return std::nullopt;
}

void repsal::setHeaders(const QStringList &captions, const QList<int> &widthsTwips)
{
    ListView3->setColumnCount(int(captions.size()));
    ListView3->setHeaderLabels(captions);
    for (int c = 0; c < widthsTwips.size(); ++c)
        ListView3->header()->resizeSection(c, px(widthsTwips.at(c)));
}

bool repsal::busy() const
{
    return m_statistics->busy() || m_export->busy();
}

void repsal::RunStatistics()
{
    const QString problem = SalesStatistics::dateProblem(text1->value(), text2->value());
    if (!problem.isEmpty()) {
        prompts().message(problem);
        return;
    }
    // One reading at a time: a click meanwhile runs again, with the controls as they
    // are then, once the reading is done.
    if (m_statistics->busy()) {
        m_runAgain = true;
        return;
    }
    const auto kind = chosen();
    if (!kind) {
        showResult({});
        return;
    }
    setHeaders({ QStringLiteral("序号"), SalesStatistics::keyHeader(*kind), QStringLiteral("总销售额"),
                   QStringLiteral("总数量") },
        { 500, 1500, 1500, 1000 });
    ListView3->clear();
    const QDate from = *text1->value();
    const QDate to = *text2->value();
    setCursor(Qt::BusyCursor);
    const bool started = m_statistics->run<SalesStatisticResult>(
        Db::mainPath(),
        [kind, from, to](const QSqlDatabase &db, JobControl &) { return SalesStatistics(db).run(*kind, from, to); },
        [this](JobEnd<SalesStatisticResult> end) {
            const Result<SalesStatisticResult> &result = end.result;
            unsetCursor();
            if (result) {
                showResult(*result);
            } else {
                // The list stays empty under its headers, with no totals: not a statistic of
                // nothing, and the operator learns why.
                Label3->clear();
                Label4->clear();
                prompts().critical(readFailedMessage() + QLatin1Char('\n') + result.error());
                emit listed();
            }
            if (m_runAgain) {
                m_runAgain = false;
                RunStatistics();
            }
        });
    Q_ASSERT(started); // nothing else runs: checked above
    Q_UNUSED(started);
}

void repsal::showResult(const SalesStatisticResult &result)
{
    QList<QTreeWidgetItem *> items;
    items.reserve(result.rows.size());
    for (const SalesStatisticRow &row : result.rows)
        items.append(new StatisticItem(int(items.size()) + 1, row));
    ListView3->addTopLevelItems(items);
    // Once sorted, the list stays sorted: later runs are placed the same way.
    if (m_sorted)
        ListView3->sortItems(m_sortColumn, m_sortOrder);
    Label3->setText(QStringLiteral("小计：") + result.grandAmount.toText());
    Label4->setText(QStringLiteral("      ") + QString::number(result.grandQuantity));
    emit listed();
}

void repsal::sortToggle(int column)
{
    m_sorted = true;
    m_sortColumn = column;
    // The first click sorts descending, the next ascending; the list compares the texts.
    m_sortOrder = m_sortOrder == Qt::DescendingOrder ? Qt::AscendingOrder : Qt::DescendingOrder;
    ListView3->header()->setSortIndicatorShown(true);
    ListView3->header()->setSortIndicator(m_sortColumn, m_sortOrder);
    ListView3->sortItems(m_sortColumn, m_sortOrder);
}

void repsal::exportClicked()
{
    // One workbook at a time: the picture is off until the one being written is handed over.
    if (m_export->busy())
        return;
    const auto from = text1->value();
    const auto to = text2->value();
    const auto kind = chosen();
    const QString title = windowTitle();
    const bool started = m_export->run<QString>(
        Db::mainPath(),
        [from, to, kind, title](const QSqlDatabase &db, JobControl &) {
            return SpreadsheetExport::write(title, [&](const SpreadsheetExport::RowSink &sink) {
                // Without both dates or a statistic there is nothing to total: the sheet stays empty.
                if (from && to && kind)
                    SalesStatistics(db).exportRows(*kind, *from, *to, sink);
            });
        },
        [this](JobEnd<QString> end) {
            Image1->setEnabled(true);
            // A workbook that could not be written says so and shows nothing.
            const Result<QString> &workbook = end.result;
            if (workbook)
                showWhereWritten(*workbook);
            else
                prompts().critical(workbook.error());
            emit exported();
        });
    if (started)
        Image1->setEnabled(false);
}

void repsal::ResizeInit(QWidget &form)
{
    m_innerWidth = qint32(std::lround(double(form.width()) * kTwipsPerPixel));
    m_innerHeight = qint32(std::lround(double(form.height()) * kTwipsPerPixel));
    for (QWidget *c : controlsOf(form)) {
        const QRect g = c->geometry();
        c->setProperty("Tag",
            QStringLiteral("%1 %2 %3 %4 ")
                .arg(g.x() * kTwipsPerPixel)
                .arg(g.y() * kTwipsPerPixel)
                .arg(g.width() * kTwipsPerPixel)
                .arg(g.height() * kTwipsPerPixel));
    }
}

void repsal::ResizeForm(QWidget &form)
{
    if (m_innerWidth <= 0 || m_innerHeight <= 0)
        return;
    const double wr = double(form.width()) * kTwipsPerPixel / m_innerWidth;
    const double hr = double(form.height()) * kTwipsPerPixel / m_innerHeight;
    for (QWidget *c : controlsOf(form)) {
        const QVariant tag = c->property("Tag");
        if (!tag.isValid())
            continue;
        // Four numbers, each ended by a blank; a missing one counts as 0.
        const QStringList parts = tag.toString().split(QLatin1Char(' '));
        double n[4] = { 0, 0, 0, 0 };
        for (int i = 0; i < 4 && i < parts.size(); ++i)
            n[i] = parts.at(i).toDouble();
        const auto toPx = [](double twips) { return int(std::lround(twips / kTwipsPerPixel)); };
        c->setGeometry(toPx(n[0] * wr), toPx(n[1] * hr), toPx(n[2] * wr), toPx(n[3] * hr));
    }
}

void repsal::resizeEvent(QResizeEvent *event)
{
    SkinnedWindow::resizeEvent(event);
    ResizeForm(*this);
}
