#pragma once
// `tavdesk --ring NUMBER [--line N]`: a second invocation hands an incoming call to the
// running program over its single-copy socket (which only the same user can open); the
// running program answers once the call is kept where a crash cannot lose it (the call
// journal, written by the socket's own thread, so also while the window's thread is
// busy), or says why it cannot; it plays the call on its simulated telephone box as soon
// as the window's thread is free, where the caller-ID intake logs and shows it. The
// invocation reports the answer and ends.
//
// The invocation says by when it must hear; a call the running copy cannot take by then
// (no journal at hand and the window's thread busy) is taken back and refused, so a caller
// that hears no answer can say that the call was not handed over.

#include <QString>
#include <QStringList>
#include <optional>

class QTextStream;
class SingleInstance;
class SimulatedTelephoneBox;

#include <QDeadlineTimer>

struct RingRequest {
    QString number;
    int line = 0;
    // By when the invocation must hear the answer (the monotonic clock, shared by every
    // process of the machine; 0 not said).
    qint64 answerBy = 0;
};

namespace RingCommand
{
// How long an invocation waits for the running copy's answer.
constexpr int kAnswerWaitMs = 10000;
// How long the running copy gives the intake to take a call at most.
constexpr int kTakeWithinMs = 3000;

// True when the command line asks for a hand-over (checked before any window system starts).
bool requested(int argc, char **argv);
bool requested(const QStringList &arguments);

// The request of "--ring NUMBER [--line N]"; `error` says what is wrong otherwise.
std::optional<RingRequest> parseArguments(const QStringList &arguments, QString *error = nullptr);

// The line sent over the socket, and back.
QString message(const RingRequest &request);
std::optional<RingRequest> parseMessage(const QString &line);

// The second invocation: sends the request to the copy listening at `socketName` and
// waits for its answer (`waitMs`); tells the user what happened and gives the exit code:
// 0 the call was taken, 1 no copy runs, 2 wrong arguments, 3 the running copy refused
// it or was too busy to answer.
int runClient(const QStringList &arguments, const QString &socketName, QTextStream &out, QTextStream &err,
    int waitMs = kAnswerWaitMs);

// The running copy's first answer to one line: "refused " and why (no call, the box not
// open, no such line, the line busy, no time left), or "" when the call now rings on
// `box`, to be taken by `deadline`.
QString ring(SimulatedTelephoneBox &box, const QString &line, QDeadlineTimer *deadline = nullptr);
// The running copy: every call handed to `instance` is answered "taken" once it is kept
// in the call journal (else once the caller-ID intake has taken it), or refused with the
// reason; it rings on `box` when the window's thread is free.
void listen(SingleInstance &instance, SimulatedTelephoneBox &box);
// The box of the running program: a simulated box, installed and listening to `instance`.
void installSimulatedBox(SingleInstance &instance);
}
