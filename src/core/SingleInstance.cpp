/*
 * Holds a per-user local socket that marks the running copy and carries one-line messages to it.
 * claim() probes the name, clears a dead socket and starts a thread on which the Listener accepts
 * connections and reads lines. The owner and the Listener share a locked Shared block, so
 * handlers, answers and limits can be set from another thread before or after claim(). Each line
 * goes to the handler, the signal and the responders in turn, and answers are written on the
 * Listener's thread. The static send() and ask() are the caller's end and need no instance.
 */
#include "SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMutex>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
SingleInstance *g_current = nullptr;
}

// Owned jointly by the instance and its Listener. Replies handed out hold only a weak reference,
// so a kept one does not keep this alive.
struct SingleInstance::Shared {
    QMutex lock; // guards what follows, up to the atomics
    std::function<void(const QString &)> handler;
    std::function<QString(const QString &)> responder;
    std::function<void(const QString &, Reply)> deferredResponder;
    QString busyAnswer;
    int maxConnections = kMaxConnections;
    int idleMs = kIdleMs;
    // The listener while it serves: an answer given on another thread is posted to it.
    QObject *listener = nullptr;

    std::atomic<int> open { 0 };
    std::atomic<bool> listening { false };
};

namespace
{
// Must run on the socket's own thread. Line breaks are taken out of the text, since the receiver
// takes the first one as the end of the answer.
void writeLine(QLocalSocket *socket, const QString &line)
{
    if (!socket || line.isEmpty() || socket->state() != QLocalSocket::ConnectedState)
        return;
    QString one = line;
    one.remove(QLatin1Char('\n'));
    socket->write(one.toUtf8() + '\n');
    // Out at once: the caller may be waiting on a deadline.
    socket->flush();
}
}

// The socket's side, on a thread of its own.
class SingleInstance::Listener : public QObject
{
public:
    Listener(SingleInstance *owner, std::shared_ptr<Shared> shared)
        : m_owner(owner)
        , m_shared(std::move(shared))
    {
    }

    // Runs on the listener's thread, so the server and its sockets are created there. A later call
    // after a failed one uses the same server again.
    bool listen(const QString &name)
    {
        if (!m_server) {
            m_server = new QLocalServer(this);
            m_server->setSocketOptions(QLocalServer::UserAccessOption);
            connect(m_server, &QLocalServer::newConnection, this, &Listener::acceptConnections);
        }
        {
            QMutexLocker locked(&m_shared->lock);
            m_server->setMaxPendingConnections(m_shared->maxConnections);
            m_shared->listener = this;
        }
        const bool listening = m_server->listen(name);
        m_shared->listening = listening;
        return listening;
    }

    void setMaxPending(int connections)
    {
        if (m_server)
            m_server->setMaxPendingConnections(connections);
    }

    // Ends serving; no connection calls back afterwards.
    void close()
    {
        {
            // A reply posts to the listener only while holding this lock, so once the pointer is
            // null no further answer is posted to it.
            QMutexLocker locked(&m_shared->lock);
            m_shared->listener = nullptr;
        }
        m_shared->listening = false;
        if (!m_server)
            return;
        // The sockets are children of the server and could report disconnected while it is torn
        // down; cutting the links first keeps the lambdas from running then.
        for (QLocalSocket *socket : m_server->findChildren<QLocalSocket *>())
            socket->disconnect(this);
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }

private:
    void acceptConnections();
    void readLines(QLocalSocket *socket);

    SingleInstance *m_owner;
    std::shared_ptr<Shared> m_shared;
    QLocalServer *m_server = nullptr;
};

