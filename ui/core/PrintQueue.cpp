#include "PrintQueue.h"

#include <QFile>
#include <QScopeGuard>

#include <cups/cups.h>
#include <iterator>

namespace PrintQueue
{

namespace
{
    // CUPS's own words after ours: they name what the server saw, in its language.
    QString withCupsText(const QString &sentence)
    {
        const QString detail = QString::fromUtf8(cupsLastErrorString()).trimmed();
        return detail.isEmpty() ? sentence : sentence + QStringLiteral("\n（CUPS：%1）").arg(detail);
    }

    // CUPS knows the queue by its name without the instance; IPP carries names in UTF-8.
    QByteArray queueOf(const QString &printer)
    {
        return printer.section(QLatin1Char('/'), 0, 0).toUtf8();
    }
}

Status ready(const QString &printer)
{
    // Connected first, on its own: without a server CUPS's lookups say only that the
    // queue does not exist.
    http_t *http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
    if (!http)
        return Status::failure(withCupsText(QStringLiteral("连接不上系统的打印服务（CUPS），它可能没有运行。")));
    const auto closed = qScopeGuard([http] { httpClose(http); });
    const QByteArray queue = queueOf(printer);
    if (queue.isEmpty())
        return Status::failure(QStringLiteral("没有选打印机，系统也没有设默认打印机。"));
    const QString name = QString::fromUtf8(queue);

    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(
        HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s", queue.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char *const wanted[] = { "printer-state", "printer-state-message", "printer-is-accepting-jobs" };
    ippAddStrings(
        request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(std::size(wanted)), nullptr, wanted);
    ipp_t *response = cupsDoRequest(http, request, "/"); // takes the request
    const auto freed = qScopeGuard([response] { ippDelete(response); });
    if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) {
        // A network printer that CUPS found on its own gets its queue with its first job:
        // until then only CUPS's own lookup knows it, and nothing tells its state.
        if (cups_dest_t *found = cupsGetNamedDest(http, queue.constData(), nullptr)) {
            cupsFreeDests(1, found);
            return {};
        }
        return Status::failure(QStringLiteral("打印机“%1”已不在系统的打印机里（可能已被删除或改名）。").arg(name));
    }
    if (!response || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
        return Status::failure(withCupsText(QStringLiteral("打印机“%1”的状态没有读出。").arg(name)));

    ipp_attribute_t *state = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM);
    ipp_attribute_t *accepting = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    ipp_attribute_t *message = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT);
    // What whoever stopped the queue wrote, or what its printer last said.
    const QString said = message ? QString::fromUtf8(ippGetString(message, 0, nullptr)).trimmed() : QString();
    const QString saidLine = said.isEmpty() ? QString() : QStringLiteral("\n打印机的说明：%1").arg(said);
    if (accepting && !ippGetBoolean(accepting, 0))
        return Status::failure(QStringLiteral("打印机“%1”现在不接收打印任务。").arg(name) + saidLine);
    if (state && ippGetInteger(state, 0) == IPP_PSTATE_STOPPED)
        return Status::failure(
            QStringLiteral("打印机“%1”已停止，要先在系统的打印机设置里重新启用它。").arg(name) + saidLine);
    return {};
}

Status submit(const QString &printer, const QString &file, const QString &title, const Options &options)
{
    if (Status able = ready(printer); !able)
        return able;
    cups_option_t *cupsOptions = nullptr;
    int count = 0;
    for (const auto &[name, value] : options)
        count = cupsAddOption(name.constData(), value.constData(), count, &cupsOptions);
    const QByteArray queue = queueOf(printer);
    const int job = cupsPrintFile(
        queue.constData(), QFile::encodeName(file).constData(), title.toUtf8().constData(), count, cupsOptions);
    cupsFreeOptions(count, cupsOptions);
    if (job > 0)
        return {};
    const QString refused = withCupsText(QStringLiteral("打印服务没有接收这份打印任务。"));
    qWarning("print job not queued on %s: %s", queue.constData(), cupsLastErrorString());
    // A queue that went or stopped meanwhile is told as such: CUPS's text for it is a
    // bare "No such file or directory".
    if (Status able = ready(printer); !able)
        return able;
    return Status::failure(refused);
}

}
