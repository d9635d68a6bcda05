#include "ChangeNotices.h"

#include <QCoreApplication>
#include <QThread>

ChangeNotices::ChangeNotices()
{
    // Made where it is first asked for, which may be a job's thread that ends soon after.
    if (QCoreApplication *app = QCoreApplication::instance())
        moveToThread(app->thread());
}

ChangeNotices &ChangeNotices::instance()
{
    static ChangeNotices notifier;
    return notifier;
}

void ChangeNotices::tell(const std::function<void(ChangeNotices &)> &emitting)
{
    ChangeNotices &n = instance();
    if (QThread::currentThread() == n.thread())
        emitting(n);
    else
        QMetaObject::invokeMethod(
            &n, [&n, emitting] { emitting(n); }, Qt::QueuedConnection);
}
