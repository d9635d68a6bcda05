#pragma once
// `tavdesk --ring NUMBER [--line N]`: a second invocation hands an incoming call to the
// running program over its single-copy socket (which only the same user can open); the
// running program plays that call on its simulated telephone box, or says why it cannot,
// and the invocation reports that answer and ends.

#include <QString>
#include <QStringList>
#include <optional>

class QTextStream;
class SingleInstance;
class SimulatedTelephoneBox;

struct RingRequest {
    QString number;
    int line = 0;
};

namespace RingCommand
{
// True when the command line asks for a hand-over (checked before any window system starts).
bool requested(int argc, char **argv);
bool requested(const QStringList &arguments);

// The request of "--ring NUMBER [--line N]"; `error` says what is wrong otherwise.
std::optional<RingRequest> parseArguments(const QStringList &arguments, QString *error = nullptr);

// The line sent over the socket, and back.
QString message(const RingRequest &request);
std::optional<RingRequest> parseMessage(const QString &line);

// The second invocation: sends the request to the copy listening at `socketName` and
// waits for its answer; tells the user what happened and gives the exit code: 0 the call
// rings, 1 no running copy answered, 2 wrong arguments, 3 the running copy refused it.
int runClient(const QStringList &arguments, const QString &socketName, QTextStream &out, QTextStream &err);

// The running copy's answer to one line: "taken" when the call rings on `box`, else
// "refused " and why (the box not open, no such line, the line busy).
QString answer(SimulatedTelephoneBox &box, const QString &line);
// The running copy: every call handed to `instance` rings on `box`, and is answered.
void listen(SingleInstance &instance, SimulatedTelephoneBox &box);
// The box of the running program: a simulated box, installed and listening to `instance`.
void installSimulatedBox(SingleInstance &instance);
}
