/*
 * Turns a finished ticket text into print jobs and sends them to the printers. plan decides which
 * printers get how many copies and puts the shop header on the first copy for each, fillDocument
 * turns one copy into a formatted document, and print runs both and counts what was accepted. The
 * resulting TicketPrintRun carries the counts from which problem picks the message for the user.
 */
#include "TicketPrinter.h"

#include <QTextCursor>
#include <QTextDocument>

// Puts a line break between segments but none after the last: "A" and "B" give "A\nB".
QString TicketCopy::text() const
{
    QString out;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        out += segments.at(i).text;
        if (i + 1 < segments.size())
            out += QLatin1Char('\n');
    }
    return out;
}

// The missing printer has to be tested by its own flag: planned and sent are both 0 then, so the
// comparison below would find nothing wrong.
QString TicketPrintRun::problem() const
{
    if (noPrinter)
        return TicketPrinter::noPrinterMessage();
    if (sent < planned)
        return TicketPrinter::failedMessage();
    return {};
}

TicketPrinter::TicketPrinter(Printers &out, DocumentPrinter &documents)
    : m_out(out)
    , m_documents(documents)
{
}

QStringList TicketPrinter::fontFamilies()
{
    return { QStringLiteral("WenQuanYi Zen Hei Mono"), QStringLiteral("Noto Sans Mono CJK SC"),
        QStringLiteral("Noto Sans Mono CJK"), QStringLiteral("monospace") };
}

// Families are tried in list order, ending with the generic monospace. Equal character widths keep
// columns padded with spaces aligned.
QFont TicketPrinter::font(std::optional<double> pointSize)
{
    QFont f(fontFamilies().first());
    f.setFamilies(fontFamilies());
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    if (pointSize)
        f.setPointSizeF(*pointSize);
    return f;
}

// Blank settings leave their part out. Trimming only serves that test; the text is printed as
// entered. Without a shop name the contact part has no size of its own either.
QList<TicketSegment> TicketPrinter::shopHeader(TicketForm form, const TicketSettings &settings)
{
    QList<TicketSegment> header;
    std::optional<double> size; // the printer's own size until the shop name sets it
    if (!TicketComposer::trimSpaces(settings.kh_name).isEmpty()) {
        size = settings.fontSize();
        header.append({ QStringLiteral("\n ") + settings.kh_name, size });
    }
    if (!TicketComposer::trimSpaces(settings.kh_tel).isEmpty()) {
        QString contact = QStringLiteral("电话:") + settings.kh_tel + QStringLiteral("\n餐厅地址:") + settings.kh_add
            + QLatin1Char('\n');
        if (form != TicketForm::DineIn)
            contact += QStringLiteral("顾客签收:");
        header.append({ contact, size });
    }
    return header;
}

// An empty printer name stands for the default printer. With two installed printers and two
// copies, a delivery ticket gives four jobs, and copy 1 on each printer carries the header; an
// edit gives one job.
QList<TicketCopy> TicketPrinter::plan(
    TicketForm form, const QString &ticketText, const TicketSettings &settings, const QStringList &installedPrinters)
{
    const bool everyPrinter = form == TicketForm::Delivery || form == TicketForm::DineIn;
    const QStringList targets = everyPrinter ? installedPrinters : QStringList { QString() };
    const int copies = form == TicketForm::Edit ? 1 : settings.copies();
    const TicketSegment body { ticketText, settings.fontSize() };

    QList<TicketCopy> jobs;
    for (const QString &printer : targets) {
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
    // A size that is no number keeps the font's default size, never another face.
    document.setDefaultFont(font(std::nullopt));
    QTextCursor cursor(&document);
    for (qsizetype i = 0; i < copy.segments.size(); ++i) {
        const TicketSegment &segment = copy.segments.at(i);
        QTextCharFormat format;
        format.setFontFamilies(fontFamilies());
        format.setFontFixedPitch(true);
        if (segment.pointSize)
            format.setFontPointSize(*segment.pointSize);
        // The shop name begins with a line break, so the first block can be empty; its height then
        // comes from the block's format, not from inserted text.
        if (i == 0)
            cursor.setBlockCharFormat(format);
        cursor.insertText(i + 1 < copy.segments.size() ? segment.text + QLatin1Char('\n') : segment.text, format);
    }
}

TicketPrintRun TicketPrinter::print(TicketForm form, const QString &ticketText, const TicketSettings &settings)
{
    TicketPrintRun run;
    // The edit and dispatch forms print on the default printer, which needs one installed too.
    const QStringList installed = m_out.printerNames();
    if (installed.isEmpty()) {
        run.noPrinter = true;
        return run;
    }
    const QList<TicketCopy> jobs = plan(form, ticketText, settings, installed);
    run.planned = int(jobs.size());
    // A failed job does not stop the others. With four planned and three sent, problem reports a
    // failure although three copies went out.
    for (const TicketCopy &job : jobs) {
        QTextDocument document;
        fillDocument(document, job);
        if (m_documents.printDocument(job.printerName, document))
            ++run.sent;
    }
    return run;
}
