#include "TestDoubles.h"

#include "core/DocumentPrint.h"

PromptAnswer RecordingPrompts::ask(const PromptRequest &request)
{
    asked.append(request);
    if (!answers.isEmpty())
        return answers.dequeue();
    switch (request.buttons) {
    case PromptButtons::Ok:
        return PromptAnswer::Ok;
    case PromptButtons::OkCancel:
        return defaultAnswer == PromptAnswer::Cancel ? PromptAnswer::Cancel : PromptAnswer::Ok;
    default:
        return defaultAnswer;
    }
}

QStringList RecordingPrompts::texts() const
{
    QStringList out;
    for (const PromptRequest &r : asked)
        out.append(r.text);
    return out;
}

bool RecordingPrinters::printText(const PrintJob &job)
{
    if (fail)
        return false;
    jobs.append({ job.printerName, job.documentName, job.text, job.fontFamily, job.fontPointSize });
    return true;
}

bool RecordingPrinters::printDocument(const QString &printerName, QTextDocument &document)
{
    if (fail)
        return false;
    jobs.append({ printerName, document.metaInformation(QTextDocument::DocumentTitle), document.toPlainText(), {}, 0 });
    if (paint) {
        // 203 dpi is the receipt printers' 8 dots a millimetre.
        constexpr int dotsPerMetre = 8000;
        const int width = 80 * dotsPerMetre / 1000;
        QImage page(width, 3 * width, QImage::Format_RGB32);
        page.setDotsPerMeterX(dotsPerMetre);
        page.setDotsPerMeterY(dotsPerMetre);
        page.fill(Qt::white);
        // One long page: a roll has no page breaks.
        DocumentPrint::paint(document, page, QRectF(page.rect()), [] { return false; });
        pages.append(page);
    }
    return true;
}

qint64 ScriptedRandom::bounded(qint64 low, qint64 high)
{
    const qint64 v = values.isEmpty() ? fallback : values.dequeue();
    return qBound(low, v, high);
}

bool RecordingLauncher::startProgram(const QString &program, const QStringList &arguments)
{
    started.append((QStringList { program } + arguments).join(QLatin1Char(' ')));
    return result;
}
