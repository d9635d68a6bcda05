#pragma once
// Lays a banded report out on pages, from the paper size and the number of rows alone:
// any page can be laid out, and the page count known, without reading a row or laying
// out the pages before it. The report header opens the first page, the page header and
// page footer go on every page, one detail band per row, the report footer after the
// last row. A band is never split over two pages; a section of height 0 takes no space.

#include "BandReport.h"

#include <QList>
#include <QRect>
#include <QSize>

struct PlacedBand {
    int section = -1; // index into the report's sections
    int top = 0; // twips from the top of the paper
    int row = -1; // detail bands: the row they show
};

struct PlacedItem {
    const ReportItem *item = nullptr;
    QRect rect; // twips on the paper
    int row = -1; // the row a detail item shows
};

struct BandPage {
    int index = 0;
    int firstRow = 0;
    int rowCount = 0;
    QList<PlacedBand> bands;
};

class BandPaginator
{
public:
    BandPaginator(BandReport report, QSize paperTwips, int rowCount);

    // The paper the reports use: A4 upright.
    static QSize a4Twips();

    const BandReport &report() const { return m_report; }
    QSize paper() const { return m_paper; }
    int rowCount() const { return m_rows; }
    int pageCount() const;
    int rowsOnFirstPage() const { return m_firstCapacity; }
    int rowsPerPage() const { return m_capacity; } // pages after the first
    int pageOfRow(int row) const;
    BandPage page(int index) const;
    // The page's items, placed on the paper.
    QList<PlacedItem> items(const BandPage &page) const;

private:
    int detailPages() const;
    int lastDetailBottom() const; // where the last page's rows end
    bool footerFitsAfterRows() const;

    BandReport m_report;
    QSize m_paper;
    int m_rows;
    int m_bodyBottom = 0; // the lowest a band may reach: above the page footer and bottom margin
    int m_firstTop = 0; // where rows start on the first page
    int m_otherTop = 0; // where rows start on later pages
    int m_detail = 0;
    int m_firstCapacity = 0;
    int m_capacity = 0;
};
