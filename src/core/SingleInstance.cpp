#include "SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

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
    if (m_server) {
        // The connections end with the server: none of them may call back into this
        // half-destroyed object.
        for (QLocalSocket *socket : m_server->findChildren<QLocalSocket *>())
            socket->disconnect(this);
        m_server->close();
    }
}

QString SingleInstance::privateFolder(const QString &runtimeDir, const QString &tempDir, QString *error)
{
    // A folder of this user's that nobody else may enter, and not a link to one.
    auto privateToUser = [](const QString &path) {
        struct stat st {
        };
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
            && (st.st_mode & 077) == 0;
    };
    if (!runtimeDir.isEmpty() && QDir::isAbsolutePath(runtimeDir) && privateToUser(runtimeDir))
        return QDir::cleanPath(runtimeDir);
    // No runtime folder of the user's own: one made here.
    const QString own = QDir(tempDir).filePath(QStringLiteral("tavdesk-%1").arg(::geteuid()));
    const QByteArray ownPath = QFile::encodeName(own);
    if (::mkdir(ownPath.constData(), 0700) != 0 && errno != EEXIST) {
        if (error)
            *error = QStringLiteral("无法建立文件夹 %1（%2），tavdesk 不能启动。")
                         .arg(own, QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    if (!privateToUser(own)) {
        if (error)
            *error = QStringLiteral("文件夹 %1 不属于当前用户或别的用户也能进入，tavdesk 不能启动。"
                                    "请删除它，或把 XDG_RUNTIME_DIR 设为只属于当前用户的文件夹。")
                         .arg(own);
        return {};
    }
    return own;
}

QString SingleInstance::defaultName(QString *error)
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = QDir::home().dirName();
    const QString folder = privateFolder(qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath(), error);
    if (folder.isEmpty())
        return {};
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
        m_server->setMaxPendingConnections(m_maxConnections);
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

std::optional<QString> SingleInstance::ask(const QString &name, const QString &line, int timeoutMs, bool *reached)
{
    if (reached)
        *reached = false;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return std::nullopt;
    if (reached)
        *reached = true;
    QString one = line;
    one.remove(QLatin1Char('\n'));
    socket.write(one.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return std::nullopt;
    QElapsedTimer waited;
    waited.start();
    while (!socket.canReadLine()) {
        const int left = timeoutMs - int(waited.elapsed());
        if (left <= 0 || socket.bytesAvailable() > kMaxLineBytes || !socket.waitForReadyRead(left))
            break;
    }
    if (!socket.canReadLine())
        return std::nullopt;
    const QString answer = QString::fromUtf8(socket.readLine(kMaxLineBytes)).trimmed();
    socket.disconnectFromServer();
    return answer;
}

void SingleInstance::setResponder(std::function<QString(const QString &)> responder)
{
    m_responder = std::move(responder);
}

void SingleInstance::setDeferredResponder(std::function<void(const QString &, Reply)> responder)
{
    m_deferredResponder = std::move(responder);
}

namespace
{
void writeLine(QLocalSocket *socket, const QString &line)
{
    if (!socket || line.isEmpty() || socket->state() != QLocalSocket::ConnectedState)
        return;
    QString one = line;
    one.remove(QLatin1Char('\n'));
    socket->write(one.toUtf8() + '\n');
    // Out at once: the caller may be waiting on a deadline, and this thread may be kept
    // busy before its event loop would send it.
    socket->flush();
}
}

void SingleInstance::setLimits(int maxConnections, int idleMs)
{
    m_maxConnections = maxConnections;
    m_idleMs = idleMs;
    if (m_server)
        m_server->setMaxPendingConnections(maxConnections);
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (m_open >= m_maxConnections) {
            // Enough callers are being served: this one is turned away, and told so.
            if (m_busyAnswer.isEmpty()) {
                socket->abort();
            } else {
                writeLine(socket, m_busyAnswer);
                socket->disconnectFromServer();
            }
            socket->deleteLater();
            continue;
        }
        ++m_open;
        // What waits unread is bounded: a longer line is never stored whole.
        socket->setReadBufferSize(kMaxLineBytes + 1);
        auto *idle = new QTimer(socket);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, socket, &QLocalSocket::abort);
        idle->start(m_idleMs);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, idle] {
            idle->start(m_idleMs);
            readLines(socket);
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            readLines(socket);
            --m_open;
            socket->disconnect(this);
            socket->deleteLater();
        });
        readLines(socket); // bytes that came with the connection
    }
}

void SingleInstance::readLines(QLocalSocket *socket)
{
    while (socket->canReadLine()) {
        const QString line = QString::fromUtf8(socket->readLine(kMaxLineBytes + 1)).trimmed();
        if (line.isEmpty())
            continue;
        if (m_handler)
            m_handler(line);
        emit messageReceived(line);
        if (m_responder)
            writeLine(socket, m_responder(line));
        if (m_deferredResponder) {
            QPointer<QLocalSocket> to(socket);
            m_deferredResponder(line, [to](const QString &answer) { writeLine(to.data(), answer); });
        }
    }
    // A line longer than any message: the caller is cut off, its bytes dropped.
    if (socket->bytesAvailable() > kMaxLineBytes)
        socket->abort();
}
