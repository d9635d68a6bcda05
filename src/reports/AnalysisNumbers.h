#pragma once
// How the sales analyses read and write numbers. Stored amounts, prices, quantities and
// discounts are read as fixed point with four decimals; an empty or unreadable field
// counts 0. Results are written in their plain form: no thousands separators, no fixed
// number of decimals ("12.5", "12").

#include "orders/Money.h"

#include <QString>
#include <QVariant>

namespace AnalysisNumbers
{
// A stored number as four-decimal fixed point; NULL, empty or unreadable text is 0.
Money fixed(const QVariant &value);
// The amount of one order line: price × quantity × discount percent, multiplied in
// fixed point, then divided by 100 in floating point (not rounded).
double lineAmount(const QVariant &price, const QVariant &num, const QVariant &zk);
// A sum of line amounts kept in ten-thousandths (before the division by 100), as an amount.
double keptAmount(qint64 units);
// A line's quantity as a whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
qint64 wholeQuantity(const QVariant &num);

// Sums that never fail: an amount that would overflow adds nothing.
void add(Money &sum, const Money &amount);

QString plain(double value);
QString plain(const Money &value);
QString plain(qint64 value);
}
