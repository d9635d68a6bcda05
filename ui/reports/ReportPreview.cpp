/*
 * Shows a banded report one page at a time and prints or exports it, with the database work done
 * in jobs of one JobRunner. The set-up job comes first and brings the prepared report with its
 * first page; until then page requests are only noted in m_wanted, and print and export are
 * refused. Later a page turn starts a read job, whose callback stores the rows and ends in
 * jobEnded(), which fetches a page asked for meanwhile. Painting uses the stored rows and does not
 * touch the database.
 */
#include "ReportPreview.h"

#include "BandPainter.h"
#include "core/Database.h"
#include "core/JobRunner.h"
#include "core/PartFile.h"
#include "core/Seams.h"
#include "ui/core/DocumentPrinter.h"
#include "ui/core/JobProgressBox.h"
#include "ui/core/WrittenFileNotice.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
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
        // Three pixels at the right and bottom are left for the shadow. layoutPageView() adds the
        // same three to the widget's size, so the sheet itself keeps the scaled size of the paper.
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
// The factor becomes the item's data, which scale() reads back, so the order here matters only to
// the list. The constructor picks its default by the text "100%", which has to stay among these.
constexpr Zoom kZooms[] = { { "整页", 0 }, { "页宽", -1 }, { "50%", 0.5 }, { "75%", 0.75 }, { "100%", 1.0 },
    { "150%", 1.5 }, { "200%", 2.0 } };

// What the set-up's job brings: the report ready, and its first page.
struct Opened {
    PreparedReport prepared;
    QList<ReportRow> firstRows;
    QString failure; // why the rows could not be read
};

// What the print's job brings.
struct Printed {
    bool sent = false;
    QString unsent; // why no job was sent
    QString failure; // why the rows of the page where the print stopped could not be read
    // Zero-based index of the page whose rows failed, -1 when none did; the message adds one.
    int stoppedAt = -1;
};

// What the export's job brings.
struct Exported {
    bool written = false;
    QString failure;
};

// When the progress box shows: a page comes in a moment unless another PC holds the file,
// and the box would only flash over it; the whole report takes its time.
constexpr int kReadingBoxAfterMs = 1000;
constexpr int kWholeReportBoxAfterMs = 300;

// Turns twips into points, 20 to the point: a sheet 11906 twips wide gives 595.3 points.
QSizeF paperPoints(const BandPaginator &pages)
{
    return QSizeF(pages.paper()) / 20.0;
}

}

// The paginator starts with the bare design and no rows, so the window has a caption, a size and a
// sheet before anything is counted. The set-up function is not called here but in the job that
// startSetUp() starts.
ReportPreview::ReportPreview(const BandReport &design, SetUp setUp, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_pages(design, BandPaginator::a4Twips(), 0)
    , m_runner(new JobRunner(this))
{
    setObjectName(design.name);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(design.caption);
    // The client area as designed, in pixels at 96 dpi, within the screen with its frame.
    resize(design.clientSize.width() / 15, design.clientSize.height() / 15);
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
    m_pageBox->setRange(1, 1);
    // Without keyboard tracking valueChanged waits until the typing is finished, so entering 12
    // does not ask for page 1 on the way.
    m_pageBox->setKeyboardTracking(false);
    // The number of pages is known once the rows are counted.
    m_pageCountLabel = new QLabel(QStringLiteral("/ …"), bar);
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
    // The view keeps the size layoutPageView() gives it; a resizable widget would be fitted to the
    // viewport and lose its zoom.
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
    // Steps count from the page asked for, not the page shown, so three quick clicks from page 1
    // lead to page 4 even while page 2 is still being read.
    connect(m_previousButton, &QToolButton::clicked, this, [this] { showPage(m_wanted - 1); });
    connect(m_nextButton, &QToolButton::clicked, this, [this] { showPage(m_wanted + 1); });
    connect(m_lastButton, &QToolButton::clicked, this, [this] { showPage(pageCount() - 1); });
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int page) { showPage(page - 1); });

    // Esc closes, whichever box has the focus.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    // These calls need the widgets built above. The page, print and export controls stay disabled
    // until the set-up's callback sets m_setUp.
    layoutPageView();
    startSetUp(std::move(setUp));
    updatePaging();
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
    // The size is cut to the room first, so the centring below uses the final one. With 1920 x
    // 1040 available the room is 1904 x 992 at (8, 40), and a window of 681 x 339 goes to (619,
    // 366).
    resize(size().boundedTo(room.size()));
    move(room.x() + (room.width() - width()) / 2, room.y() + (room.height() - height()) / 2);
}

