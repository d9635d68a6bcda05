#pragma once
// The order ticket's text in its four forms, and the two text routines every order
// window shares for it: the display width of a text and the address wrap. Pure
// functions of plain values; the loaders below read the rows they come from.

#include "OrderLine.h"

#include "core/Result.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

class QDateTime;

enum class TicketForm { Delivery, DineIn, Edit, Dispatch };

// The order's customer row as stored.
struct TicketCustomer {
    QString name; // company_name
    QString tel; // company_tel
    QString mobil; // company_mobil
    QString address; // company_address, the first address

    // The first customer row with this key; nothing when there is none; the database's
    // message when it cannot be read (a ticket is never printed without its customer).
    static Result<std::optional<TicketCustomer>> load(const QSqlDatabase &db, const QString &companyKey);
    // What the operator reads when an order was saved and its ticket not printed, because
    // the customer could not be read.
    static QString ticketNotPrintedMessage(const QString &reason);
    // The same, to an operator who did not ask for the ticket printed: it is not on the
    // clipboard either, which is left empty.
    static QString ticketNotCopiedMessage(const QString &reason);
};

// The ticket's part of the settings row DriveInfo, every value as stored.
struct TicketSettings {
    QString kh_name; // shop name
    QString kh_add; // shop address
    QString kh_tel; // shop telephone
    QString des1; // footer lines
    QString des2;
    QString Prtfontsize;
    QString Serno; // copies per printer

    // The first DriveInfo row; all empty when there is none; the database's message when it
    // cannot be read (a ticket is never printed with blanks for the shop's settings).
    static Result<TicketSettings> load(const QSqlDatabase &db);
    // What the operator reads when an order was saved and its ticket not printed, because
    // the settings could not be read.
    static QString ticketNotPrintedMessage(const QString &reason);
    // The same, to an operator who did not ask for the ticket printed: it is not on the
    // clipboard either, which is left empty.
    static QString ticketNotCopiedMessage(const QString &reason);
    // The font size when it reads as a positive number; otherwise the printer keeps its own.
    std::optional<double> fontSize() const;
    // Copies per printer: the whole part of a number, 0 for zero or less. Text that is no
    // number (also an empty setting) prints one copy, so a ticked "打印" still gives a ticket.
    int copies() const;
};

// What a composition reads besides the settings. Fields a form does not use are ignored.
struct TicketOrder {
    QString deliveryPerson; // delivery, edit and dispatch forms
    QString tableNumber; // dine-in form
    QString orderNumber;
    // Delivery, edit and dispatch forms. Without a row the name and telephone lines are
    // left out and the edit and dispatch forms print the address label alone.
    std::optional<TicketCustomer> customer;
    QString deliveryAddress; // delivery form: the address box; the other forms print customer->address
    QList<OrderLine> lines; // grid rows in grid order; name, price, quantity and request are printed
    QString total; // the total box as typed
    QString received; // dine-in form: the amount received as typed
    QString remark;
    QString printTime; // see TicketComposer::printTime
};

class TicketComposer
{
public:
    // Display width of `txt` after trimming its spaces in place: two columns for a
    // character that the Chinese ANSI code page (936) writes in two bytes, one otherwise.
    static int CheckStringLength(QString &txt);
    // The same width without trimming.
    static int displayWidth(const QString &text);
    static int charWidth(QChar c);
    // Spaces (only) trimmed from both ends.
    static QString trimSpaces(const QString &text);

    // The trimmed text; when wider than 22 columns a line feed follows every occurrence of
    // its first 11 characters.
    static QString changLine(const QString &txt);

    // One ticket line: name (and request in parentheses) padded to column 23, quantity
    // padded to 5 characters, unit price, line feed.
    static QString itemLine(const OrderLine &line);

    // The whole ticket text, lines ended by single line feeds, starting with an empty line.
    static QString compose(TicketForm form, const TicketOrder &order, const TicketSettings &settings);

    // The print time as the ticket shows it: the short date and the 24-hour time.
    static QString printTime(const QDateTime &moment);
};
