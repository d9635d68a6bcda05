#include "repSalMx.h"

#include "ReportDateBox.h"
#include "SpreadsheetIcon.h"
#include "core/AppState.h"
#include "core/Database.h"
#include "core/JobRunner.h"
#include "core/Seams.h"
#include "core/SharedHelpers.h"
#include "reports/DeliveryDetailModel.h"
#include "reports/DeliveryDetailQuery.h"
#include "reports/SpreadsheetExport.h"
#include "ui/core/JobProgressBox.h"
#include "ui/core/ListHelpers.h"
#include "ui/core/WindowRegistry.h"
#include "ui/core/WrittenFileNotice.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTreeView>

#include <algorithm>

namespace
{
using FormSkin::px;

QLabel *caption(QWidget *parent, const QString &text, int left, int top, int width)
{
    auto *l = new QLabel(text, parent);
    l->setFont(FormSkin::songTi(10.5));
    l->setGeometry(px(left), px(top), px(width), px(300));
    return l;
}

}

repSalMx::repSalMx(QWidget *parent)
    : SkinnedWindow(parent, QStringLiteral("Image3"), QStringLiteral("Image2"))
{
    setObjectName(QStringLiteral("repSalMx"));
    setWindowTitle(QStringLiteral("销售明细表"));
    setFixedDialog(12255, 8145);
    setFont(FormSkin::songTi(10.5));

    // Filters in two rows under the top banner, the export picture at the right.
    caption(this, QStringLiteral("开始日期"), 180, 1020, 900);
    text1 = new ReportDateBox(QStringLiteral("text1"), this);
    text1->setGeometry(px(1080), px(975), px(1800), px(360));
    caption(this, QStringLiteral("结束日期"), 3060, 1020, 900);
    text2 = new ReportDateBox(QStringLiteral("text2"), this);
    text2->setGeometry(px(3960), px(975), px(1800), px(360));
    caption(this, QStringLiteral("配送员"), 5940, 1020, 720);
    ywy = new QComboBox(this);
    ywy->setObjectName(QStringLiteral("ywy"));
    ywy->setGeometry(px(6660), px(975), px(1800), px(360));

    caption(this, QStringLiteral("商品名称"), 180, 1500, 900);
    product = new QComboBox(this);
    product->setObjectName(QStringLiteral("product"));
    product->setGeometry(px(1080), px(1455), px(1800), px(360));
    caption(this, QStringLiteral("地址"), 3060, 1500, 900);
    company_name = new QLineEdit(this);
    company_name->setObjectName(QStringLiteral("company_name"));
    company_name->setGeometry(px(3960), px(1455), px(2700), px(360));
    command3 = new QPushButton(QStringLiteral("生成报表"), this);
    command3->setObjectName(QStringLiteral("command3"));
    command3->setGeometry(px(6840), px(1440), px(1620), px(390));

    Image1 = new QPushButton(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFlat(true);
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->setIcon(SpreadsheetIcon::icon());
    Image1->setIconSize(QSize(px(480), px(480)));
    Image1->setGeometry(px(9000), px(1020), px(600), px(600));
    Image1->setToolTip(QStringLiteral("导出到Excel文件"));
    Label3 = new QLabel(QStringLiteral("导出到Excel文件"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(px(9660), px(1170), px(2400), px(300));

    m_rows = new DeliveryDetailModel(this);
    m_worker = new JobRunner(this);
    ListView1 = new QTreeView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setFont(FormSkin::songTi(9));
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setAlternatingRowColors(true);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->header()->setStretchLastSection(false);
    ListView1->setModel(m_rows);
    ListView1->setGeometry(px(90), px(1980), px(12255 - 180), px(8145 - 1980 - 870));

    connect(command3, &QPushButton::clicked, this, [this] { listClicked(); });
    connect(
        m_rows, &DeliveryDetailModel::readFailed, this, [](const QString &message) { prompts().critical(message); });
    connect(Image1, &QPushButton::clicked, this, [this] { exportClicked(); });

    load();
    text1->setFocus();
}

repSalMx::~repSalMx()
{
    // A reading still being made stops where it stands: the window does not wait for a
    // year. It ends before the window it hands its first page to goes.
    delete m_worker;
}

repSalMx *repSalMx::open()
{
    return WindowRegistry::instance().open<repSalMx>();
}

void repSalMx::load()
{
    const QDate today = appClock().today();
    text1->setValue(today);
    text2->setValue(today);
    ywy->addItem(DeliveryDetailQuery::allEntry());
    product->addItem(DeliveryDetailQuery::allEntry());
    TellListFailures(
        { FillListFromTable(QStringLiteral("industry"), ywy), FillListFromTable(QStringLiteral("product"), product) });
    // Neither list starts with a choice: the box shows nothing until the user picks.
    ywy->setCurrentIndex(-1);
    product->setCurrentIndex(-1);
}

DeliveryDetailFilter repSalMx::filter() const
{
    DeliveryDetailFilter f;
    f.from = text1->value();
    f.to = text2->value();
    f.dish = product->currentText();
    f.deliveryPerson = ywy->currentText();
    f.addressFragment = company_name->text();
    return f;
}

bool repSalMx::busy() const
{
    return m_worker->busy();
}

void repSalMx::setBusy(bool busy)
{
    command3->setEnabled(!busy);
    Image1->setEnabled(!busy);
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void repSalMx::listClicked()
{
    const QString path = Db::mainPath();
    const DeliveryDetailFilter f = filter();
    using Reading = std::shared_ptr<DeliveryDetailReading>;
    // The reading is made beside the window: its first page shows as soon as it is read,
    // the count and the totals row once every line of the same reading is copied. It opens
    // the shop's file itself.
    const bool started = m_worker->run<Reading>(
        QString(),
        [this, path, f](const QSqlDatabase &, JobControl &job) {
            return DeliveryDetailReading::make(
                path, f, DeliveryDetailModel::kPageSize,
                [this](const QList<DeliveryDetailLine> &first) {
                    QMetaObject::invokeMethod(
                        this, [this, first] { firstPageRead(first); }, Qt::QueuedConnection);
                },
                job);
        },
        [this](JobEnd<Reading> end) { readingMade(end.result); });
    if (started)
        setBusy(true);
}

void repSalMx::firstPageRead(const QList<DeliveryDetailLine> &first)
{
    m_rows->showFirstPage(first);
    sizeColumns();
    emit firstPageShown();
}

void repSalMx::readingMade(const DeliveryDetailReading::Made &made)
{
    setBusy(false);
    if (!made) {
        listFailed(made.error());
    } else {
        m_rows->setReading(made.value());
        sizeColumns();
    }
    emit listed();
}

void repSalMx::listFailed(const QString &message)
{
    // A list that could not be read is not shown as one without lines.
    m_rows->clear();
    prompts().critical(message);
}

void repSalMx::sizeColumns()
{
    QHeaderView *header = ListView1->header();
    const auto &cols = DeliveryDetailModel::columns();
    int others = 0;
    for (int c = 0; c < cols.size(); ++c) {
        header->resizeSection(c, px(cols.at(c).widthTwips));
        if (cols.at(c).usual != FormSkin::Usual::None)
            FormSkin::fitColumn(ListView1, c, cols.at(c).usual);
        // The serial numbers run to the totals row's, which the design's width holds
        // only up to three digits.
        if (c == 0)
            FormSkin::fitColumn(ListView1, c, QString::number(m_rows->rowCount()));
        if (c != DeliveryDetailModel::kAddressColumn)
            others += header->sectionSize(c);
    }
    // The design's columns are a little wider than the window's list: the address, the
    // widest, gives up what the others need, so every column shows whole without a
    // sideways scroll, also beside the scroll bar of a long list.
    const int room = ListView1->maximumViewportSize().width()
        - ListView1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ListView1->verticalScrollBar());
    const int address = DeliveryDetailModel::kAddressColumn;
    const int captionNeeds = header->fontMetrics().horizontalAdvance(cols.at(address).caption)
        + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    header->resizeSection(address, std::clamp(room - others, captionNeeds, px(cols.at(address).widthTwips)));
}

void repSalMx::exportClicked()
{
    if (m_worker->busy())
        return;
    const QString path = Db::mainPath();
    const DeliveryDetailFilter f = filter();
    const QString title = windowTitle();
    // A year of a large shop takes seconds: the box shows how far, and a cancel writes nothing.
    auto *progress = new JobProgressBox(m_worker, exportProgressText(), QStringLiteral("取消"), this, 500);
    progress->setObjectName(QStringLiteral("ExportProgress"));
    progress->setWindowTitle(QString::fromUtf8(kProgramTitle));
    const bool started = m_worker->run<QString>(
        path,
        [f, title](const QSqlDatabase &db, JobControl &job) {
            return SpreadsheetExport::write(
                title,
                [&](const SpreadsheetExport::RowSink &sink) {
                    DeliveryDetailQuery(db).exportRows(
                        f, sink, [&job](qint64 done, qint64 total) { job.report(done, total); });
                },
                [&job] { return job.stopped(); });
        },
        [this](JobEnd<QString> end) {
            setBusy(false);
            // A workbook that could not be written says so and shows nothing; a cancel
            // says nothing and left nothing.
            const Result<QString> &workbook = end.result;
            if (!end.cancelled) {
                if (workbook)
                    showWhereWritten(*workbook);
                else
                    prompts().critical(workbook.error());
            }
            emit exported();
        });
    Q_ASSERT(started); // nothing else runs: checked above
    Q_UNUSED(started);
    setBusy(true);
}
