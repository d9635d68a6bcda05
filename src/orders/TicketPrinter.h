#pragma once
// Prints a composed ticket: every installed printer for the delivery and dine-in forms,
// the default printer for the edit and dispatch forms; `Serno` copies each (the edit form
// one), every copy its own job, the shop header on the first copy of each printer.

#include "TicketComposer.h"
#include "core/Seams.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QTextDocument;

// A run of printed text in one font. Each printed piece ends its line.
struct TicketSegment {
    QString text;
    QString fontFamily; // empty: the printer's own
    std::optional<double> pointSize; // nothing: the printer's own
};

// One print job.
struct TicketCopy {
    QString printerName; // empty: the system's default printer
    int copyNumber = 1;
    QList<TicketSegment> segments;

    // The job as plain text: the header pieces each ended by a line feed, then the ticket.
    QString text() const;
};

class TicketPrinter
{
public:
    static constexpr const char *kBodyFont = "宋体";
    static constexpr const char *kDocumentName = "订单小票";

    explicit TicketPrinter(Printers &out = printers());

    // The shop header pieces of a first copy: the shop name (after an empty line), then the
    // telephone, address and (not on dine-in tickets) signature lines when a telephone is set.
    static QList<TicketSegment> shopHeader(TicketForm form, const TicketSettings &settings);
    // Every job of a print run, in the order they are sent.
    static QList<TicketCopy> plan(TicketForm form, const QString &ticketText, const TicketSettings &settings,
        const QStringList &installedPrinters);
    // The copy laid out as a document, each segment in its font.
    static void fillDocument(QTextDocument &document, const TicketCopy &copy);

    // Sends the run; a job that fails is skipped and the rest still go. Gives the jobs sent.
    int print(TicketForm form, const QString &ticketText, const TicketSettings &settings);

private:
    Printers &m_out;
};
