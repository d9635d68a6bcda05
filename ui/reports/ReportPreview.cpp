#include "ReportPreview.h"

#include "BandPainter.h"
#include "BandPrintDocument.h"
#include "core/PartFile.h"
#include "core/Seams.h"
#include "ui/core/DocumentPrinter.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressDialog>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// The sheet on screen, with a thin shadow; it asks the window to draw the page.
class BandPageView : public QWidget
{
public:
    BandPageView(ReportPreview *preview, QWidget *parent)
        : QWidget(parent)
        , m_preview(preview)
    {
        setObjectName(QStringLiteral("pageView"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QRectF sheet(0, 0, width() - 3, height() - 3);
        p.fillRect(sheet.translated(3, 3), QColor(90, 90, 90));
        p.fillRect(sheet, Qt::white);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        m_preview->paintShownPage(p, sheet);
    }

private:
    ReportPreview *m_preview;
};

QToolButton *toolButton(QWidget *parent, const char *name, const QString &text, const QString &tip)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// Zoom choices: a factor, or 0 for the whole page and -1 for the page width.
struct Zoom {
    const char *text;
    double factor;
};
constexpr Zoom kZooms[] = { { "整页", 0 }, { "页宽", -1 }, { "50%", 0.5 }, { "75%", 0.75 }, { "100%", 1.0 },
    { "150%", 1.5 }, { "200%", 2.0 } };

}

ReportPreview::ReportPreview(PreparedReport prepared, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_pages(prepared.report, BandPaginator::a4Twips(), prepared.rows ? prepared.rows->count() : 0)
    , m_rows(std::move(prepared.rows))
{
    const BandReport &report = m_pages.report();
    setObjectName(report.name);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(report.caption);
    // The client area as designed, in pixels at 96 dpi, within the screen with its frame.
    resize(report.clientSize.width() / 15, report.clientSize.height() / 15);
    placeOnScreen();

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("toolBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(4);

    m_printerBox = new QComboBox(bar);
    m_printerBox->setObjectName(QStringLiteral("printerBox"));
    m_printerBox->addItem(QStringLiteral("默认打印机"), QString());
    for (const QString &name : printers().printerNames())
        m_printerBox->addItem(name, name);
    m_printButton = toolButton(bar, "printButton", QStringLiteral("打印"), QStringLiteral("打印报表"));
    m_exportButton = toolButton(bar, "exportButton", QStringLiteral("导出"), QStringLiteral("导出为 PDF 文件"));
    m_zoomBox = new QComboBox(bar);
    m_zoomBox->setObjectName(QStringLiteral("zoomBox"));
    for (const Zoom &z : kZooms)
        m_zoomBox->addItem(QString::fromUtf8(z.text), z.factor);
    m_zoomBox->setCurrentIndex(m_zoomBox->findText(QStringLiteral("100%")));
    m_firstButton = toolButton(bar, "firstButton", QStringLiteral("|◀"), QStringLiteral("第一页"));
    m_previousButton = toolButton(bar, "previousButton", QStringLiteral("◀"), QStringLiteral("上一页"));
    m_pageBox = new QSpinBox(bar);
    m_pageBox->setObjectName(QStringLiteral("pageBox"));
    m_pageBox->setRange(1, qMax(1, pageCount()));
    m_pageBox->setKeyboardTracking(false);
    m_pageCountLabel = new QLabel(QStringLiteral("/ %1").arg(pageCount()), bar);
    m_pageCountLabel->setObjectName(QStringLiteral("pageCountLabel"));
    m_nextButton = toolButton(bar, "nextButton", QStringLiteral("▶"), QStringLiteral("下一页"));
    m_lastButton = toolButton(bar, "lastButton", QStringLiteral("▶|"), QStringLiteral("最后一页"));

    row->addWidget(m_printerBox);
    row->addWidget(m_printButton);
    row->addWidget(m_exportButton);
    row->addSpacing(8);
    row->addWidget(m_zoomBox);
    row->addSpacing(8);
    row->addWidget(m_firstButton);
    row->addWidget(m_previousButton);
    row->addWidget(m_pageBox);
    row->addWidget(m_pageCountLabel);
    row->addWidget(m_nextButton);
    row->addWidget(m_lastButton);
    row->addStretch(1);

    m_pageArea = new QScrollArea(this);
    m_pageArea->setObjectName(QStringLiteral("pageArea"));
    m_pageArea->setBackgroundRole(QPalette::Dark);
    m_pageArea->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_pageArea->setWidgetResizable(false);
    m_pageView = new BandPageView(this, m_pageArea);
    m_pageArea->setWidget(m_pageView);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(m_pageArea, 1);

    connect(m_printButton, &QToolButton::clicked, this, [this] { printClicked(); });
    connect(m_exportButton, &QToolButton::clicked, this, [this] { exportClicked(); });
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this, [this] { layoutPageView(); });
    connect(m_firstButton, &QToolButton::clicked, this, [this] { showPage(0); });
    connect(m_previousButton, &QToolButton::clicked, this, [this] { showPage(m_current - 1); });
    connect(m_nextButton, &QToolButton::clicked, this, [this] { showPage(m_current + 1); });
    connect(m_lastButton, &QToolButton::clicked, this, [this] { showPage(pageCount() - 1); });
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int page) { showPage(page - 1); });

    // Esc closes, whichever box has the focus.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    showPage(0);
    layoutPageView();
}

