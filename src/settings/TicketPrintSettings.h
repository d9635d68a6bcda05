#pragma once
// The order ticket's settings in the settings row in use: the shop's name, address and
// telephone at the head, two footer lines, the font size and the copies per printer.

#include "core/OpenedRow.h"
#include "core/Result.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

class TicketPrintSettings
{
public:
    struct Values {
        QString shopName; // kh_name
        QString shopAddress; // kh_add
        QString shopTel; // kh_tel
        QString footer1; // des1
        QString footer2; // des2
        QString fontSize; // Prtfontsize
        QString copies; // Serno
    };
    // NULL columns come back empty; nothing when there is no row; the database's message
    // when it cannot be read.
    static Result<std::optional<Values>> load(const QSqlDatabase &db);
    // The three head texts trimmed, the others as typed; empty boxes pass. Refused, naming
    // the box, for a font size or copies that do not read as a number (full-width digits
    // do) or are too large, a font size of 0 or less, or copies that are no whole number;
    // refused for a row the window could not read: its boxes hold design texts, not the
    // stored ones.
    static Status save(const QSqlDatabase &db, const OpenedRow &row, const Values &typed);

    static QString savedMessage() { return QStringLiteral("设置已生效"); }
    static QString fontSizeBox() { return QStringLiteral("打印字号"); }
    static QString copiesBox() { return QStringLiteral("打印联数"); }
};
