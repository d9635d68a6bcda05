#include "WorkThreads.h"

#include "Database.h"

#include <QMutex>
#include <QMutexLocker>
#include <map>

namespace WorkThreads
{
namespace
{
    struct Known {
        std::function<void()> stop;
        std::function<void()> join;
    };

    // Never destroyed: an owner that lives to the static destructors (a count, the fill)
    // lets go of its entry there.
    QMutex &lock()
    {
        static auto *m = new QMutex;
        return *m;
    }

    std::map<quint64, Known> &known()
    {
        static auto *k = new std::map<quint64, Known>;
        return *k;
    }

    quint64 lastId = 0; // under lock()
}

Entry::Entry(std::function<void()> stop, std::function<void()> join)
{
    QMutexLocker locked(&lock());
    m_id = ++lastId;
    known().emplace(m_id, Known { std::move(stop), std::move(join) });
}

Entry::~Entry()
{
    QMutexLocker locked(&lock());
    known().erase(m_id);
}

void endAll()
{
    // Called without the lock held: a join lets go of its entry.
    std::map<quint64, Known> all;
    {
        QMutexLocker locked(&lock());
        all = known();
    }
    // A stopped statement that waits for another process's lock gives up at once, also
    // where no interrupt reaches it.
    const Db::NoWaits ending;
    // All asked first, so that they stop side by side.
    for (const auto &[id, k] : all)
        k.stop();
    for (const auto &[id, k] : all) {
        bool still = false;
        {
            QMutexLocker locked(&lock());
            still = known().count(id) > 0;
        }
        if (still)
            k.join();
    }
}

int count()
{
    QMutexLocker locked(&lock());
    return int(known().size());
}
}
