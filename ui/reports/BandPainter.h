#pragma once
// Draws the pages of a banded report on any paint device: the preview, a PDF file, a printer.

#include "reports/BandPaginator.h"
#include "reports/ReportRows.h"

#include <QFont>
#include <QRectF>
#include <functional>

class QPainter;

class BandPainter
{
public:
    // Draws page `index`. `target` is the whole sheet in the painter's coordinates; `rows`
    // are the page's rows, its first row first.
    static void paintPage(
        QPainter &painter, const BandPaginator &pages, int index, const QList<ReportRow> &rows, const QRectF &target);

    // The font of a report item in points; the layouts name Arial, and the Chinese values
    // need a font that has them, so the installed CJK fonts follow it.
    static QFont font(const ReportFont &f);
    // What an item shows: a label its caption, a text box its field of the row.
    static QString text(const ReportItem &item, const ReportRow &row);

    // In place of a page whose rows could not be read: what the operator is to know, so
    // the page does not pass for one without data.
    static void paintFailure(QPainter &painter, const QRectF &target, const QString &message);
    // In place of a page whose rows are still being read.
    static void paintReading(QPainter &painter, const QRectF &target);
    // Reads the rows of page `index` on `db` and draws it; a page whose rows could not be
    // read draws why instead, and gives it ("" when the page was read).
    static QString readAndPaint(QPainter &painter, const BandPaginator &pages, int index, ReportRows &rows,
        const QSqlDatabase &db, const QRectF &target);
    // What a report says when its rows could not be read.
    static QString readFailedMessage(const QString &reason)
    {
        return QStringLiteral("报表的数据没有读出。\n%1").arg(reason);
    }

    // Every page into a PDF file of the report's paper size, reading the rows page by page
    // on `db`. `progress` (may be empty) hears of each page done and stops the export by
    // answering false; the file takes `path` only when complete, so a stopped or failed
    // export leaves what was there. False when no file was written; `failure` (may be null)
    // then holds why the rows of a page could not be read, when they could not.
    static bool writePdf(const QString &path, const BandPaginator &pages, ReportRows &rows, const QSqlDatabase &db,
        const QString &title, const std::function<bool(int done, int total)> &progress = {},
        QString *failure = nullptr);
};
