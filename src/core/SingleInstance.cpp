#include "SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>

namespace
{
SingleInstance *g_current = nullptr;
}

SingleInstance::SingleInstance(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
{
}

SingleInstance::~SingleInstance()
{
    if (g_current == this)
        g_current = nullptr;
    if (m_server)
        m_server->close();
}

QString SingleInstance::defaultName()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = QDir::home().dirName();
    // The runtime folder belongs to the user alone (mode 0700), so no other user can
    // take or block the name.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("tavdesk-") + user);
}

bool SingleInstance::anotherCopyRunning() const
{
    if (m_server && m_server->isListening())
        return false;
    QLocalSocket probe;
    probe.connectToServer(m_name);
    const bool connected = probe.waitForConnected(1000);
    if (connected)
        probe.disconnectFromServer();
    return connected;
}

bool SingleInstance::claim()
{
    if (holdsSocket())
        return true;
    if (anotherCopyRunning())
        return false;
    // Nobody answers: whatever lies at the name is left over from a copy that died.
    QLocalServer::removeServer(m_name);
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    }
    return m_server->listen(m_name);
}

bool SingleInstance::holdsSocket() const
{
    return m_server && m_server->isListening();
}

bool SingleInstance::mayRunMainWindow()
{
    if (holdsSocket())
        return true;
    if (anotherCopyRunning())
        return false;
    claim();
    return true;
}

bool SingleInstance::send(const QString &name, const QString &line, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QString one = line;
    one.remove(QLatin1Char('\n'));
    socket.write(one.toUtf8() + '\n');
    const bool written = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return written;
}

void SingleInstance::setMessageHandler(std::function<void(const QString &)> handler)
{
    m_handler = std::move(handler);
}

SingleInstance *SingleInstance::current()
{
    return g_current;
}
void SingleInstance::setCurrent(SingleInstance *instance)
{
    g_current = instance;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        QPointer<QLocalSocket> s(socket);
        auto readLines = [this, s] {
            if (!s)
                return;
            while (s->canReadLine()) {
                const QString line = QString::fromUtf8(s->readLine()).trimmed();
                if (line.isEmpty())
                    continue;
                if (m_handler)
                    m_handler(line);
                emit messageReceived(line);
            }
        };
        connect(socket, &QLocalSocket::readyRead, this, readLines);
        connect(socket, &QLocalSocket::disconnected, this, [s, readLines] {
            readLines();
            if (s)
                s->deleteLater();
        });
        readLines(); // bytes that came with the connection
    }
}
