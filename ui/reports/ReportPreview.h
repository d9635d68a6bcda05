#pragma once
// The preview window of a banded report: one page at a time, with paging, zoom, printing
// through the printer seam and export to PDF. Only the page on screen is read and drawn,
// so a report of thousands of pages opens at once.

#include "reports/BandPaginator.h"
#include "reports/ReportRows.h"

#include <QWidget>
#include <memory>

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
    explicit ReportPreview(PreparedReport prepared, QWidget *parent = nullptr);
    ~ReportPreview() override;

    const BandPaginator &paginator() const { return m_pages; }
    const std::shared_ptr<ReportRows> &rows() const { return m_rows; }
    int pageCount() const { return m_pages.pageCount(); }
    int currentPage() const { return m_current; } // from 0
    void showPage(int index);
    // Screen pixels per twip of the sheet as shown.
    double scale() const;

    // Why the rows of the page shown could not be read ("" when they were); the page then
    // shows it instead of its rows, and the operator is told.
    QString pageFailure() const { return m_pageFailure; }

    // Every page to a printer (empty name: the default one); false when it could not print.
    // `failure` (may be null) says why when the rows could not be read (then nothing is
    // printed when none could, and a page whose rows could not be read prints that).
    bool printReport(const QString &printerName, QString *failure = nullptr);
    // Every page into a PDF file; false when no file was written (`cancelled` tells whether
    // the user stopped it, `failure` why when the rows of a page could not be read).
    bool exportPdf(const QString &path, bool *cancelled = nullptr, QString *failure = nullptr);

    // Draws the page on screen; the page view calls it.
    void paintShownPage(QPainter &painter, const QRectF &sheet) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void printClicked();
    void exportClicked();
    void layoutPageView();
    // Fully on the screen, frame and caption included, and in its middle.
    void placeOnScreen();
    void updatePaging();

    BandPaginator m_pages;
    std::shared_ptr<ReportRows> m_rows;
    int m_current = -1;
    QList<ReportRow> m_currentRows;
    QString m_pageFailure;
    QString m_told; // the last failure the operator was told of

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
