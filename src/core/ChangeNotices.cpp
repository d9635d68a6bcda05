#include "ChangeNotices.h"

ChangeNotices &ChangeNotices::instance()
{
    static ChangeNotices notifier;
    return notifier;
}