SingleInstance::SingleInstance(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_shared(std::make_shared<Shared>())
{
}

SingleInstance::~SingleInstance()
{
    if (g_current == this)
        g_current = nullptr;
    if (m_thread) {
        // The connections end with the listener, before this object is half destroyed:
        // none of them calls back into it.
        Listener *listener = m_listener;
        // Server, sockets and timers have to be destroyed on the thread they live on, so the work
        // is sent there and waited for. This destructor must therefore run on another thread, or
        // the wait would never end.
        QMetaObject::invokeMethod(
            listener,
            [listener] {
                listener->close();
                delete listener;
            },
            Qt::BlockingQueuedConnection);
        m_thread->quit();
        m_thread->wait();
        delete m_thread;
    }
}

QString SingleInstance::privateFolder(const QString &runtimeDir, const QString &tempDir, QString *error)
{
    // A folder of this user's that nobody else may enter, and not a link to one.
    auto privateToUser = [](const QString &path) {
        struct stat st {
        };
        // lstat() looks at a link itself, so a link fails S_ISDIR. The mask takes the group and
        // other bits: 0700 & 077 is 0 and passes, 0750 & 077 is 050 and does not.
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
            && (st.st_mode & 077) == 0;
    };
    if (!runtimeDir.isEmpty() && QDir::isAbsolutePath(runtimeDir) && privateToUser(runtimeDir))
        return QDir::cleanPath(runtimeDir);
    // No runtime folder of the user's own: one made here.
    const QString own = QDir(tempDir).filePath(QStringLiteral("tavdesk-%1").arg(::geteuid()));
    const QByteArray ownPath = QFile::encodeName(own);
    // An existing folder is no error yet; whether it may be used is decided by the check that
    // follows, which a fresh one goes through too.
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
    // The probe below would reach this copy's own socket and report it as another.
    if (holdsSocket())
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
    // This has to come before removeServer(), which would otherwise take the name away from a
    // living copy.
    if (anotherCopyRunning())
        return false;
    // Nobody answers: whatever lies at the name is left over from a copy that died.
    QLocalServer::removeServer(m_name);
    if (!m_thread) {
        // The Listener gets no parent because an object with a parent cannot be moved to another
        // thread. Thread and Listener are kept for a later call if listen() fails.
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("single-copy socket"));
        m_listener = new Listener(this, m_shared);
        m_listener->moveToThread(m_thread);
        m_thread->start();
    }
    bool listening = false;
    Listener *listener = m_listener;
    const QString name = m_name;
    QMetaObject::invokeMethod(
        listener, [listener, name, &listening] { listening = listener->listen(name); }, Qt::BlockingQueuedConnection);
    return listening;
}

bool SingleInstance::holdsSocket() const
{
    return m_shared->listening;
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
    // The time limit applies to each step anew, so with 2000 ms connecting and writing may take up
    // to 4000 ms together. True means the bytes were written, not that the line was handled.
    const bool written = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return written;
}

void SingleInstance::setMessageHandler(std::function<void(const QString &)> handler)
{
    QMutexLocker locked(&m_shared->lock);
    m_shared->handler = std::move(handler);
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
        // Only what is left of the limit is waited for: after 1200 of 5000 ms, at most 3800 more.
        // The clock starts after the line is sent, so connecting and sending are not counted.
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
    QMutexLocker locked(&m_shared->lock);
    m_shared->responder = std::move(responder);
}

void SingleInstance::setDeferredResponder(std::function<void(const QString &, Reply)> responder)
{
    QMutexLocker locked(&m_shared->lock);
    m_shared->deferredResponder = std::move(responder);
}

void SingleInstance::setBusyAnswer(const QString &answer)
{
    QMutexLocker locked(&m_shared->lock);
    m_shared->busyAnswer = answer;
}

int SingleInstance::openConnections() const
{
    return m_shared->open;
}

void SingleInstance::setLimits(int maxConnections, int idleMs)
{
    {
        QMutexLocker locked(&m_shared->lock);
        m_shared->maxConnections = maxConnections;
        m_shared->idleMs = idleMs;
    }
    // The lock is released before this blocking call, since the listener's thread takes the same
    // lock while serving. The call must not come from that thread itself. With no listener yet,
    // listen() picks up the stored value later.
    if (Listener *listener = m_listener)
        QMetaObject::invokeMethod(
            listener, [listener, maxConnections] { listener->setMaxPending(maxConnections); },
            Qt::BlockingQueuedConnection);
}

