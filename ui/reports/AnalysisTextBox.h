#pragma once
// The text table of an analysis. It keeps the text exactly as the analysis wrote it
// (CR LF line ends and TABs), which is also what is printed and copied. On screen each TAB
// goes to the start of its column, set past the widest cell of the column before it, so
// every figure stands under its heading whatever the length of the names.
//
// A table can run to hundreds of thousands of lines: the box keeps only where each line
// starts in the one text, measures cells from a per-character advance cache and paints
// only the lines on show. Selection is by whole lines.

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QHash>
#include <QList>
#include <QString>
#include <vector>

class QFontMetricsF;
class QMenu;

class AnalysisTextBox : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit AnalysisTextBox(QWidget *parent = nullptr);

    void setTableText(const QString &text);
    QString tableText() const { return m_text; }

    // The layout as painted: lines split at the line ends, and the x of each cell after a
    // TAB, measured from where the line's first cell starts.
    int lineCount() const { return int(m_lines.size()); }
    QString lineText(int line) const;
    QList<qreal> cellStarts(int line) const;
    // Where a line stands in the viewport, and the line under a point of the viewport
    // (-1 off the lines).
    QRect lineRect(int line) const;
    int lineAt(const QPoint &viewportPoint) const;
    int firstVisibleLine() const;
    // The last line shown whole.
    int lastVisibleLine() const;

    // The selected lines, first to last; -1, -1 without a selection.
    int selectionFirst() const;
    int selectionLast() const;
    // The selected lines as written, joined by their own line ends.
    QString selectedText() const;

public slots:
    void selectAll();
    void copy();
    void clearSelection();

protected:
    bool event(QEvent *e) override;
    void changeEvent(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void timerEvent(QTimerEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Line {
        qsizetype start;
        qsizetype length;
    };

    QStringView lineView(int line) const;
    void indexLines();
    void measure();
    qreal cellWidth(const QFontMetricsF &metrics, QStringView cell);
    qreal advanceOf(const QFontMetricsF &metrics, char16_t c);
    void updateScrollBars();
    int wholeLinesShown() const;
    int lineHeight() const { return m_lineHeight; }
    int clampedLineAt(int viewportY) const;
    void selectTo(int line);
    QMenu *contextMenu();

    QString m_text;
    std::vector<Line> m_lines;
    QList<qreal> m_columnStarts; // x of column 1, 2, ...; column 0 starts at 0
    qreal m_widestLine = 0;
    int m_lineHeight = 1;
    // Advance of each BMP character in the box's font; NaN not yet measured, negative for
    // a character whose cell is measured whole (marks, joiners, scripts that shape).
    std::vector<qreal> m_advance;
    QHash<char32_t, qreal> m_pairAdvance; // beyond the BMP, by code point
    int m_anchor = -1;
    int m_current = -1;
    bool m_dragging = false;
    int m_dragY = 0;
    QBasicTimer m_autoScroll;
};
