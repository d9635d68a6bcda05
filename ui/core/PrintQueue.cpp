#include "PrintQueue.h"

#include <QFile>

#include <cups/cups.h>

namespace PrintQueue
{

bool submit(const QString &printer, const QString &file, const QString &title, const Options &options)
{
    if (printer.isEmpty())
        return false;
    cups_option_t *cupsOptions = nullptr;
    int count = 0;
    for (const auto &[name, value] : options)
        count = cupsAddOption(name.constData(), value.constData(), count, &cupsOptions);
    // CUPS knows the queue by its name without the instance; IPP carries names in UTF-8.
    const QByteArray queue = printer.section(QLatin1Char('/'), 0, 0).toUtf8();
    const int job = cupsPrintFile(
        queue.constData(), QFile::encodeName(file).constData(), title.toUtf8().constData(), count, cupsOptions);
    cupsFreeOptions(count, cupsOptions);
    if (job <= 0)
        qWarning("print job not queued on %s: %s", queue.constData(), cupsLastErrorString());
    return job > 0;
}

}