// As a child of the window the runner would otherwise be deleted by the base class, after the
// members its callbacks use are gone.
ReportPreview::~ReportPreview()
{
    // The job running is abandoned before anything it was to tell goes.
    delete m_runner;
    m_runner = nullptr;
}

bool ReportPreview::busy() const
{
    return m_runner->busy();
}

// Called just before a job is started. m_progress is overwritten, so the box before it must be
// closed already: a job's callback does that first, and the caller does it when run() gives false.
JobProgressBox *ReportPreview::progressBox(const QString &label, int showAfterMs)
{
    m_progress = new JobProgressBox(m_runner, label, QStringLiteral("取消"), this, showAfterMs);
    m_progress->setObjectName(QStringLiteral("progressBox"));
    m_progress->setWindowTitle(m_pages.report().caption);
    return m_progress;
}

// Deletes the box at once, so it is gone before a message is shown or the next job makes its own.
void ReportPreview::closeProgressBox()
{
    if (!m_progress)
        return;
    m_progress->hide();
    delete m_progress;
    m_progress = nullptr;
}

// Prepares the report and reads its first page in one job. The work uses only the set-up function
// it captured; the window's members are changed in the callback alone.
void ReportPreview::startSetUp(SetUp setUp)
{
    progressBox(QStringLiteral("正在读取报表……"), kReadingBoxAfterMs);
    const bool started = m_runner->run<Opened>(
        Db::mainPath(),
        [setUp](const QSqlDatabase &db, JobControl &) -> Result<Opened> {
            Opened opened { setUp(db), {}, {} };
            const std::shared_ptr<ReportRows> rows = opened.prepared.rows;
            if (!rows)
                return opened;
            // The first page is read only when the set-up left no failure; the read may then leave
            // one of its own, so failure() is asked again after it.
            opened.failure = rows->failure();
            if (opened.failure.isEmpty()) {
                const BandPaginator pages(opened.prepared.report, BandPaginator::a4Twips(), rows->count());
                const BandPage first = pages.page(0);
                opened.firstRows = rows->read(db, first.firstRow, first.rowCount);
                opened.failure = rows->failure();
            }
            return opened;
        },
        [this](JobEnd<Opened> end) {
            closeProgressBox();
            // The operator gave up the report before it was read.
            if (end.cancelled) {
                close();
                return;
            }
            // Set after a failed set-up too: it says that the job has answered, and m_setUpFailure
            // says how. Print and export can then tell the reason instead of being refused in
            // silence.
            m_setUp = true;
            if (!end.result) {
                m_setUpFailure = end.result.error();
            } else {
                Opened &opened = end.result.value();
                m_rows = opened.prepared.rows;
                const int count = m_rows ? m_rows->count() : 0;
                m_pages = BandPaginator(opened.prepared.report, BandPaginator::a4Twips(), count);
                m_currentRows = opened.firstRows;
                m_pageFailure = opened.failure;
                // Rows that could not be counted: a report of nothing, which says why.
                if (!m_rows || (count == 0 && !opened.failure.isEmpty()))
                    m_setUpFailure = opened.failure;
            }
            // A failed set-up is drawn and told like a failed page. When the rows were counted and
            // only the first page failed, m_setUpFailure stays empty and the other pages can still
            // be turned to.
            if (!m_setUpFailure.isEmpty()) {
                m_pageFailure = m_setUpFailure;
                m_currentRows.clear();
            }
            m_current = 0;
            // A page asked for during the set-up is kept within the pages now known: index 9 in a
            // report of 4 pages becomes 3. jobEnded() below then reads it.
            m_wanted = m_setUpFailure.isEmpty() ? qBound(0, m_wanted, pageCount() - 1) : 0;
            {
                // A new range can change the box's value, which would call showPage() through
                // valueChanged.
                const QSignalBlocker block(m_pageBox);
                m_pageBox->setRange(1, qMax(1, pageCount()));
            }
            m_pageCountLabel->setText(QStringLiteral("/ %1").arg(pageCount()));
            updatePaging();
            layoutPageView();
            tellPageFailure();
            emit pageShown(0);
            jobEnded();
        });
    if (!started)
        closeProgressBox();
}

