#include "RingCommand.h"

#include "SimulatedTelephoneBox.h"
#include "TelephoneBoxMonitor.h"
#include "core/SingleInstance.h"

#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QTextStream>
#include <cstring>

namespace
{
const QString kRingWord = QStringLiteral("ring");
// The running copy's answers.
const QString kTaken = QStringLiteral("taken");
const QString kRefused = QStringLiteral("refused");

// What a box's caller-ID buffer can carry: up to 199 visible characters, no blanks.
bool acceptableNumber(const QString &number)
{
    if (number.isEmpty() || number.size() > 199)
        return false;
    for (const QChar c : number) {
        if (c.unicode() < 0x21 || c.unicode() > 0x7E)
            return false;
    }
    return true;
}

std::optional<int> lineNumber(const QString &text)
{
    bool ok = false;
    const int line = text.toInt(&ok);
    if (!ok || line < 0 || line >= TelephoneBoxMonitor::kChannelSlots)
        return std::nullopt;
    return line;
}
}

namespace RingCommand
{

bool requested(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (argv[i] && std::strcmp(argv[i], "--ring") == 0)
            return true;
    }
    return false;
}

bool requested(const QStringList &arguments)
{
    return arguments.mid(1).contains(QStringLiteral("--ring"));
}

std::optional<RingRequest> parseArguments(const QStringList &arguments, QString *error)
{
    auto fail = [error](const QString &text) -> std::optional<RingRequest> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    RingRequest request;
    bool haveNumber = false;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == QLatin1String("--ring") || a == QLatin1String("--line")) {
            if (i + 1 >= arguments.size())
                return fail(QStringLiteral("%1 后面缺少值").arg(a));
            const QString value = arguments.at(++i);
            if (a == QLatin1String("--ring")) {
                if (!acceptableNumber(value))
                    return fail(QStringLiteral("来电号码不对：%1").arg(value));
                request.number = value;
                haveNumber = true;
            } else {
                const auto line = lineNumber(value);
                if (!line)
                    return fail(QStringLiteral("线路号应为 0 到 %1：%2")
                                    .arg(TelephoneBoxMonitor::kChannelSlots - 1)
                                    .arg(value));
                request.line = *line;
            }
        } else if (a == QLatin1String("--home")) {
            ++i; // the home does not matter for a hand-over
        }
    }
    if (!haveNumber)
        return fail(QStringLiteral("用法：tavdesk --ring 号码 [--line 线路]"));
    return request;
}

QString message(const RingRequest &request)
{
    return kRingWord + QLatin1Char(' ') + request.number + QLatin1Char(' ') + QString::number(request.line);
}

std::optional<RingRequest> parseMessage(const QString &line)
{
    const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 3 || parts.at(0) != kRingWord || !acceptableNumber(parts.at(1)))
        return std::nullopt;
    const auto channel = lineNumber(parts.at(2));
    if (!channel)
        return std::nullopt;
    return RingRequest { parts.at(1), *channel };
}

int runClient(const QStringList &arguments, const QString &socketName, QTextStream &out, QTextStream &err)
{
    QString error;
    const auto request = parseArguments(arguments, &error);
    if (!request) {
        err << error << Qt::endl;
        return 2;
    }
    if (socketName.isEmpty()) {
        err << QStringLiteral("来电 %1 未送出。").arg(request->number) << Qt::endl;
        return 1;
    }
    const std::optional<QString> answer = SingleInstance::ask(socketName, message(*request));
    if (!answer) {
        err << QStringLiteral("没有正在运行的 tavdesk 回答：来电 %1 未送出。").arg(request->number) << Qt::endl;
        return 1;
    }
    if (*answer == kTaken) {
        out << QStringLiteral("来电 %1（线路 %2）已交给正在运行的 tavdesk。").arg(request->number).arg(request->line)
            << Qt::endl;
        return 0;
    }
    QString why = *answer;
    if (why.startsWith(kRefused))
        why = why.mid(kRefused.size()).trimmed();
    err << QStringLiteral("来电 %1（线路 %2）没有被接收：%3。").arg(request->number).arg(request->line).arg(why)
        << Qt::endl;
    return 3;
}

QString answer(SimulatedTelephoneBox &box, const QString &line)
{
    const auto request = parseMessage(line);
    if (!request)
        return kRefused + QStringLiteral(" 不是电话盒能接的来电");
    const QString why = box.refusal(request->line);
    if (!why.isEmpty() || !box.incomingCall(request->line, request->number))
        return kRefused + QLatin1Char(' ') + (why.isEmpty() ? QStringLiteral("电话盒没有接收") : why);
    return kTaken;
}

void listen(SingleInstance &instance, SimulatedTelephoneBox &box)
{
    QPointer<SimulatedTelephoneBox> target(&box);
    instance.setResponder([target](const QString &line) -> QString {
        if (!target)
            return kRefused + QStringLiteral(" 电话盒已关闭");
        return answer(*target, line);
    });
}

void installSimulatedBox(SingleInstance &instance)
{
    auto box = std::make_shared<SimulatedTelephoneBox>();
    installTelephoneBox(box);
    listen(instance, *box);
}

}
