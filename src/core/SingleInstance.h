#pragma once
// One running copy per user. The copy that runs holds a local socket that only the same
// user may open; a later copy finds it there and ends when its main window is created.
// The same socket carries short one-line messages to the running copy (for instance a
// number handed over by a second invocation of the program), and its one-line answer.
//
// The socket lives in a folder only this user can enter, and the running copy keeps
// what a caller can make it hold small: a line has a length limit, only a few
// connections are kept, and a connection that says nothing is closed.
//
// The socket is served on a thread of its own: a caller is heard and can be answered
// while the window's thread is busy (a long layout, a modal wait). The handlers and
// responders below therefore run on that thread.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QThread;

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxLineBytes = 4096;
    static constexpr int kMaxConnections = 16;
    static constexpr int kIdleMs = 5000;

    explicit SingleInstance(const QString &name, QObject *parent = nullptr);
    ~SingleInstance() override;

    // "tavdesk-<user>" in the folder privateFolder() gives for this user's runtime folder
    // and the temporary folder; "" (and `error` says why) when there is no safe folder.
    static QString defaultName(QString *error = nullptr);
    // A folder that belongs to this user alone: `runtimeDir` when it is this user's own
    // folder that nobody else may enter, else "tavdesk-<uid>" in `tempDir`, made here with
    // mode 0700 (an existing one must be a real folder of this user that nobody else may
    // enter). "" and `error` when neither will do.
    static QString privateFolder(const QString &runtimeDir, const QString &tempDir, QString *error = nullptr);

    // True when another copy holds the socket now.
    bool anotherCopyRunning() const;
    // Starts holding the socket unless another copy holds it; true when this copy holds it.
    // A socket file left behind by a copy that died is replaced.
    bool claim();
    bool holdsSocket() const;
    // The check at the main window's creation: true when this copy may go on (it holds
    // the socket, or nobody does and it takes it over); false when another copy runs.
    bool mayRunMainWindow();

    // Sends one line to the copy holding `name`; false when none answers in time.
    static bool send(const QString &name, const QString &line, int timeoutMs = 2000);
    // Sends one line and waits for the running copy's one-line answer; nothing when no
    // copy listens or it does not answer in time. `reached` tells the two apart: true
    // when a copy took the connection (and then did not answer).
    static std::optional<QString> ask(
        const QString &name, const QString &line, int timeoutMs = 5000, bool *reached = nullptr);

    // Called for each line another invocation sends, on the socket's thread (also emitted
    // as messageReceived, which reaches receivers on their own threads).
    void setMessageHandler(std::function<void(const QString &)> handler);
    // Gives the answer to each line ("" sends none), on the socket's thread.
    void setResponder(std::function<QString(const QString &)> responder);
    // Answers each line later: the responder runs on the socket's thread, and `reply` may
    // be called once, at any time, from any thread; once the caller has gone it does
    // nothing.
    using Reply = std::function<void(const QString &answer)>;
    void setDeferredResponder(std::function<void(const QString &line, Reply reply)> responder);
    // The one line a caller turned away at the connection limit hears before the
    // connection closes ("" says nothing).
    void setBusyAnswer(const QString &answer);

    // Connections held now (those past the limit are closed at once).
    int openConnections() const;
    // Other limits, for tests: connections kept at once, and how long a quiet one is kept.
    void setLimits(int maxConnections, int idleMs);

    // The program's instance, set by main(); nullptr in tests that do not need one.
    static SingleInstance *current();
    static void setCurrent(SingleInstance *instance);

    QString name() const { return m_name; }

signals:
    void messageReceived(const QString &line);

private:
    class Listener;
    struct Shared;

    QString m_name;
    // What both threads read: the handlers, the limits, the connections held.
    std::shared_ptr<Shared> m_shared;
    QThread *m_thread = nullptr;
    Listener *m_listener = nullptr; // lives on m_thread
};
