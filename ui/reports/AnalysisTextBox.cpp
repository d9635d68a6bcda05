/*
 * Lays out and paints a tab-separated text as aligned columns, with selection by whole lines. New
 * text is first cut into line positions by indexLines, then measure finds the column starts and
 * the widest line, and updateScrollBars turns those into ranges; each step reads what the one
 * before it left, so the order matters. Painting, hit testing and selection all work from the
 * vertical bar's value, which is the index of the top line. The selection is the pair m_anchor and
 * m_current, either both -1 or both valid line indexes.
 */
#include "AnalysisTextBox.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <cmath>
#include <limits>

namespace
{

// Space around the text inside the frame, as the plain text box it replaces had.
constexpr int kMargin = 4;

// Markers in the advance cache besides a measured advance.
constexpr qreal kWholeCell = -1; // the cell is measured whole
// Both markers are negative, so a test for zero or more tells a real advance from a marker.
constexpr qreal kHighSurrogate = -2; // measured with the character after it

// Whether a character's advance alone is what it adds to a cell: not when it joins,
// combines or reorders with its neighbours.
bool standsAlone(char32_t c)
{
    // The category is tested before the script, since a combining mark or a control character may
    // belong to a script accepted below and still change the width of its neighbours.
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_NotAssigned:
        return false;
    default:
        break;
    }
    switch (QChar::script(c)) {
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Bopomofo:
        return true;
    default:
        return false; // scripts that shape, or run right to left
    }
}

}

// Runs the same measure and update steps as a new text does, so the line height and the ranges
// hold before any text is set.
AnalysisTextBox::AnalysisTextBox(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    verticalScrollBar()->setSingleStep(1); // the vertical bar counts lines
    horizontalScrollBar()->setSingleStep(20);
    measure();
    updateScrollBars();
}

// The selection and a running drag hold line indexes of the old text, so they are dropped before
// the new lines are indexed; an index kept from a longer text would reach past m_lines.
void AnalysisTextBox::setTableText(const QString &text)
{
    m_text = text;
    m_anchor = m_current = -1;
    m_dragging = false;
    m_autoScroll.stop();
    indexLines();
    measure();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
}

