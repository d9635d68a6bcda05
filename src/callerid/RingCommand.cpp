#include "RingCommand.h"

#include "CallIntake.h"
#include "CallerIdIntake.h"
#include "SimulatedTelephoneBox.h"
#include "TelephoneBoxMonitor.h"
#include "core/SingleInstance.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTextStream>
#include <QTimer>
#include <cstring>

namespace
{
const QString kRingWord = QStringLiteral("ring");
// The running copy's answers.
const QString kTaken = QStringLiteral("taken");
const QString kRefused = QStringLiteral("refused");

QString busyText()
{
    return QStringLiteral("正在运行的 tavdesk 正忙，没能及时接这个来电");
}

// What a box's caller-ID buffer can carry: up to 199 visible characters, no blanks.
bool fitsTheBox(const QString &number)
{
    if (number.isEmpty() || number.size() > 199)
        return false;
    for (const QChar c : number) {
        if (c.unicode() < 0x21 || c.unicode() > 0x7E)
            return false;
    }
    return true;
}

// A number the intake logs: what its cleaning keeps is long enough.
bool telephoneNumber(const QString &number)
{
    return CallerIdIntake::clean(number, QString()).loggable;
}

bool acceptableNumber(const QString &number)
{
    return fitsTheBox(number) && telephoneNumber(number);
}

std::optional<int> lineNumber(const QString &text)
{
    bool ok = false;
    const int line = text.toInt(&ok);
    if (!ok || line < 0 || line >= TelephoneBoxMonitor::kChannelSlots)
        return std::nullopt;
    return line;
}

// The calls handed over. Each is received on the socket's own thread: there a free line is
// held for it and it is kept in the call journal, and only then answered "taken", within
// moments whatever the window's thread is doing; the window's thread then rings it on the
// box when it is free, and the intake takes it from there as the call it was.
//
// Without a journal (it could not be opened) a call is rung by the window's thread and
// answered once the intake has taken it, or when its time is up and it is taken back: one
// a line (the box rings no second call on a line while the first one's caller ID waits).
class RingDesk : public QObject
{
public:
    RingDesk(SingleInstance &instance, SimulatedTelephoneBox &box)
        : QObject(&instance)
        , m_box(&box)
        , m_lines(box.lines())
    {
        instance.setBusyAnswer(kRefused + QLatin1Char(' ') + busyText());
        instance.setDeferredResponder(
            [this](const QString &line, SingleInstance::Reply reply) { receive(line, std::move(reply)); });
        connect(&CallIntake::instance(), &CallIntake::taken, this, &RingDesk::taken);
    }

private:
    struct Pending {
        SingleInstance::Reply reply;
        QTimer *timer = nullptr;
    };

    // On the socket's thread: reads nothing of this thread's but the lines and the intake's
    // hand-over.
    void receive(const QString &line, SingleInstance::Reply reply)
    {
        const auto request = RingCommand::parseMessage(line);
        if (!request) {
            reply(kRefused + QStringLiteral(" 不是电话盒能接的来电"));
            return;
        }
        if (request->answerBy > 0) {
            QDeadlineTimer asked;
            asked.setDeadline(request->answerBy);
            // The caller has stopped waiting: taking it now would take a call it was told was not.
            if (asked.hasExpired()) {
                reply(kRefused + QLatin1Char(' ') + busyText());
                return;
            }
        }
        if (const QString why = m_lines->hold(request->line); !why.isEmpty()) {
            reply(kRefused + QLatin1Char(' ') + why);
            return;
        }
        const CallIntake::HandOver kept = CallIntake::instance().keepHandedOver(request->number, request->line);
        if (kept.state == CallIntake::HandOver::Kept) {
            reply(kTaken);
            QMetaObject::invokeMethod(
                this, [this, call = kept.call] { ringKept(call); }, Qt::QueuedConnection);
            return;
        }
        m_lines->release(request->line);
        if (kept.state == CallIntake::HandOver::NotANumber) {
            reply(kRefused + QLatin1Char(' ') + kept.why);
            return;
        }
        QMetaObject::invokeMethod(
            this, [this, line, reply] { ringAndWait(line, reply); }, Qt::QueuedConnection);
    }

    // A call kept in the journal rings on the line held for it; when the box cannot ring it
    // (closed since) or its caller ID is not taken in time, the intake takes it without.
    void ringKept(const HandedOverCall &call)
    {
        CallIntake &intake = CallIntake::instance();
        intake.expectHandedOver(call);
        if (m_box && m_box->incomingCall(call.line, call.number, QDeadlineTimer::Forever, true)) {
            QTimer::singleShot(RingCommand::kTakeWithinMs, this, [this, id = call.id, line = call.line] {
                if (!CallIntake::instance().awaitsHandedOver(id))
                    return;
                if (m_box)
                    m_box->withdrawCall(line);
                (void)CallIntake::instance().takeHandedOver(id);
            });
            return;
        }
        m_lines->release(call.line);
        (void)intake.takeHandedOver(call.id);
    }

