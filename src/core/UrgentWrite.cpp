/*
 * Keeps two process-wide counters, raised and lowered by the lifetimes of UrgentWrite and
 * LongWriteBatch objects, which other threads read without a lock. Counting lets several objects
 * overlap: the state ends when the last one goes.
 */
#include "UrgentWrite.h"

#include <QElapsedTimer>
#include <QThread>
#include <atomic>

namespace Db
{
namespace
{
    std::atomic<int> urgentWrites { 0 };
    std::atomic<int> longBatches { 0 };
}

LongWriteBatch::LongWriteBatch()
{
    longBatches.fetch_add(1, std::memory_order_acq_rel);
}

LongWriteBatch::~LongWriteBatch()
{
    longBatches.fetch_sub(1, std::memory_order_acq_rel);
}

bool longWriteHeld()
{
    return longBatches.load(std::memory_order_acquire) > 0;
}

UrgentWrite::UrgentWrite()
{
    urgentWrites.fetch_add(1, std::memory_order_acq_rel);
}

UrgentWrite::~UrgentWrite()
{
    urgentWrites.fetch_sub(1, std::memory_order_acq_rel);
}

bool urgentWriteWaiting()
{
    return urgentWrites.load(std::memory_order_acquire) > 0;
}

void yieldToUrgentWrites(int maxMs)
{
    if (!urgentWriteWaiting())
        return;
    // Polls every 250 microseconds or so; the limit keeps a steady run of urgent writes from
    // holding the caller forever.
    QElapsedTimer waited;
    waited.start();
    while (urgentWriteWaiting() && waited.elapsed() < maxMs)
        QThread::usleep(250);
}
}
