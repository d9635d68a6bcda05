/*
 * Works out by arithmetic alone where each band of a report falls on paper. The constructor
 * derives from the margins and section heights where rows start and how many fit, on the first
 * page and on later ones. Page count, row lookup and page() all use those same numbers, so they
 * agree with one another. page() gives the bands of one page, and items() turns these into placed
 * items.
 */
#include "BandPaginator.h"

#include <limits>

namespace
{
constexpr int kUnlimited = std::numeric_limits<int>::max();

int capacityBetween(int top, int bottom, int detail)
{
    // Rows without height take no space, so all of them fit on the first page; this also keeps
    // zero out of the division.
    if (detail <= 0)
        return kUnlimited;
    // A band taller than the page still gets a page of its own rather than none at all.
    return qMax(1, (bottom - top) / detail);
}
}

BandPaginator::BandPaginator(BandReport report, QSize paperTwips, int rowCount)
    : m_report(std::move(report))
    , m_paper(paperTwips)
    , m_rows(qMax(0, rowCount))
{
    const ReportMargins &m = m_report.margins;
    const int pageHeader = m_report.height(SectionKind::PageHeader);
    m_detail = m_report.height(SectionKind::Detail);
    m_bodyBottom = m_paper.height() - m.bottom - m_report.height(SectionKind::PageFooter);
    m_firstTop = m.top + m_report.height(SectionKind::ReportHeader) + pageHeader;
    m_otherTop = m.top + pageHeader;
    m_firstCapacity = capacityBetween(m_firstTop, m_bodyBottom, m_detail);
    m_capacity = capacityBetween(m_otherTop, m_bodyBottom, m_detail);
}

QSize BandPaginator::a4Twips()
{
    // A4 in whole points (210 x 297 mm), as the printing system rounds it.
    return QSize(595 * 20, 842 * 20);
}

int BandPaginator::detailPages() const
{
    if (m_rows <= m_firstCapacity)
        return 1;
    const qint64 rest = qint64(m_rows) - m_firstCapacity;
    // Rounds up: with capacities 10 and 20, 31 rows leave 21, and (21 + 19) / 20 gives 2 more
    // pages, 3 in all. The sum is 64-bit because a large capacity could overflow an int.
    return 1 + int((rest + m_capacity - 1) / m_capacity);
}

int BandPaginator::lastDetailBottom() const
{
    const int pages = detailPages();
    if (pages == 1)
        return m_firstTop + m_rows * qMax(0, m_detail);
    // In the same example 31 - 10 - 1 * 20 leaves 1 row on the third page.
    const int onLast = m_rows - m_firstCapacity - (pages - 2) * m_capacity;
    return m_otherTop + onLast * qMax(0, m_detail);
}

bool BandPaginator::footerFitsAfterRows() const
{
    const int footer = m_report.height(SectionKind::ReportFooter);
    // A report footer too tall for the space left goes whole onto an extra page, which pageCount()
    // adds.
    return footer == 0 || lastDetailBottom() + footer <= m_bodyBottom;
}

int BandPaginator::pageCount() const
{
    return detailPages() + (footerFitsAfterRows() ? 0 : 1);
}

int BandPaginator::pageOfRow(int row) const
{
    if (row < m_firstCapacity)
        return 0;
    // With capacities 10 and 20, rows 10 to 29 give page 1 and row 30 gives page 2.
    return 1 + (row - m_firstCapacity) / m_capacity;
}

BandPage BandPaginator::page(int index) const
{
    BandPage p;
    p.index = index;
    // An index out of range gives a page without bands.
    if (index < 0 || index >= pageCount())
        return p;

    const int pages = detailPages();
    auto place = [&](SectionKind kind, int top) {
        const int s = m_report.sectionIndex(kind);
        if (s >= 0 && m_report.sections.at(s).height > 0)
            p.bands.append({ s, top, -1 });
    };

    int y = m_report.margins.top;
    if (index == 0) {
        place(SectionKind::ReportHeader, y);
        y += m_report.height(SectionKind::ReportHeader);
    }
    place(SectionKind::PageHeader, y);
    y += m_report.height(SectionKind::PageHeader);

    if (index < pages) {
        p.firstRow = index == 0 ? 0 : m_firstCapacity + (index - 1) * m_capacity;
        const int capacity = index == 0 ? m_firstCapacity : m_capacity;
        p.rowCount = qMax(0, qMin(capacity, m_rows - p.firstRow));
        const int detail = m_report.sectionIndex(SectionKind::Detail);
        if (detail >= 0 && m_detail > 0)
            for (int r = 0; r < p.rowCount; ++r)
                p.bands.append({ detail, y + r * m_detail, p.firstRow + r });
        y += p.rowCount * qMax(0, m_detail);
    } else {
        // The extra footer page holds no rows, so its first row lies just past the last one.
        p.firstRow = m_rows;
    }

    const bool lastPage = index == pageCount() - 1;
    // Here y is just below the rows, or below the page header on the extra page.
    if (lastPage)
        place(SectionKind::ReportFooter, y);
    place(SectionKind::PageFooter, m_bodyBottom);
    return p;
}

QList<PlacedItem> BandPaginator::items(const BandPage &page) const
{
    QList<PlacedItem> out;
    const int left = m_report.margins.left;
    for (const PlacedBand &band : page.bands) {
        const ReportSection &s = m_report.sections.at(band.section);
        // The item pointers lead into this paginator's own report, so they must not outlive it.
        for (const ReportItem &item : s.items)
            out.append({ &item, item.rect().translated(left, band.top), band.row });
    }
    return out;
}
