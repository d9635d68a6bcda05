#pragma once
// Dates met in import sources. Access keeps a moment as a day number (whole days from
// 1899-12-30, the fraction the time of day); older files and typed columns hold
// year-first text such as "2008-5-6 14:03:09" or "2008/5/6". Both become moments that
// the run stores as ISO text.

#include <QDateTime>
#include <QString>
#include <optional>

namespace JetDate
{
// The moment of a Jet day number, to the nearest second. Before 1899-12-30 the whole part
// counts back while the fraction still counts forward from that day's midnight (-1.25 is
// 1899-12-29 06:00). Nothing outside the years 100 to 9999, which Access accepts.
std::optional<QDateTime> fromDayNumber(double days);

// Year-first text: year, month and day separated by "-", "/" or ".", then optionally the
// time as H:mm or H:mm:ss (a fraction of a second is dropped). Surrounding blanks are
// ignored. Nothing for any other text or an impossible date or time.
std::optional<QDateTime> fromYearFirstText(const QString &text);
}