// Ends a line at LF, CR or CR LF and stores positions only. "ab\r\ncd" gives { 0, 2 } and { 4, 2
// }: the CR at 2 closes the first line, the LF is skipped and the next line starts at 4.
void AnalysisTextBox::indexLines()
{
    m_lines.clear();
    const QChar *s = m_text.constData();
    const qsizetype n = m_text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (c != u'\n' && c != u'\r')
            continue;
        m_lines.push_back({ start, i - start });
        if (c == u'\r' && i + 1 < n && s[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // What follows the last line end is a line too, so a text ending in CR LF has an empty last
    // line. Only an empty text has no lines at all.
    m_lines.push_back({ start, n - start });
    if (m_text.isEmpty())
        m_lines.clear();
}

// The view points into m_text and lasts only as long as that text is unchanged. The index isn't
// checked here; callers pass one below lineCount().
QStringView AnalysisTextBox::lineView(int line) const
{
    const Line &l = m_lines[size_t(line)];
    return QStringView(m_text).mid(l.start, l.length);
}

QString AnalysisTextBox::lineText(int line) const
{
    if (line < 0 || line >= lineCount())
        return QString();
    return lineView(line).toString();
}

// Needs the 65536 entries that measure sets up while there are lines, one for each char16_t value,
// so the index can't run over. NaN means not asked yet; the answer, a width or a marker, is kept
// until the next measure.
qreal AnalysisTextBox::advanceOf(const QFontMetricsF &metrics, char16_t c)
{
    qreal &cached = m_advance[c];
    if (std::isnan(cached)) {
        if (QChar::isHighSurrogate(c))
            cached = kHighSurrogate;
        else
            cached = standsAlone(c) ? metrics.horizontalAdvance(QChar(c)) : kWholeCell;
    }
    return cached;
}

// Adds up cached advances, so a cell of two characters 7 and 8 wide comes to 15 without laying out
// any text. The first character that can't be added alone drops the sum and has the whole cell
// measured instead.
qreal AnalysisTextBox::cellWidth(const QFontMetricsF &metrics, QStringView cell)
{
    qreal width = 0;
    const qsizetype n = cell.size();
    for (qsizetype i = 0; i < n; ++i) {
        const qreal advance = advanceOf(metrics, cell[i].unicode());
        if (advance >= 0) {
            width += advance;
            continue;
        }
        // A surrogate pair is looked up as one code point and takes two places in the cell, hence
        // the extra step of i. A high surrogate without its partner falls through to the
        // whole-cell measurement.
        if (advance == kHighSurrogate && i + 1 < n && cell[i + 1].isLowSurrogate()) {
            const char32_t c = QChar::surrogateToUcs4(cell[i], cell[i + 1]);
            auto found = m_pairAdvance.constFind(c);
            if (found == m_pairAdvance.constEnd())
                found = m_pairAdvance.insert(
                    c, standsAlone(c) ? metrics.horizontalAdvance(cell.mid(i, 2).toString()) : kWholeCell);
            if (*found >= 0) {
                width += *found;
                ++i;
                continue;
            }
        }
        return metrics.horizontalAdvance(cell.toString());
    }
    return width;
}

// Walks the whole text, so it runs only on a new text or a new font, not on scrolling or resizing.
// Both caches are reset first because their advances belong to the font they were measured in.
void AnalysisTextBox::measure()
{
    const QFontMetricsF metrics(font());
    // At least 1, because the line height is a divisor wherever a pixel position is turned into a
    // line.
    m_lineHeight = qMax(1, qCeil(metrics.lineSpacing()));
    m_pairAdvance.clear();
    if (lineCount())
        m_advance.assign(0x10000, std::numeric_limits<qreal>::quiet_NaN());
    else
        m_advance = {}; // an empty box holds no cache

    // Per column, the widest cell that a TAB follows and the widest that ends its line.
    QList<qreal> widest;
    // Cells that end their line are kept apart: nothing stands to their right, so a long closing
    // remark widens the scroll range but pushes no column away.
    QList<qreal> widestLast;
    for (int line = 0; line < lineCount(); ++line) {
        const QStringView text = lineView(line);
        qsizetype from = 0;
        for (qsizetype column = 0;; ++column) {
            const qsizetype tab = text.indexOf(QLatin1Char('\t'), from);
            const qreal w = cellWidth(metrics, text.mid(from, (tab < 0 ? text.size() : tab) - from));
            QList<qreal> &of = tab < 0 ? widestLast : widest;
            if (of.size() <= column)
                of.resize(column + 1, 0);
            of[column] = qMax(of[column], w);
            if (tab < 0)
                break;
            from = tab + 1;
        }
    }
    // Columns are set apart by the width of four zeros. With a gap of 32 and widest cells of 30
    // and 50 before a TAB, column 1 starts at 62 and column 2 at 62 + 50 + 32 = 144.
    const qreal gap = metrics.horizontalAdvance(QStringLiteral("0000"));
    m_columnStarts.clear();
    qreal at = 0;
    for (const qreal w : std::as_const(widest)) {
        at += w + gap;
        m_columnStarts.append(at);
    }
    // The widest line is the furthest end of a closing cell: one 40 wide in column 2, which starts
    // at 144, gives 184. A closing cell in column n has n TABs before it, so m_columnStarts has
    // the entry asked for.
    m_widestLine = 0;
    for (qsizetype column = 0; column < widestLast.size(); ++column)
        m_widestLine = qMax(m_widestLine, (column ? m_columnStarts.at(column - 1) : 0) + widestLast.at(column));
}

// One entry for each TAB of the line; a line without TABs, or an index off the lines, gives an
// empty list.
QList<qreal> AnalysisTextBox::cellStarts(int line) const
{
    QList<qreal> starts;
    if (line < 0 || line >= lineCount())
        return starts;
    const QStringView text = lineView(line);
    for (qsizetype tab = text.indexOf(QLatin1Char('\t')); tab >= 0; tab = text.indexOf(QLatin1Char('\t'), tab + 1))
        starts.append(m_columnStarts.at(starts.size()));
    return starts;
}

// Counts only lines that fit whole between the two margins: 208 pixels with lines of 20 give (208
// - 8) / 20 = 10. A very low viewport still counts as one, so a page step is never zero.
int AnalysisTextBox::wholeLinesShown() const
{
    return qMax(1, (viewport()->height() - 2 * kMargin) / lineHeight());
}

int AnalysisTextBox::firstVisibleLine() const
{
    return lineCount() ? verticalScrollBar()->value() : -1;
}

int AnalysisTextBox::lastVisibleLine() const
{
    return lineCount() ? qMin(lineCount() - 1, firstVisibleLine() + wholeLinesShown() - 1) : -1;
}

// Relative to the top line, so a line scrolled out above gets a negative top; no check is made
// that the line exists.
QRect AnalysisTextBox::lineRect(int line) const
{
    return QRect(0, kMargin + (line - verticalScrollBar()->value()) * lineHeight(), viewport()->width(), lineHeight());
}

int AnalysisTextBox::lineAt(const QPoint &viewportPoint) const
{
    // Tested before the division, which rounds toward zero and would count a point in the top
    // margin as the first line shown.
    if (viewportPoint.y() < kMargin)
        return -1;
    const int line = verticalScrollBar()->value() + (viewportPoint.y() - kMargin) / lineHeight();
    return line < lineCount() ? line : -1;
}

int AnalysisTextBox::clampedLineAt(int viewportY) const
{
    if (!lineCount())
        return -1;
    const int line = verticalScrollBar()->value() + (qMax(viewportY, kMargin) - kMargin) / lineHeight();
    return qBound(0, line, lineCount() - 1);
}

// The vertical range ends where the last line is shown whole: 100 lines with 10 on show give 0 to
// 90. It must run again whenever the lines, the font or the viewport size change.
void AnalysisTextBox::updateScrollBars()
{
    QScrollBar *v = verticalScrollBar();
    const int shown = wholeLinesShown();
    v->setRange(0, qMax(0, lineCount() - shown));
    v->setPageStep(shown);
    QScrollBar *h = horizontalScrollBar();
    const int width = qCeil(m_widestLine) + 2 * kMargin;
    h->setRange(0, qMax(0, width - viewport()->width()));
    h->setPageStep(viewport()->width());
}

void AnalysisTextBox::resizeEvent(QResizeEvent *e)
{
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
}

// Replaces the base class's handling of a scroll: nothing is shifted, the lines are painted again
// from the new bar values.
void AnalysisTextBox::scrollContentsBy(int, int)
{
    viewport()->update();
}

void AnalysisTextBox::changeEvent(QEvent *e)
{
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        measure();
        updateScrollBars();
        viewport()->update();
    }
}

void AnalysisTextBox::paintEvent(QPaintEvent *e)
{
    QPainter p(viewport());
    p.setFont(font());
    const QPalette &pal = palette();
    const qreal ascent = QFontMetricsF(font()).ascent();
    const qreal x0 = kMargin - horizontalScrollBar()->value();
    const int right = viewport()->width();
    const int first = selectionFirst();
    const int last = selectionLast();
    const int bottom = e->rect().bottom();
    // Starts at the line under the top of the area to repaint and stops below its bottom, so the
    // cost follows the height of that area and not the length of the text.
    for (int line = qMax(0, clampedLineAt(e->rect().top())); line < lineCount(); ++line) {
        const QRect r = lineRect(line);
        if (r.top() > bottom)
            break;
        const bool selected = line >= first && line <= last && first >= 0;
        if (selected)
            p.fillRect(r, pal.brush(QPalette::Highlight));
        p.setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QStringView text = lineView(line);
        const qreal y = r.top() + ascent;
        qsizetype from = 0;
        for (qsizetype column = 0;; ++column) {
            // Column starts only grow to the right, so the first one past the right edge ends the
            // line.
            const qreal x = x0 + (column ? m_columnStarts.at(column - 1) : 0);
            if (x >= right)
                break;
            const qsizetype tab = text.indexOf(QLatin1Char('\t'), from);
            // The string handed to drawText borrows the characters of m_text instead of copying
            // them; it mustn't be kept after the call.
            const qsizetype end = tab < 0 ? text.size() : tab;
            if (end > from)
                p.drawText(QPointF(x, y), QString::fromRawData(text.data() + from, end - from));
            if (tab < 0)
                break;
            from = tab + 1;
        }
    }
}

int AnalysisTextBox::selectionFirst() const
{
    return m_anchor < 0 ? -1 : qMin(m_anchor, m_current);
}

int AnalysisTextBox::selectionLast() const
{
    return m_anchor < 0 ? -1 : qMax(m_anchor, m_current);
}

// Takes one piece of m_text from the start of the first line to the end of the last. The line ends
// between them come along as written; the one after the last line doesn't.
QString AnalysisTextBox::selectedText() const
{
    if (m_anchor < 0)
        return QString();
    const Line &first = m_lines[size_t(selectionFirst())];
    const Line &last = m_lines[size_t(selectionLast())];
    return m_text.mid(first.start, last.start + last.length - first.start);
}

void AnalysisTextBox::selectAll()
{
    if (!lineCount())
        return;
    m_anchor = 0;
    m_current = lineCount() - 1;
    viewport()->update();
}

void AnalysisTextBox::clearSelection()
{
    m_anchor = m_current = -1;
    viewport()->update();
}

void AnalysisTextBox::copy()
{
    if (m_anchor >= 0)
        QGuiApplication::clipboard()->setText(selectedText());
}

// Moves only the far end of the selection; m_anchor stays. An unchanged line returns early, which
// spares a repaint on each small mouse move.
void AnalysisTextBox::selectTo(int line)
{
    if (line == m_current)
        return;
    m_current = line;
    viewport()->update();
}

bool AnalysisTextBox::event(QEvent *e)
{
    // The box's own keys come before the window's shortcuts.
    if (e->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt deliver the keys as an ordinary key press, so they reach
        // keyPressEvent instead of setting off a shortcut.
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->matches(QKeySequence::Copy) || k->matches(QKeySequence::SelectAll)) {
            e->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

void AnalysisTextBox::keyPressEvent(QKeyEvent *e)
{
    if (e->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (e->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    QScrollBar *v = verticalScrollBar();
    QScrollBar *h = horizontalScrollBar();
    // Arrows and paging keys on the number pad carry the keypad modifier; without removing it they
    // wouldn't count as plain keys.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool plain = mods == Qt::NoModifier;
    // The plain keys that step a bar.
    static const struct {
        int key;
        bool vertical;
        QAbstractSlider::SliderAction action;
    } steps[] = {
        { Qt::Key_Up, true, QAbstractSlider::SliderSingleStepSub },
        { Qt::Key_Down, true, QAbstractSlider::SliderSingleStepAdd },
        { Qt::Key_PageUp, true, QAbstractSlider::SliderPageStepSub },
        { Qt::Key_PageDown, true, QAbstractSlider::SliderPageStepAdd },
        { Qt::Key_Left, false, QAbstractSlider::SliderSingleStepSub },
        { Qt::Key_Right, false, QAbstractSlider::SliderSingleStepAdd },
    };
    if (plain) {
        for (const auto &step : steps) {
            if (step.key == e->key()) {
                (step.vertical ? v : h)->triggerAction(step.action);
                return;
            }
        }
    }
    // Home and End go to the first and the last line; with Ctrl, to the line's start too.
    const bool home = e->key() == Qt::Key_Home;
    if ((home || e->key() == Qt::Key_End) && (plain || mods == Qt::ControlModifier)) {
        v->triggerAction(home ? QAbstractSlider::SliderToMinimum : QAbstractSlider::SliderToMaximum);
        if (mods == Qt::ControlModifier)
            h->triggerAction(QAbstractSlider::SliderToMinimum);
        return;
    }
    // A key not used here is left to the parent widget.
    e->ignore();
}

void AnalysisTextBox::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || !lineCount()) {
        e->ignore();
        return;
    }
    const int line = clampedLineAt(e->position().toPoint().y());
    // With Shift the old anchor stays and the selection grows or shrinks to the clicked line;
    // without Shift, or with nothing selected yet, the click starts a new selection.
    if (!(e->modifiers() & Qt::ShiftModifier) || m_anchor < 0)
        m_anchor = line;
    m_current = line;
    m_dragging = true;
    m_dragY = e->position().toPoint().y();
    viewport()->update();
}

void AnalysisTextBox::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_dragging || !(e->buttons() & Qt::LeftButton))
        return;
    // Kept for timerEvent, which has no mouse position of its own and must go on scrolling while
    // the mouse rests outside the box.
    m_dragY = e->position().toPoint().y();
    selectTo(clampedLineAt(m_dragY));
    // Dragged above or below the lines on show: they run on while the button is held.
    if (m_dragY < 0 || m_dragY >= viewport()->height())
        m_autoScroll.start(50, this);
    else
        m_autoScroll.stop();
}

void AnalysisTextBox::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || !m_dragging)
        return;
    m_dragging = false;
    m_autoScroll.stop();
    // On platforms with a separate mouse selection, such as X11, the finished drag is offered
    // there; the ordinary clipboard changes only through copy.
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection() && m_anchor >= 0)
        clipboard->setText(selectedText(), QClipboard::Selection);
}

