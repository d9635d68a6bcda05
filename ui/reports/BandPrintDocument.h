#pragma once
// A banded report as a text document, for the printer seam (which prints documents):
// each page of the report is one object on a page of its own, drawn by the report's
// painter when the document prints, so the rows of a page are read only then.

#include "reports/BandPaginator.h"
#include "reports/ReportRows.h"

#include <QObject>
#include <QTextDocument>
#include <QTextObjectInterface>
#include <memory>

class BandPrintDocument : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    BandPrintDocument(const BandPaginator &pages, std::shared_ptr<ReportRows> rows, const QString &title);

    QTextDocument &document() { return m_document; }
    // How many report pages have been drawn (each print draws every page once).
    int pagesDrawn() const { return m_pagesDrawn; }
    // Why the rows of a page drawn could not be read ("" when every page's were): such a
    // page prints that instead of its rows.
    QString failure() const { return m_failure; }

    QSizeF intrinsicSize(QTextDocument *doc, int posInDocument, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int posInDocument,
        const QTextFormat &format) override;

    static constexpr int kPageObject = QTextFormat::UserObject + 104;
    static constexpr int kPageProperty = QTextFormat::UserProperty + 1;

private:
    QSizeF sheetSize() const;

    const BandPaginator &m_pages;
    std::shared_ptr<ReportRows> m_rows;
    QTextDocument m_document;
    int m_pagesDrawn = 0;
    QString m_failure;
};