// Takes a zero-based index, which may lie outside the report, and notes it in m_wanted. While a
// job runs nothing more happens: jobEnded() reads the latest request, and pages asked for in
// between are skipped.
void ReportPreview::showPage(int index)
{
    // A page asked for before the rows are counted is read once they are.
    if (!m_setUp) {
        // Only the lower end can be bounded yet; the set-up's callback applies the upper one.
        m_wanted = qMax(0, index);
        return;
    }
    if (!m_setUpFailure.isEmpty())
        return;
    index = qBound(0, index, pageCount() - 1);
    m_wanted = index;
    // Done before the busy test, so the page box and buttons follow the request even while an
    // earlier page is being read.
    updatePaging();
    // A page asked for while a job reads is read once it is done.
    if (m_runner->busy() || index == m_current)
        return;
    readPage(index);
}

// Expects a successful set-up, no running job and an index within the report; showPage() and
// jobEnded() see to all three.
void ReportPreview::readPage(int index)
{
    const BandPage page = m_pages.page(index);
    progressBox(QStringLiteral("正在读取……"), kReadingBoxAfterMs);
    // The job holds the row source and the page range itself and reads no member of the window.
    // The callback carries its own index, because m_wanted may have moved on by the time the rows
    // arrive.
    const bool started = m_runner->run<QList<ReportRow>>(
        Db::mainPath(),
        [rows = m_rows, page](const QSqlDatabase &db, JobControl &) -> Result<QList<ReportRow>> {
            QList<ReportRow> read = rows->read(db, page.firstRow, page.rowCount);
            // An empty list alone would not tell a failed read from a page without data.
            if (const QString why = rows->failure(); !why.isEmpty())
                return Result<QList<ReportRow>>::failure(why);
            return read;
        },
        [this, index](JobEnd<QList<ReportRow>> end) {
            closeProgressBox();
            if (end.cancelled) {
                // The page shown stays.
                m_wanted = m_current;
                // With m_wanted back at the page shown nothing is left to fetch, so requests made
                // during the cancelled read are dropped with it.
                updatePaging();
                return;
            }
            m_current = index;
            if (end.result) {
                m_currentRows = *end.result;
                m_pageFailure.clear();
            } else {
                // The failed page is the current one now, so the old page's rows must not stay
                // under its number; the reason is drawn instead.
                m_currentRows.clear();
                m_pageFailure = end.result.error();
            }
            updatePaging();
            // One widget shows all the pages, so the scroll position of the last page would
            // otherwise remain.
            m_pageArea->verticalScrollBar()->setValue(0);
            m_pageView->update();
            tellPageFailure();
            emit pageShown(index);
            jobEnded();
        });
    if (!started)
        closeProgressBox();
    updatePaging();
}

// Enables the controls again and reads a page asked for during the job. If the operator went from
// page 1 to 5 during an export, only page 5 is read.
void ReportPreview::jobEnded()
{
    updatePaging();
    if (m_setUp && m_setUpFailure.isEmpty() && m_wanted != m_current && !m_runner->busy())
        readPage(m_wanted);
}

// Tells a reason once as long as it stays the same: turning through pages that fail alike opens
// one message, while each sheet still draws the reason. A different reason is told again.
void ReportPreview::tellPageFailure()
{
    if (m_pageFailure.isEmpty() || m_pageFailure == m_told)
        return;
    m_told = m_pageFailure;
    prompts().critical(BandPainter::readFailedMessage(m_pageFailure));
}

void ReportPreview::updatePaging()
{
    // After a failed set-up the page controls stay off, but print and export are enabled, so that
    // a click gives the reason.
    const bool paging = m_setUp && m_setUpFailure.isEmpty();
    {
        // Setting the value would otherwise signal valueChanged and come back into showPage().
        const QSignalBlocker block(m_pageBox);
        m_pageBox->setValue(m_wanted + 1);
    }
    m_pageBox->setEnabled(paging);
    m_firstButton->setEnabled(paging && m_wanted > 0);
    m_previousButton->setEnabled(paging && m_wanted > 0);
    m_nextButton->setEnabled(paging && m_wanted < pageCount() - 1);
    m_lastButton->setEnabled(paging && m_wanted < pageCount() - 1);
    // One job at a time: the print and the export wait for the page being read.
    m_printButton->setEnabled(m_setUp && !m_runner->busy());
    m_exportButton->setEnabled(m_setUp && !m_runner->busy());
}