void SingleInstance::Listener::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        int maxConnections = 0;
        int idleMs = 0;
        QString busyAnswer;
        {
            QMutexLocker locked(&m_shared->lock);
            maxConnections = m_shared->maxConnections;
            idleMs = m_shared->idleMs;
            busyAnswer = m_shared->busyAnswer;
        }
        if (m_shared->open >= maxConnections) {
            // Enough callers are being served: this one is turned away, and told so.
            if (busyAnswer.isEmpty()) {
                // abort() drops the connection at once; with an answer to send,
                // disconnectFromServer() lets the pending bytes go out first.
                socket->abort();
            } else {
                writeLine(socket, busyAnswer);
                socket->disconnectFromServer();
            }
            socket->deleteLater();
            continue;
        }
        ++m_shared->open;
        // What waits unread is bounded: a longer line is never stored whole.
        socket->setReadBufferSize(kMaxLineBytes + 1);
        // The timer is the socket's child and goes with it. Each arrival of bytes starts it again
        // with the period captured here, so a later setLimits() changes the period of new
        // connections only.
        auto *idle = new QTimer(socket);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, socket, &QLocalSocket::abort);
        idle->start(idleMs);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, idle, idleMs] {
            idle->start(idleMs);
            readLines(socket);
        });
        // send() closes right after writing, so lines may still be unread here. The links are then
        // cut so that one connection is not counted off twice.
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            readLines(socket);
            --m_shared->open;
            socket->disconnect(this);
            socket->deleteLater();
        });
        readLines(socket); // bytes that came with the connection
    }
}

// Handles whole lines and leaves an unfinished one in the buffer for the next readyRead. The
// buffer holds 4097 bytes, enough for 4096 and a line break; if more than 4096 wait with no line
// break, the connection ends.
void SingleInstance::Listener::readLines(QLocalSocket *socket)
{
    while (socket->canReadLine()) {
        const QString line = QString::fromUtf8(socket->readLine(kMaxLineBytes + 1)).trimmed();
        if (line.isEmpty())
            continue;
        std::function<void(const QString &)> handler;
        std::function<QString(const QString &)> responder;
        std::function<void(const QString &, Reply)> deferred;
        {
            // Copied so that they run with the lock released: a callback may then take long or
            // call a setter, which locks the same mutex.
            QMutexLocker locked(&m_shared->lock);
            handler = m_shared->handler;
            responder = m_shared->responder;
            deferred = m_shared->deferredResponder;
        }
        if (handler)
            handler(line);
        // m_owner is still valid here: its destructor waits until the listener is deleted on this
        // thread.
        emit m_owner->messageReceived(line);
        if (responder)
            writeLine(socket, responder(line));
        if (deferred) {
            // The reply may outlive both the connection and the instance. The QPointer turns null
            // with the socket, and the weak reference fails once Shared is gone.
            QPointer<QLocalSocket> to(socket);
            std::weak_ptr<Shared> shared = m_shared;
            deferred(line, [to, shared](const QString &answer) {
                const std::shared_ptr<Shared> alive = shared.lock();
                if (!alive)
                    return;
                QMutexLocker locked(&alive->lock);
                QObject *listener = alive->listener;
                if (!listener)
                    return; // no longer served: the caller has gone
                if (QThread::currentThread() == listener->thread()) {
                    locked.unlock();
                    writeLine(to.data(), answer);
                    return;
                }
                // The socket is the listener's: the answer goes out on its thread. Posted
                // while the lock is held, so the listener cannot go meanwhile.
                QMetaObject::invokeMethod(
                    listener, [to, answer] { writeLine(to.data(), answer); }, Qt::QueuedConnection);
            });
        }
    }
    // A line longer than any message: the caller is cut off, its bytes dropped.
    if (socket->bytesAvailable() > kMaxLineBytes)
        socket->abort();
}
