#include "MSubclass.h"

#include "ChromeError.h"
#include "ChromeMessage.h"
#include "SubclassDispatch.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QVariant>

namespace
{

const char *const WindowIdProperty = "ChromeWindowId";

// Installed on each subclassed window: its filter runs the dispatch, and it is the window's
// "previous procedure": the event filters the window had before, then its own event().
class SubclassHook : public QObject, public PreviousHandler
{
public:
    explicit SubclassHook(QObject *window)
        : m_window(window)
    {
        // A window that goes away takes its state with it; the hook only notes that it is
        // ending, so no client is attached to it any more.
        connect(window, &QObject::destroyed, this, [this] {
            m_dying = true;
            deleteLater();
        });
    }

    bool dying() const { return m_dying; }

    qint32 callPrevious(QObject *hwnd, QEvent *event) override
    {
        Q_UNUSED(hwnd);
        QObject *window = m_window.data();
        if (!window || !event)
            return 0;
        // The event goes round once more with this filter stepping aside, so the filters
        // installed before the engine and then the window itself see it, as they would have
        // without the engine. A chrome message answers with the result the window gave it.
        QEvent *const outer = m_passing;
        m_passing = event;
        const bool handled = QCoreApplication::sendEvent(window, event);
        m_passing = outer;
        if (auto *message = dynamic_cast<ChromeMessage *>(event))
            return message->result;
        return handled ? 1 : 0;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QObject> m_window;
    bool m_dying = false;
    QEvent *m_passing = nullptr; // the event on its way to the earlier filters and the window
};

class PropertyClients : public ClientList
{
public:
    PropertyClients(QObject *window, qint32 id, int msg)
        : m_window(window)
        , m_id(id)
        , m_msg(msg)
    {
    }
    int clientCount() const override
    {
        return m_window ? int(MSubclass::StateValue(m_window, MSubclass::ClientCountName(m_id, m_msg))) : 0;
    }
    ISubclass *clientAt(int position) const override
    {
        if (!m_window)
            return nullptr;
        return reinterpret_cast<ISubclass *>(
            quintptr(MSubclass::StateValue(m_window, MSubclass::ClientName(m_id, m_msg, position))));
    }

private:
    QPointer<QObject> m_window;
    qint32 m_id;
    int m_msg;
};

bool SubclassHook::eventFilter(QObject *watched, QEvent *event)
{
    // A window being destroyed still delivers its last events (its Destroy above all), so
    // clients can let go of it.
    if (watched != m_window || event == m_passing)
        return false;
    const qint32 id = watched->property(WindowIdProperty).toInt();
    const int msg = int(event->type());
    if (event->type() == QEvent::DynamicPropertyChange)
        return false; // our own state changes
    PropertyClients clients(watched, id, msg);
    if (clients.clientCount() <= 0)
        return false; // no client: the event goes on to the window unchanged
    const qint32 result = SubclassDispatch::dispatch(clients, *this, watched, event);
    if (auto *message = dynamic_cast<ChromeMessage *>(event))
        message->result = result;
    // Delivered: the window's own handling ran inside the dispatch if it was to run at all.
    return true;
}

SubclassHook *hookOf(QObject *hwnd)
{
    const qint32 id = hwnd->property(WindowIdProperty).toInt();
    if (!id)
        return nullptr;
    return reinterpret_cast<SubclassHook *>(quintptr(MSubclass::StateValue(hwnd, MSubclass::ProcName(id))));
}

void setValue(QObject *hwnd, const QByteArray &name, qint64 value)
{
    hwnd->setProperty(name.constData(), QVariant::fromValue<qint64>(value));
}

void removeValue(QObject *hwnd, const QByteArray &name)
{
    hwnd->setProperty(name.constData(), QVariant());
}

QAtomicInt s_lastWindowId;

} // namespace

namespace MSubclass
{

QByteArray ProcName(qint32 id)
{
    return QByteArray::number(id);
}

QByteArray AttachCountName(qint32 id)
{
    return "C" + QByteArray::number(id);
}

QByteArray ClientCountName(qint32 id, int iMsg)
{
    return QByteArray::number(id) + '#' + QByteArray::number(iMsg) + 'C';
}

QByteArray ClientName(qint32 id, int iMsg, int position)
{
    return QByteArray::number(id) + '#' + QByteArray::number(iMsg) + '#' + QByteArray::number(position);
}

qint64 StateValue(QObject *hwnd, const QByteArray &name)
{
    if (!hwnd)
        return 0;
    return hwnd->property(name.constData()).toLongLong();
}

qint32 WindowId(QObject *hwnd)
{
    if (!hwnd)
        return 0;
    qint32 id = hwnd->property(WindowIdProperty).toInt();
    if (!id) {
        id = s_lastWindowId.fetchAndAddRelaxed(1) + 1;
        hwnd->setProperty(WindowIdProperty, id);
    }
    return id;
}

bool IsSubclassed(QObject *hwnd)
{
    return hwnd && hookOf(hwnd) != nullptr;
}

void AttachMessage(ISubclass *client, QObject *hwnd, int iMsg)
{
    if (!hwnd)
        raiseChromeError(ChromeError::InvalidWindow);
    SubclassHook *hook = hookOf(hwnd);
    if (hook && hook->dying())
        raiseChromeError(ChromeError::InvalidWindow);
    if (hwnd->thread() != QThread::currentThread())
        raiseChromeError(ChromeError::CantModifyExternalWindow);
    if (!client)
        return;

    const qint32 existing = hwnd->property(WindowIdProperty).toInt();
    if (existing) {
        const int n = int(StateValue(hwnd, ClientCountName(existing, iMsg)));
        for (int p = 1; p <= n; ++p) {
            if (quintptr(StateValue(hwnd, ClientName(existing, iMsg, p))) == quintptr(client))
                raiseChromeError(ChromeError::MessageAlreadyHandled);
        }
    }

    const qint32 id = WindowId(hwnd);
    const qint64 attachments = StateValue(hwnd, AttachCountName(id));
    if (attachments == 0) {
        hook = new SubclassHook(hwnd);
        hwnd->installEventFilter(hook);
        setValue(hwnd, ProcName(id), qint64(quintptr(static_cast<SubclassHook *>(hook))));
        setValue(hwnd, AttachCountName(id), 1);
    } else {
        setValue(hwnd, AttachCountName(id), attachments + 1);
    }
    const int n = int(StateValue(hwnd, ClientCountName(id, iMsg))) + 1;
    setValue(hwnd, ClientCountName(id, iMsg), n);
    setValue(hwnd, ClientName(id, iMsg, n), qint64(quintptr(client)));
}

void DetachMessage(ISubclass *client, QObject *hwnd, int iMsg)
{
    if (!hwnd || !client)
        return;
    const qint32 id = hwnd->property(WindowIdProperty).toInt();
    if (!id)
        return;
    const int n = int(StateValue(hwnd, ClientCountName(id, iMsg)));
    int found = 0;
    for (int p = 1; p <= n; ++p) {
        if (quintptr(StateValue(hwnd, ClientName(id, iMsg, p))) == quintptr(client)) {
            found = p;
            break;
        }
    }
    if (!found)
        return;
    for (int p = found; p < n; ++p)
        setValue(hwnd, ClientName(id, iMsg, p), StateValue(hwnd, ClientName(id, iMsg, p + 1)));
    removeValue(hwnd, ClientName(id, iMsg, n));
    if (n - 1 > 0)
        setValue(hwnd, ClientCountName(id, iMsg), n - 1);
    else
        removeValue(hwnd, ClientCountName(id, iMsg));

    const qint64 attachments = StateValue(hwnd, AttachCountName(id));
    if (attachments <= 1) {
        // Only our own filter goes; filters that others installed stay where they are.
        if (SubclassHook *hook = hookOf(hwnd)) {
            hwnd->removeEventFilter(hook);
            hook->deleteLater();
        }
        removeValue(hwnd, ProcName(id));
        removeValue(hwnd, AttachCountName(id));
    } else {
        setValue(hwnd, AttachCountName(id), attachments - 1);
    }
}

int CurrentMessage()
{
    return SubclassDispatch::CurrentMessage();
}

qint32 CallOldWindowProc(QObject *hwnd, QEvent *event)
{
    return SubclassDispatch::CallOldWindowProc(hwnd, event);
}

} // namespace MSubclass
