#pragma once
// Prints a composed ticket: every installed printer for the delivery and dine-in forms,
// the default printer for the edit and dispatch forms; `Serno` copies each (the edit form
// one), every copy its own job, the shop header on the first copy of each printer.
//
// The whole ticket is set in a fixed-pitch font in which a Chinese character takes
// exactly two columns, so the padded quantity and price columns line up; `Prtfontsize`
// gives its size.

#include "core/Seams.h"
#include "orders/TicketComposer.h"
#include "ui/core/DocumentPrinter.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QTextDocument;

// A run of printed text in one font. Each printed piece ends its line.
struct TicketSegment {
    QString text;
    std::optional<double> pointSize; // nothing: the document's default size
};

// One print job.
struct TicketCopy {
    QString printerName; // empty: the system's default printer
    int copyNumber = 1;
    QList<TicketSegment> segments;

    // The job as plain text: the header pieces each ended by a line feed, then the ticket.
    QString text() const;
};

// What a print run did, for the window to tell the operator after its own message.
struct TicketPrintRun {
    bool noPrinter = false; // no printer installed: nothing printed
    int planned = 0; // jobs the run meant to send
    int sent = 0;
    // "" when every job went (or none was meant to go).
    QString problem() const;
};

class TicketPrinter
{
public:
    static constexpr const char *kDocumentName = "订单小票";
    static QString noPrinterMessage() { return QStringLiteral("没有可用的打印机，小票未打印"); }
    static QString failedMessage() { return QStringLiteral("小票未能全部打印，请检查打印机"); }

    // The ticket font: WenQuanYi Zen Hei Mono (fonts-wqy-zenhei), or another CJK
    // monospace font when that is missing.
    static QStringList fontFamilies();
    static QFont font(std::optional<double> pointSize);

    explicit TicketPrinter(Printers &out = printers(), DocumentPrinter &documents = documentPrinter());

    // The shop header pieces of a first copy: the shop name (after an empty line), then the
    // telephone, address and (not on dine-in tickets) signature lines when a telephone is set.
    static QList<TicketSegment> shopHeader(TicketForm form, const TicketSettings &settings);
    // Every job of a print run, in the order they are sent.
    static QList<TicketCopy> plan(TicketForm form, const QString &ticketText, const TicketSettings &settings,
        const QStringList &installedPrinters);
    // The copy laid out as a document, each segment in its font.
    static void fillDocument(QTextDocument &document, const TicketCopy &copy);

    // Sends the run; a job that fails is skipped and the rest still go.
    TicketPrintRun print(TicketForm form, const QString &ticketText, const TicketSettings &settings);

private:
    Printers &m_out;
    DocumentPrinter &m_documents;
};
