#pragma once
// A call on its way into the log goes before the long writers (import, rename, purge,
// fill): while an UrgentWrite lives, they end their open batch at the next row and wait
// before they begin the next one, so the call's write finds the lock free at once.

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

// Whether an urgent write waits: checked by a long writer between rows (one atomic read).
bool urgentWriteWaiting();
// Before a long writer's next batch: returns once no urgent write waits, at the latest
// after `maxMs`.
void yieldToUrgentWrites(int maxMs = 100);
}