void ReportPreview::placeOnScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame is not known before the window manager has drawn it: room for a caption
    // and borders of the usual size.
    const QMargins frame(8, 40, 8, 8);
    const QRect room = screen->availableGeometry().marginsRemoved(frame);
    resize(size().boundedTo(room.size()));
    move(room.x() + (room.width() - width()) / 2, room.y() + (room.height() - height()) / 2);
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::showPage(int index)
{
    index = qBound(0, index, pageCount() - 1);
    if (index == m_current)
        return;
    m_current = index;
    // Only the page on screen is read, and the read is finished before anything is drawn.
    const BandPage page = m_pages.page(index);
    m_currentRows = m_rows ? m_rows->read(page.firstRow, page.rowCount) : QList<ReportRow>();
    m_pageFailure = m_rows ? m_rows->failure() : QString();
    if (!m_pageFailure.isEmpty() && m_pageFailure != m_told) {
        m_told = m_pageFailure;
        // Told once the window is up (the first page is read while it is being made).
        QMetaObject::invokeMethod(
            this, [message = BandPainter::readFailedMessage(m_pageFailure)] { prompts().critical(message); },
            Qt::QueuedConnection);
    }
    updatePaging();
    m_pageArea->verticalScrollBar()->setValue(0);
    m_pageView->update();
}

void ReportPreview::updatePaging()
{
    const QSignalBlocker block(m_pageBox);
    m_pageBox->setValue(m_current + 1);
    m_firstButton->setEnabled(m_current > 0);
    m_previousButton->setEnabled(m_current > 0);
    m_nextButton->setEnabled(m_current < pageCount() - 1);
    m_lastButton->setEnabled(m_current < pageCount() - 1);
}

double ReportPreview::scale() const
{
    const QSize paper = m_pages.paper();
    const double actual = logicalDpiX() / 1440.0;
    const double factor = m_zoomBox->currentData().toDouble();
    if (factor > 0)
        return actual * factor;
    const QSize room = m_pageArea->viewport()->size() - QSize(8, 8);
    const double byWidth = double(room.width()) / paper.width();
    if (factor < 0)
        return qMax(0.01, byWidth);
    return qMax(0.01, qMin(byWidth, double(room.height()) / paper.height()));
}

void ReportPreview::layoutPageView()
{
    const QSize paper = m_pages.paper();
    const double s = scale();
    m_pageView->resize(qRound(paper.width() * s) + 3, qRound(paper.height() * s) + 3);
    m_pageView->update();
}

void ReportPreview::paintShownPage(QPainter &painter, const QRectF &sheet) const
{
    if (m_current < 0)
        return;
    if (!m_pageFailure.isEmpty())
        BandPainter::paintFailure(painter, sheet, BandPainter::readFailedMessage(m_pageFailure));
    else
        BandPainter::paintPage(painter, m_pages, m_current, m_currentRows, sheet);
}

void ReportPreview::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        showPage(m_current + 1);
        return;
    case Qt::Key_PageUp:
        showPage(m_current - 1);
        return;
    case Qt::Key_Home:
        if (event->modifiers() & Qt::ControlModifier) {
            showPage(0);
            return;
        }
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) {
            showPage(pageCount() - 1);
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void ReportPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_zoomBox->currentData().toDouble() <= 0)
        layoutPageView();
}

bool ReportPreview::printReport(const QString &printerName, QString *failure)
{
    if (failure)
        failure->clear();
    // Rows that could not be set up print nothing but the reason: nothing is sent.
    if (m_rows && m_rows->count() == 0 && !m_rows->failure().isEmpty()) {
        if (failure)
            *failure = m_rows->failure();
        return false;
    }
    BandPrintDocument document(m_pages, m_rows, m_pages.report().caption);
    const bool printed = documentPrinter().printDocument(printerName, document.document());
    if (failure)
        *failure = document.failure();
    return printed;
}

bool ReportPreview::exportPdf(const QString &path, bool *cancelled, QString *failure)
{
    if (cancelled)
        *cancelled = false;
    if (failure)
        failure->clear();
    if (!m_rows)
        return false;
    QProgressDialog progress(QStringLiteral("正在导出……"), QStringLiteral("取消"), 0, pageCount(), this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setWindowTitle(m_pages.report().caption);
    return BandPainter::writePdf(
        path, m_pages, *m_rows, m_pages.report().caption,
        [&](int done, int) {
            progress.setValue(done);
            if (progress.wasCanceled() && cancelled)
                *cancelled = true;
            return !progress.wasCanceled();
        },
        failure);
}

void ReportPreview::printClicked()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString failure;
    const bool printed = printReport(m_printerBox->currentData().toString(), &failure);
    QApplication::restoreOverrideCursor();
    if (!printed && !failure.isEmpty())
        prompts().critical(QStringLiteral("报表没有打印。\n") + BandPainter::readFailedMessage(failure));
    else if (!printed)
        prompts().warning(QStringLiteral("报表没有打印：打印机不可用。"));
    else if (!failure.isEmpty())
        prompts().critical(
            QStringLiteral("报表没有完整打印：有的页的数据没有读出，这些页印出的是原因。\n%1").arg(failure));
}

void ReportPreview::exportClicked()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString suggested = QDir(documents).filePath(m_pages.report().caption + QStringLiteral(".pdf"));
    QString path = fileDialogs().saveFile(QStringLiteral("导出"), suggested, QStringLiteral("PDF 文件 (*.pdf)"));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    if (const QString refused = PartFile::refusal(path); !refused.isEmpty()) {
        prompts().warning(QStringLiteral("报表没有导出，没有写入文件。\n") + refused);
        return;
    }
    bool cancelled = false;
    QString failure;
    if (exportPdf(path, &cancelled, &failure) || cancelled)
        return;
    if (!failure.isEmpty())
        prompts().critical(QStringLiteral("报表没有导出，没有写入文件。\n") + BandPainter::readFailedMessage(failure));
    else
        prompts().warning(QStringLiteral("报表没有导出：无法写入文件 %1").arg(QDir::toNativeSeparators(path)));
}
