/*
 * Sends a finished ticket text to the printers, with the shop's details above it on the first copy
 * for each. The print method gets the printer names, has plan lay out the copies as plain data,
 * and turns each into a document through fillDocument before handing it to Printers. Keeping plan
 * apart from the printing lets the copies be worked out without a printer.
 */
#include "TicketPrinter.h"

#include <QTextCursor>
#include <QTextDocument>

QString TicketCopy::text() const
{
    QString out;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        out += segments.at(i).text;
        // The line feed goes between segments only, as in fillDocument, so both give the same
        // text.
        if (i + 1 < segments.size())
            out += QLatin1Char('\n');
    }
    return out;
}

TicketPrinter::TicketPrinter(Printers &out)
    : m_out(out)
{
}

QList<TicketSegment> TicketPrinter::shopHeader(TicketForm form, const TicketSettings &settings)
{
    QList<TicketSegment> header;
    std::optional<double> size; // the printer's own size until the shop name sets it
    if (!TicketComposer::trimSpaces(settings.kh_name).isEmpty()) {
        size = settings.fontSize();
        header.append({ QStringLiteral("\n ") + settings.kh_name, {}, size });
    }
    if (!TicketComposer::trimSpaces(settings.kh_tel).isEmpty()) {
        QString contact = QStringLiteral("电话:") + settings.kh_tel + QStringLiteral("\n餐厅地址:") + settings.kh_add
            + QLatin1Char('\n');
        if (form != TicketForm::DineIn)
            contact += QStringLiteral("顾客签收:");
        header.append({ contact, {}, size });
    }
    return header;
}

QList<TicketCopy> TicketPrinter::plan(
    TicketForm form, const QString &ticketText, const TicketSettings &settings, const QStringList &installedPrinters)
{
    const bool everyPrinter = form == TicketForm::Delivery || form == TicketForm::DineIn;
    // A list holding one empty name still runs the loop once. An empty list of installed printers
    // gives no jobs at all.
    const QStringList targets = everyPrinter ? installedPrinters : QStringList { QString() };
    const int copies = form == TicketForm::Edit ? 1 : settings.copies();
    const TicketSegment body { ticketText, everyPrinter ? QString::fromUtf8(kBodyFont) : QString(),
        settings.fontSize() };

    QList<TicketCopy> jobs;
    for (const QString &printer : targets) {
        // Two printers and three copies give six jobs, two of them with the header. With 0 copies
        // nothing is planned.
        for (int copy = 1; copy <= copies; ++copy) {
            TicketCopy job { printer, copy, {} };
            if (copy == 1)
                job.segments = shopHeader(form, settings);
            job.segments.append(body);
            jobs.append(job);
        }
    }
    return jobs;
}

void TicketPrinter::fillDocument(QTextDocument &document, const TicketCopy &copy)
{
    document.clear();
    document.setMetaInformation(QTextDocument::DocumentTitle, QString::fromUtf8(kDocumentName));
    QTextCursor cursor(&document);
    for (qsizetype i = 0; i < copy.segments.size(); ++i) {
        const TicketSegment &segment = copy.segments.at(i);
        QTextCharFormat format;
        if (!segment.fontFamily.isEmpty())
            format.setFontFamilies({ segment.fontFamily });
        if (segment.pointSize)
            format.setFontPointSize(*segment.pointSize);
        // The first block exists before anything is inserted, so insertText does not set its block
        // format. An empty first line, such as the one a composed ticket opens with, takes its
        // height from that format.
        if (i == 0)
            cursor.setBlockCharFormat(format);
        cursor.insertText(i + 1 < copy.segments.size() ? segment.text + QLatin1Char('\n') : segment.text, format);
    }
}

int TicketPrinter::print(TicketForm form, const QString &ticketText, const TicketSettings &settings)
{
    const bool everyPrinter = form == TicketForm::Delivery || form == TicketForm::DineIn;
    const QStringList installed = everyPrinter ? m_out.printerNames() : QStringList();
    int sent = 0;
    for (const TicketCopy &job : plan(form, ticketText, settings, installed)) {
        QTextDocument document;
        fillDocument(document, job);
        // A job that fails is left out of the count and the remaining ones are still tried.
        if (m_out.printDocument(job.printerName, document))
            ++sent;
    }
    return sent;
}
