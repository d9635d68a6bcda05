#pragma once
// One running copy per user. The copy that runs holds a local socket that only the same
// user may open; a later copy finds it there and ends when its main window is created.
// The same socket carries short one-line messages to the running copy (for instance a
// number handed over by a second invocation of the program).

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString &name = defaultName(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // "tavdesk-<user>" in the user's runtime folder (else the temporary folder).
    static QString defaultName();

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

    // Called for each line another invocation sends (also emitted as messageReceived).
    void setMessageHandler(std::function<void(const QString &)> handler);

    // The program's instance, set by main(); nullptr in tests that do not need one.
    static SingleInstance *current();
    static void setCurrent(SingleInstance *instance);

    QString name() const { return m_name; }

signals:
    void messageReceived(const QString &line);

private:
    void acceptConnections();
    QString m_name;
    QLocalServer *m_server = nullptr;
    std::function<void(const QString &)> m_handler;
};