// Gives pixels per twip. At 96 dpi the actual size is 96 / 1440, so a sheet 11906 twips wide takes
// 794 pixels at 100% and 1191 at 150%.
double ReportPreview::scale() const
{
    const QSize paper = m_pages.paper();
    const double actual = logicalDpiX() / 1440.0;
    const double factor = m_zoomBox->currentData().toDouble();
    if (factor > 0)
        return actual * factor;
    const QSize room = m_pageArea->viewport()->size() - QSize(8, 8);
    const double byWidth = double(room.width()) / paper.width();
    // The lower bound keeps the scale positive when the viewport is so small that the room left is
    // zero or less.
    if (factor < 0)
        return qMax(0.01, byWidth);
    // The smaller ratio wins, so both sides fit: for a sheet of 11906 x 16838 in 1000 x 700
    // pixels, 0.084 by width and 0.042 by height give 0.042.
    return qMax(0.01, qMin(byWidth, double(room.height()) / paper.height()));
}

void ReportPreview::layoutPageView()
{
    const QSize paper = m_pages.paper();
    const double s = scale();
    m_pageView->resize(qRound(paper.width() * s) + 3, qRound(paper.height() * s) + 3);
    m_pageView->update();
}

// Runs inside the page view's paint event, so it draws only what is already in memory. A negative
// m_current means that no page has arrived yet.
void ReportPreview::paintShownPage(QPainter &painter, const QRectF &sheet) const
{
    if (m_current < 0)
        BandPainter::paintReading(painter, sheet);
    else if (!m_pageFailure.isEmpty())
        BandPainter::paintFailure(painter, sheet, BandPainter::readFailedMessage(m_pageFailure));
    else
        BandPainter::paintPage(painter, m_pages, m_current, m_currentRows, sheet);
}

void ReportPreview::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        // No test for the ends is needed here, as showPage() bounds the index.
        showPage(m_wanted + 1);
        return;
    case Qt::Key_PageUp:
        showPage(m_wanted - 1);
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
    // Only the two fitted zooms, 0 and -1, depend on the window's size.
    if (m_zoomBox->currentData().toDouble() <= 0)
        layoutPageView();
}

// True means that the print job was started, not that anything was printed; the outcome comes
// later with printed(). Before the set-up has answered, or while another job runs, it gives false
// without a message.
bool ReportPreview::printReport(const QString &printerName)
{
    if (!m_setUp || m_runner->busy())
        return false;
    // Rows that could not be set up print nothing but the reason: nothing is sent.
    if (!m_setUpFailure.isEmpty()) {
        prompts().critical(QStringLiteral("报表没有打印。\n") + BandPainter::readFailedMessage(m_setUpFailure));
        return false;
    }
    progressBox(QStringLiteral("正在打印……"), kWholeReportBoxAfterMs);
    const bool started = m_runner->run<Printed>(
        Db::mainPath(),
        [pages = m_pages, rows = m_rows, printerName](const QSqlDatabase &db, JobControl &job) -> Result<Printed> {
            Printed out;
            const int total = pages.pageCount();
            const Status sent = documentPrinter().printSheets(printerName, pages.report().caption, paperPoints(pages),
                total, [&](QPainter &painter, const QRectF &sheet, int index) {
                    const QString why = BandPainter::readAndPaint(painter, pages, index, *rows, db, sheet);
                    job.report(index + 1, total);
                    // Cancelled: the printer gets no page (a reading the cancel stopped
                    // is no failure of the page).
                    if (job.stopped())
                        return SheetStep::Cancel;
                    // A page that cannot be read prints why, and the print ends there rather
                    // than wait for each page after it.
                    if (!why.isEmpty()) {
                        out.failure = why;
                        out.stoppedAt = index;
                        return SheetStep::Last;
                    }
                    return SheetStep::Next;
                });
            // A print that ended early on an unreadable page can still have been sent, so the two
            // results are kept apart.
            out.sent = sent.ok();
            out.unsent = sent.error();
            return out;
        },
        [this](JobEnd<Printed> end) {
            closeProgressBox();
            // A cancel that came after the print was sent does not count: no message is shown and
            // printed(true) is emitted.
            const bool sent = end.result && end.result->sent;
            if (end.cancelled && !sent)
                prompts().information(cancelledPrintMessage());
            else if (!end.cancelled) {
                // The order of the cases matters: the job itself failed, rows could not be read
                // and nothing was sent, the printer took nothing, and last a print sent but cut
                // short. A stop at index 2 is told as page 3.
                if (!end.result)
                    prompts().critical(QStringLiteral("报表没有打印。\n") + end.result.error());
                else if (!sent && !end.result->failure.isEmpty())
                    prompts().critical(
                        QStringLiteral("报表没有打印。\n") + BandPainter::readFailedMessage(end.result->failure));
                else if (!sent)
                    prompts().warning(QStringLiteral("报表没有打印：")
                        + (end.result->unsent.isEmpty() ? QStringLiteral("打印机不可用。") : end.result->unsent));
                else if (!end.result->failure.isEmpty())
                    prompts().critical(QStringLiteral(
                        "报表没有完整打印：第 %1 页的数据没有读出，这一页印出的是原因，后面的页没有打印。\n%2")
                                           .arg(end.result->stoppedAt + 1)
                                           .arg(end.result->failure));
            }
            emit printed(sent);
            jobEnded();
        });
    if (!started)
        closeProgressBox();
    updatePaging();
    return started;
}

