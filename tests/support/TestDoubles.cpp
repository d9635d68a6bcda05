/*
 * Holds the longer bodies of the doubles. Each notes the call in a public list for the test to
 * read, then answers from what the test scripted: a queue in turn and then a default, or a fixed
 * result.
 */
#include "TestDoubles.h"

PromptAnswer RecordingPrompts::ask(const PromptRequest &request)
{
    asked.append(request);
    // Runs before the answer is picked, so it can still queue the answer to this very prompt.
    if (onAsk)
        onAsk(request);
    if (!answers.isEmpty())
        return answers.dequeue();
    switch (request.buttons) {
    case PromptButtons::Ok:
        return PromptAnswer::Ok;
    case PromptButtons::OkCancel:
        // Yes and No do not fit this box, so all but Cancel become Ok.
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
    if (!documentJob)
        qFatal("a document was printed in a test that links no windows");
    jobs.append(documentJob(printerName, document));
    if (onDocument)
        onDocument(document);
    return true;
}

qint64 ScriptedRandom::bounded(qint64 low, qint64 high)
{
    const qint64 v = values.isEmpty() ? fallback : values.dequeue();
    // Scripted values are pulled into the range asked for: the fallback 12345 drawn for 1 to 6
    // gives 6.
    return qBound(low, v, high);
}

bool RecordingLauncher::startProgram(const QString &program, const QStringList &arguments)
{
    started.append((QStringList { program } + arguments).join(QLatin1Char(' ')));
    return result;
}
