#pragma once
// A call on its way into the log goes before the long writers (import, rename, purge,
// fill): while an UrgentWrite lives, they end their open batch at the next row and wait
// before they begin the next one, so the call's write finds the lock free at once.
// While one of their batches holds the lock (a LongWriteBatch lives), a call coming in does
// not wait for it at all: it is kept in the call journal and written once the batch has
// given way.

namespace Db
{
class UrgentWrite
{
public:
    UrgentWrite();
    ~UrgentWrite();
    UrgentWrite(const UrgentWrite &) = delete;
    UrgentWrite &operator=(const UrgentWrite &) = delete;
};

// Lives while a long writer's transaction holds the write lock: from its begin to its
// commit or rollback.
class LongWriteBatch
{
public:
    LongWriteBatch();
    ~LongWriteBatch();
    LongWriteBatch(const LongWriteBatch &) = delete;
    LongWriteBatch &operator=(const LongWriteBatch &) = delete;
};

// Whether a long writer of this program holds the write lock now (one atomic read).
bool longWriteHeld();

// Whether an urgent write waits: checked by a long writer between rows (one atomic read).
bool urgentWriteWaiting();
// Before a long writer's next batch: returns once no urgent write waits, at the latest
// after `maxMs`.
void yieldToUrgentWrites(int maxMs = 100);
}