    void ringAndWait(const QString &line, SingleInstance::Reply reply)
    {
        if (!m_box) {
            reply(kRefused + QStringLiteral(" 电话盒已关闭"));
            return;
        }
        QDeadlineTimer deadline;
        const QString refusal = RingCommand::ring(*m_box, line, &deadline);
        if (!refusal.isEmpty()) {
            reply(refusal);
            return;
        }
        const int channel = RingCommand::parseMessage(line)->line;
        // A call still waiting for its answer on this line is gone from the box, or the
        // box would not have rung another there: its time ran out.
        if (m_pending.contains(channel))
            expire(channel, m_pending.value(channel).timer, false);
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, channel, timer] { expire(channel, timer, true); });
        m_pending.insert(channel, Pending { std::move(reply), timer });
        timer->start(int(qMax<qint64>(0, deadline.remainingTime())));
    }

    void taken(const IntakeOutcome &outcome)
    {
        auto it = m_pending.find(outcome.line);
        if (it == m_pending.end())
            return;
        const Pending p = *it;
        m_pending.erase(it);
        p.timer->deleteLater();
        if (!outcome.number.loggable)
            p.reply(kRefused + QStringLiteral(" 号码 %1 不是电话号码，没有记入通话记录").arg(outcome.number.phoneId));
        else if (!outcome.kept)
            p.reply(kRefused + QStringLiteral(" 来电没能保存：") + outcome.notLogged);
        else
            p.reply(kTaken);
    }

    // The call on `channel` whose time is kept by `timer` (not a later one on that line)
    // is refused: its caller ID was not taken in time, and now never will be.
    void expire(int channel, const QTimer *timer, bool withdraw)
    {
        auto it = m_pending.find(channel);
        if (it == m_pending.end() || it->timer != timer)
            return;
        const Pending p = *it;
        m_pending.erase(it);
        p.timer->deleteLater();
        if (withdraw && m_box)
            m_box->withdrawCall(channel);
        p.reply(kRefused + QLatin1Char(' ') + (m_box && !m_box->isOpen() ? m_box->refusal(channel) : busyText()));
    }

    QPointer<SimulatedTelephoneBox> m_box;
    // The box's lines, read on the socket's thread; they outlive the box if need be.
    const std::shared_ptr<SimulatedTelephoneBox::Lines> m_lines;
    QHash<int, Pending> m_pending;
};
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
                if (!fitsTheBox(value))
                    return fail(QStringLiteral("来电号码不对：%1").arg(value));
                if (!telephoneNumber(value))
                    return fail(QStringLiteral("来电号码不对：%1 不是电话号码").arg(value));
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
    QString text = kRingWord + QLatin1Char(' ') + request.number + QLatin1Char(' ') + QString::number(request.line);
    if (request.answerBy > 0)
        text += QLatin1Char(' ') + QString::number(request.answerBy);
    return text;
}

std::optional<RingRequest> parseMessage(const QString &line)
{
    const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() < 3 || parts.size() > 4 || parts.at(0) != kRingWord || !acceptableNumber(parts.at(1)))
        return std::nullopt;
    const auto channel = lineNumber(parts.at(2));
    if (!channel)
        return std::nullopt;
    RingRequest request { parts.at(1), *channel };
    if (parts.size() == 4) {
        bool ok = false;
        request.answerBy = parts.at(3).toLongLong(&ok);
        if (!ok || request.answerBy <= 0)
            return std::nullopt;
    }
    return request;
}

int runClient(const QStringList &arguments, const QString &socketName, QTextStream &out, QTextStream &err, int waitMs)
{
    QString error;
    auto request = parseArguments(arguments, &error);
    if (!request) {
        err << error << Qt::endl;
        return 2;
    }
    if (socketName.isEmpty()) {
        err << QStringLiteral("来电 %1 未送出。").arg(request->number) << Qt::endl;
        return 1;
    }
    // The running copy answers a little before this side stops waiting, so an answer that
    // does not come means the call was not taken.
    request->answerBy = QDeadlineTimer(qMax(1, waitMs - qMin(1000, waitMs / 4))).deadline();
    bool reached = false;
    const std::optional<QString> answer = SingleInstance::ask(socketName, message(*request), waitMs, &reached);
    if (!answer && reached) {
        err << QStringLiteral("来电 %1（线路 %2）没有被接收：正在运行的 tavdesk 正忙，没有及时回答。")
                   .arg(request->number)
                   .arg(request->line)
            << Qt::endl;
        return 3;
    }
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

QString ring(SimulatedTelephoneBox &box, const QString &line, QDeadlineTimer *deadline)
{
    const auto request = parseMessage(line);
    if (!request)
        return kRefused + QStringLiteral(" 不是电话盒能接的来电");
    QDeadlineTimer by(kTakeWithinMs);
    if (request->answerBy > 0) {
        QDeadlineTimer asked;
        asked.setDeadline(request->answerBy);
        by = qMin(by, asked);
    }
    // The caller has stopped waiting already: ringing now would take a call it was told was not.
    if (by.hasExpired())
        return kRefused + QLatin1Char(' ') + busyText();
    const QString why = box.refusal(request->line);
    if (!why.isEmpty() || !box.incomingCall(request->line, request->number, by))
        return kRefused + QLatin1Char(' ') + (why.isEmpty() ? QStringLiteral("电话盒没有接收") : why);
    if (deadline)
        *deadline = by;
    return {};
}

void listen(SingleInstance &instance, SimulatedTelephoneBox &box)
{
    new RingDesk(instance, box);
}

void installSimulatedBox(SingleInstance &instance)
{
    auto box = std::make_shared<SimulatedTelephoneBox>();
    installTelephoneBox(box);
    listen(instance, *box);
}

}
