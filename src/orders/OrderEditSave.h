#pragma once
// A saved order as the order detail window shows it, and the edit save of that window.
//
// The window works on the sales row it opened (its id), never on the order number: a
// number could be given to another order by an import, and a row deleted meanwhile must
// stop the save instead of writing lines for an order that is not there.
//
// The lines shown are the order's own SalesMX rows, one grid line each, with code and
// unit looked up in the catalogue by name (the exact-case dish first, then the lowest
// id), so a dish renamed or removed since still shows its line and keeps it on save, and
// a name the catalogue lists twice does not double it.
//
// The save: one transaction that writes the header fields, gives the stock of the
// stored lines back, deletes them and writes the grid's lines taking their stock. Every
// line stores what the grid shows, its amount too, so the stored lines add up to the
// total shown; a cell of a stored line that still shows its stored value keeps that value
// byte for byte, and only the cells typed in the window are checked: an older order whose
// lines hold text where a number belongs (a discount period's text put into every line)
// is saved as it stands. The
// customer's balance and points, the number, the dispatched flag, the creation day, the
// owner and the public flag stay as stored. The edit ticket is composed after the commit.

#include "OrderLine.h"
#include "TicketComposer.h"

#include "core/Result.h"
#include "core/Rights.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

class Clock;

struct StoredOrder {
    qint64 id = 0;
    QString orderNo;
    QString companyKey;
    QString salesConnect; // delivery person, or a dine-in order's table number
    QString salesDate;
    QString total; // totlemoney as shown
    QString received; // receivemoney as shown
    QString description;
    bool invoice = false; // invoicetype is "1"
    QString indexFlag;
    std::optional<TicketCustomer> customer; // the first company row of companyKey
    QList<OrderLine> lines;

    // The order of this sales.id; nothing when there is no such row. The database's
    // message when it cannot be read.
    static Result<std::optional<StoredOrder>> load(const QSqlDatabase &db, qint64 id);
    // The order's lines from SalesMX, in stored order. Throws DbError, for the rule that
    // reads them to turn into its failure.
    static QList<OrderLine> loadLines(const QSqlDatabase &db, const QString &indexFlag);
};

// What the window hands to the save.
struct OrderEdit {
    qint64 orderId = 0; // the sales.id the window loaded
    // The name chosen in the delivery-staff list; nothing when the list shows no choice,
    // which keeps the stored value (a person no longer listed, a table number).
    std::optional<QString> deliveryPerson;
    QString salesDate;
    QString total;
    QString received;
    QString description;
    bool invoice = false;
    // The grid's rows; rows without a dish name are skipped. Each stored line carries its
    // SalesMX id and the cells the operator changed (OrderLine::storedId, typedColumns).
    QList<OrderLine> lines;
};

struct [[nodiscard]] SavedEdit {
    QString orderNo;
    QString deliveryPerson; // as stored after the save
    QString ticket; // edit form; "" when ticketFailure says why there is none
    QString ticketFailure;
    TicketSettings settings;
};

class OrderEditSave
{
public:
    static inline const QString kNoRight = QStringLiteral("您无权修改定购资料");
    static inline const QString kTitle = QStringLiteral("修改资料");
    static inline const QString kSaved = QStringLiteral("订单修改操作成功！");
    static inline const QString kOrderGone = QStringLiteral("记录不存在，可能已经被删除");

    OrderEditSave(const QSqlDatabase &db, const Clock &clock);

    // Needs the right e_sals, the cells typed into the lines, total and received amount
    // that their columns keep (quantities above zero) and an order date that names a day
    // (the checks of a new order). Every failure leaves the database as it was; its message
    // is shown with kTitle and a critical icon.
    Result<SavedEdit> save(const Operator &op, const OrderEdit &edit);

private:
    QSqlDatabase m_db;
    const Clock &m_clock;
};
