/*
 * Names the place of a number by its leading digits. Numbers starting with 1 or 01 and area codes
 * outside 02x are looked up in the database file, while 010, the 02x codes and local numbers are
 * answered from fixed texts. A failed lookup is treated like a missing row, so the caller still
 * gets a text.
 */
#include "PhoneArea.h"

#include "core/Database.h"

#include <QFileInfo>
#include <optional>

namespace
{
// First column pair of the first row (lowest id) of a lookup; nothing when none or
// when the file cannot be read.
std::optional<std::pair<QString, QString>> firstRow(const QString &sql, const QString &key)
{
    try {
        // A missing file ends here quietly, before any connection is asked for; only a failed read
        // logs the warning.
        if (!QFileInfo(Db::mobilPath()).isFile())
            return std::nullopt;
        QSqlQuery q = Db::run(Db::mobil(), sql, { key });
        if (q.next())
            return std::make_pair(q.value(0).toString(), q.value(1).toString());
    } catch (const DbError &e) {
        // Counted as no row: the number reads as of an unknown place.
        qWarning("number places not read: %s", qPrintable(e.message()));
    }
    return std::nullopt;
}

QString cityOf02(const QString &code)
{
    static const char *const cities[]
        = { "广州市", "上海市", "天津市", "重庆市", "沈阳市", "南京市", "待定", "武汉市", "成都市", "西安市" };
    // The third character is the index into the table, so 021 gives 上海市; a bare "02" is too short
    // and gives an empty text.
    if (code.size() != 3 || !code.startsWith(QLatin1String("02")) || !code.at(2).isDigit())
        return {};
    return QString::fromUtf8(cities[code.at(2).digitValue()]);
}
}

QString PhoneArea(const QString &number)
{
    if (number.isEmpty() || number.at(0) < QLatin1Char('0') || number.at(0) > QLatin1Char('9'))
        return {};
    const QString sep = QStringLiteral("--");

    if (number.startsWith(QLatin1Char('1')) || number.startsWith(QLatin1String("01"))) {
        // Tested before the leading 0 is dropped, or 010 would be looked up as a mobile number.
        if (number.startsWith(QLatin1String("010")))
            return QStringLiteral("北京市");
        // For example, 013812345678 becomes 13812345678 and is looked up as 1381234; with fewer
        // than seven digits the result is just "--".
        const QString mobile = number.startsWith(QLatin1Char('0')) ? number.mid(1) : number;
        QString place, detail;
        if (mobile.size() >= 7) {
            const auto row = firstRow(
                QStringLiteral("select area, t from list where num = ? order by id limit 1"), mobile.left(7));
            if (row) {
                place = row->first;
                detail = row->second;
            } else {
                place = QStringLiteral("未知地址");
            }
        }
        return place + sep + detail;
    }
    if (!number.startsWith(QLatin1Char('0')))
        return QStringLiteral("本地电话") + sep;
    if (!number.startsWith(QLatin1String("02"))) {
        const auto row
            = firstRow(QStringLiteral("select sm, dq from ybqh where qh like ? escape '\\' order by id limit 1"),
                Db::likeContains(number.left(4)));
        if (row)
            return row->first + sep + row->second;
        return QStringLiteral("未知区域") + sep;
    }
    return cityOf02(number.left(3));
}
