#include "PrintQueue.h"

#include <QFile>
#include <QLibrary>

namespace
{
// As libcups declares them (cups/cups.h), resolved at run time: the library is there
// wherever Qt's printer support lists a printer, and no headers of it are needed to build.
struct CupsOption {
    char *name;
    char *value;
};
using PrintFile
    = int (*)(const char *name, const char *filename, const char *title, int numOptions, CupsOption *options);

PrintFile printFileFunction()
{
    static const PrintFile function = [] {
        QLibrary cups(QStringLiteral("cups"), 2);
        return reinterpret_cast<PrintFile>(cups.resolve("cupsPrintFile"));
    }();
    return function;
}
}

namespace PrintQueue
{

bool submit(const QString &printer, const QString &file, const QString &title, const Options &options)
{
    const PrintFile printFile = printFileFunction();
    if (!printFile || printer.isEmpty())
        return false;
    QList<std::pair<QByteArray, QByteArray>> held = options; // kept while CUPS reads them
    QList<CupsOption> cupsOptions;
    cupsOptions.reserve(held.size());
    for (auto &[name, value] : held)
        cupsOptions.append(CupsOption { name.data(), value.data() });
    // CUPS knows the queue by its name without the instance.
    const QByteArray queue = printer.section(QLatin1Char('/'), 0, 0).toLocal8Bit();
    const int job = printFile(queue.constData(), QFile::encodeName(file).constData(), title.toLocal8Bit().constData(),
        int(cupsOptions.size()), cupsOptions.isEmpty() ? nullptr : cupsOptions.data());
    return job > 0;
}

}