// As with printReport(), true means only that the job was started, and exported() tells whether
// the file was written. The path is used as given; exportClicked() has completed and checked it
// before.
bool ReportPreview::exportPdf(const QString &path)
{
    if (!m_setUp || m_runner->busy())
        return false;
    if (!m_setUpFailure.isEmpty()) {
        prompts().critical(
            QStringLiteral("报表没有导出，没有写入文件。\n") + BandPainter::readFailedMessage(m_setUpFailure));
        return false;
    }
    progressBox(QStringLiteral("正在导出……"), kWholeReportBoxAfterMs);
    const bool started = m_runner->run<Exported>(
        Db::mainPath(),
        [pages = m_pages, rows = m_rows, path](const QSqlDatabase &db, JobControl &job) -> Result<Exported> {
            Exported out;
            out.written = BandPainter::writePdf(
                path, pages, *rows, db, pages.report().caption,
                [&job](int done, int total) {
                    job.report(done, total);
                    return !job.stopped();
                },
                &out.failure);
            return out;
        },
        [this, path](JobEnd<Exported> end) {
            closeProgressBox();
            // Looked at before the cancel, so a file finished in spite of one is still announced.
            // A cancelled export that wrote nothing ends without a message.
            const bool written = end.result && end.result->written;
            // Told as the program's other exports tell it: once on the disk, whole.
            if (written)
                showWhereWritten(path);
            else if (!end.cancelled) {
                if (!end.result)
                    prompts().critical(QStringLiteral("报表没有导出，没有写入文件。\n") + end.result.error());
                else if (!end.result->failure.isEmpty())
                    prompts().critical(QStringLiteral("报表没有导出，没有写入文件。\n")
                        + BandPainter::readFailedMessage(end.result->failure));
                else
                    prompts().warning(
                        QStringLiteral("报表没有导出：无法写入文件 %1").arg(QDir::toNativeSeparators(path)));
            }
            emit exported(written);
            jobEnded();
        });
    if (!started)
        closeProgressBox();
    updatePaging();
    return started;
}

void ReportPreview::printClicked()
{
    (void)printReport(m_printerBox->currentData().toString());
}

void ReportPreview::exportClicked()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString suggested = QDir(documents).filePath(m_pages.report().caption + QStringLiteral(".pdf"));
    QString path = fileDialogs().saveFile(QStringLiteral("导出"), suggested, QStringLiteral("PDF 文件 (*.pdf)"));
    if (path.isEmpty())
        return;
    // A name typed as "list" becomes "list.pdf", while "list.v2" stays as it is, because "v2"
    // counts as a suffix.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    // Asked once the suffix is added, so the check sees the path that will be written, and before
    // the job, so no rows are read for a refused file.
    if (const QString refused = PartFile::refusal(path); !refused.isEmpty()) {
        prompts().warning(QStringLiteral("报表没有导出，没有写入文件。\n") + refused);
        return;
    }
    (void)exportPdf(path);
}
