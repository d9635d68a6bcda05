#pragma once
// Dispatch of an order from the order detail window: the delivery person and the
// dispatched flag ckflag "1" go into the sales row the window opened (by its id), in one
// transaction; nothing else of the order changes (no lines, stock, balance or message).
// The dispatch ticket is composed from the window's lines as they stand, after the
// commit. A row deleted meanwhile stops the dispatch: nothing is written or printed.

#include "OrderLine.h"
#include "TicketComposer.h"

#include "core/Result.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

class Clock;

struct DispatchRequest {
    qint64 orderId = 0; // the sales.id the window loaded
    // The name chosen in the delivery-staff list; empty when no one is chosen, which
    // stores empty text (never NULL) over what was there (a person no longer listed, a
    // table number).
    QString deliveryPerson;
    QList<OrderLine> lines; // the grid's rows as they stand, empty rows included
    QString total;
    QString remark;
};

struct [[nodiscard]] Dispatched {
    QString orderNo;
    QString deliveryPerson; // as stored after the dispatch
    QString ticket; // dispatch form; "" when ticketFailure says why there is none
    QString ticketFailure;
    QString ticketNotCopied; // the same to one who did not ask for it printed
    TicketSettings settings;
};

class OrderDispatch
{
public:
    OrderDispatch(const QSqlDatabase &db, const Clock &clock);

    // A failure's message is shown with a critical icon and the program's title.
    Result<Dispatched> dispatch(const DispatchRequest &request);

private:
    QSqlDatabase m_db;
    const Clock &m_clock;
};