void AnalysisTextBox::timerEvent(QTimerEvent *e)
{
    if (e->timerId() != m_autoScroll.timerId()) {
        QAbstractScrollArea::timerEvent(e);
        return;
    }
    QScrollBar *v = verticalScrollBar();
    // The timer runs only while the drag is above or below the viewport, so not above means below.
    // The bar moves first and the selection then follows to the line that has come to the edge.
    if (m_dragY < 0) {
        v->triggerAction(QAbstractSlider::SliderSingleStepSub);
        selectTo(firstVisibleLine());
    } else {
        v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        selectTo(lastVisibleLine());
    }
}

// The entries are enabled for the state at this moment, so a menu is built for each opening.
QMenu *AnalysisTextBox::contextMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("textMenu"));
    QAction *copyAction = menu->addAction(QStringLiteral("复制"), QKeySequence::Copy, this, &AnalysisTextBox::copy);
    copyAction->setObjectName(QStringLiteral("copy"));
    copyAction->setEnabled(m_anchor >= 0);
    QAction *all = menu->addAction(QStringLiteral("全选"), QKeySequence::SelectAll, this, &AnalysisTextBox::selectAll);
    all->setObjectName(QStringLiteral("selectAll"));
    all->setEnabled(lineCount() > 0);
    return menu;
}

void AnalysisTextBox::contextMenuEvent(QContextMenuEvent *e)
{
    QMenu *menu = contextMenu();
    // popup returns at once, so the menu can't be deleted here; it deletes itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}
