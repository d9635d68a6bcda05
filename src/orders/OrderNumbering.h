#pragma once
// The daily order number kept in the one JSQ row: prefix NoTitle, counter day Today
// (ISO date) and LSH, the last serial given out that day.
//
//   prepare()  the number a new order window shows: NoTitle + yymmdd + "-" + serial,
//              the serial LSH + 1 padded to five digits. Resets the count when the
//              counter is from another day. LSH itself is not advanced, so two windows
//              opened one after the other show the same number.
//   take()     at save, inside the save's transaction: re-synchronises the shown
//              number with LSH + 1, skips any number a stored order already has,
//              advances LSH and hands over the points rule. A window that shows no
//              number (its counter read failed) gets the one prepare() would have given.
//
// Both run in one immediate transaction, so PCs sharing the file never issue one number.

#include "core/Result.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

class Clock;

struct [[nodiscard]] TakenOrderNumber {
    QString orderNumber; // the number to store in sales.orderno
    qint64 serial = 0; // the serial it carries; JSQ.LSH after the take
    bool pointsOn = false; // JSQ.isJiFen is the text "1"
    qint64 moneyPerPoint = 0; // JSQ.JFDW as a whole number; 0 when empty or unreadable
};

class OrderNumbering
{
public:
    OrderNumbering(const QSqlDatabase &db, const Clock &clock);

    Result<QString> prepare();
    // The caller's transaction is joined when one is open; otherwise one is opened.
    Result<TakenOrderNumber> take(const QString &shownNumber);

    // "00007"; six or more digits are written as they are.
    static QString serialText(qint64 serial);
    static QString numberFor(const QString &prefix, const QDate &day, qint64 serial);
    // The shown number with its serial part replaced by `serial` (the last five
    // characters, or what follows the last "-" for a longer serial). A number too short
    // to carry a serial is returned unchanged.
    static QString resynchronised(const QString &shownNumber, qint64 serial);

private:
    QSqlDatabase m_db;
    const Clock &m_clock;
};
