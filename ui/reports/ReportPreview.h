#pragma once
// The preview window of a banded report: one page at a time, with paging, zoom, printing
// through the printer seam and export to PDF. Only the page on screen is read and drawn,
// so a report of thousands of pages opens at once. Every reading runs as a job beside the
// window (the rows counted at the open, the page shown, the print and the PDF, which the
// job draws as it reads them), with the program's progress box once it takes a moment:
// the window paints what the job brought, and the telephone poll goes on meanwhile, also
// while another PC holds the file.

#include "reports/BandPaginator.h"
#include "reports/ReportRows.h"

#include <QWidget>
#include <functional>
#include <memory>

class JobProgressBox;
class JobRunner;
class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;

// A report after its set-up: its layout with margins and bindings, and its rows.
struct PreparedReport {
    BandReport report;
    std::shared_ptr<ReportRows> rows;
};

class ReportPreview : public QWidget
{
    Q_OBJECT
public:
    // The set-up of a report on the connection of the job that runs it.
    using SetUp = std::function<PreparedReport(const QSqlDatabase &db)>;
    // Shows `design` (caption and size) at once; its set-up and first page come by a job.
    ReportPreview(const BandReport &design, SetUp setUp, QWidget *parent = nullptr);
    ~ReportPreview() override;

    const BandPaginator &paginator() const { return m_pages; }
    // The rows once set up (null before), read by the jobs alone, one at a time.
    const std::shared_ptr<ReportRows> &rows() const { return m_rows; }
    int pageCount() const { return m_pages.pageCount(); }
    // Whether a job reads now: the set-up, a page, the print or the PDF.
    bool busy() const;
    // Whether the set-up has ended (the rows counted, or the reason why they were not).
    bool isSetUp() const { return m_setUp; }
    // The page on screen, from 0 (-1 until the first page has been read).
    int currentPage() const { return m_current; }
    // Its rows, as the job that read it brought them.
    const QList<ReportRow> &pageRows() const { return m_currentRows; }
    // Asks for page `index`: read by a job, and shown (pageShown) once its rows are there.
    void showPage(int index);
    // Screen pixels per twip of the sheet as shown.
    double scale() const;

    // Why the rows of the page shown could not be read ("" when they were); the page then
    // shows it instead of its rows, and the operator is told.
    QString pageFailure() const { return m_pageFailure; }

    // Every page to a printer (empty name: the default one), each read and drawn by a job as
    // it prints. The printer gets the pages once the last is drawn: a print cancelled on
    // its way sends none. The outcome is told to the operator (also a cancel), then by
    // printed(). False when no print was started (a job runs, or the rows could not be set
    // up: told).
    bool printReport(const QString &printerName);
    // Every page into a PDF file, read and written by a job; the file takes `path` only when
    // complete. The outcome is told (the file written as the other exports tell it), then
    // by exported(). False when none was started.
    bool exportPdf(const QString &path);
    // What the operator is told of a print cancelled on its way.
    static QString cancelledPrintMessage()
    {
        return QStringLiteral("报表没有打印：打印已取消，打印机没有收到任何一页。");
    }

    // Draws the page on screen; the page view calls it.
    void paintShownPage(QPainter &painter, const QRectF &sheet) const;

signals:
    // Page `index` shows its rows now (or why they could not be read).
    void pageShown(int index);
    // The print's end: whether the printer took the job.
    void printed(bool sent);
    // The export's end: whether the file was written.
    void exported(bool written);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void startSetUp(SetUp setUp);
    void readPage(int index);
    // After each job: the page asked for meanwhile is read next.
    void jobEnded();
    JobProgressBox *progressBox(const QString &label, int showAfterMs);
    void closeProgressBox();
    void printClicked();
    void exportClicked();
    void layoutPageView();
    // Fully on the screen, frame and caption included, and in its middle.
    void placeOnScreen();
    void updatePaging();
    void tellPageFailure();

    BandPaginator m_pages;
    std::shared_ptr<ReportRows> m_rows; // read by the jobs alone, one at a time
    bool m_setUp = false;
    QString m_setUpFailure; // why the rows could not be set up
    int m_current = -1;
    int m_wanted = 0; // the page asked for
    QList<ReportRow> m_currentRows;
    QString m_pageFailure;
    QString m_told; // the last failure the operator was told of

    JobRunner *m_runner;
    JobProgressBox *m_progress = nullptr;
    QComboBox *m_printerBox;
    QToolButton *m_printButton;
    QToolButton *m_exportButton;
    QComboBox *m_zoomBox;
    QToolButton *m_firstButton;
    QToolButton *m_previousButton;
    QSpinBox *m_pageBox;
    QLabel *m_pageCountLabel;
    QToolButton *m_nextButton;
    QToolButton *m_lastButton;
    QScrollArea *m_pageArea;
    QWidget *m_pageView;
};
