#include "BandPrintDocument.h"

#include "BandPainter.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextFrame>

BandPrintDocument::BandPrintDocument(const BandPaginator &pages, std::shared_ptr<ReportRows> rows, const QString &title)
    : m_pages(pages)
    , m_rows(std::move(rows))
{
    m_document.setMetaInformation(QTextDocument::DocumentTitle, title);
    m_document.setDocumentMargin(0);
    // The document's page is the report's sheet (in the document's units, 96 to the inch),
    // so printing scales one sheet onto one printed page.
    m_document.setPageSize(sheetSize());
    m_document.documentLayout()->registerHandler(kPageObject, this);

    QTextCursor cursor(&m_document);
    for (int i = 0; i < m_pages.pageCount(); ++i) {
        QTextBlockFormat block;
        block.setTopMargin(0);
        block.setBottomMargin(0);
        if (i > 0)
            block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        if (i == 0)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block);
        QTextCharFormat object;
        object.setObjectType(kPageObject);
        object.setProperty(kPageProperty, i);
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), object);
    }
}

QSizeF BandPrintDocument::sheetSize() const
{
    const QSize paper = m_pages.paper();
    return QSizeF(paper.width() / 15.0, paper.height() / 15.0);
}

QSizeF BandPrintDocument::intrinsicSize(QTextDocument *, int, const QTextFormat &)
{
    // A hair short of the page, so the line that holds it never spills onto the next one.
    const QSizeF sheet = sheetSize();
    return QSizeF(sheet.width() - 1, sheet.height() - 2);
}

void BandPrintDocument::drawObject(
    QPainter *painter, const QRectF &rect, QTextDocument *, int, const QTextFormat &format)
{
    const QRectF sheet(rect.topLeft(), sheetSize());
    // Printing draws every object that touches the printed page, so a neighbouring sheet
    // that grazes its edge is skipped: it is drawn on its own page.
    if (painter->hasClipping() && (painter->clipBoundingRect() & sheet).height() < sheet.height() / 2)
        return;
    const int index = format.property(kPageProperty).toInt();
    const BandPage page = m_pages.page(index);
    const QList<ReportRow> rows = m_rows ? m_rows->read(page.firstRow, page.rowCount) : QList<ReportRow>();
    if (const QString why = m_rows ? m_rows->failure() : QString(); !why.isEmpty()) {
        m_failure = why;
        BandPainter::paintFailure(*painter, sheet, BandPainter::readFailedMessage(why));
    } else {
        BandPainter::paintPage(*painter, m_pages, index, rows, sheet);
    }
    ++m_pagesDrawn;
}
