/*
 * Maps window names to functions that open them, so a caller needs only the name. registerAll()
 * calls each area's register function; open() then looks the name up and gives nullptr for an
 * unknown one.
 */
#include "WindowOpeners.h"

#include <QHash>

void registerCoreWindows();
void registerCallerIdWindows();
void registerCustomerWindows();
void registerOrderWindows();
void registerMainWindows();
void registerRefDataWindows();
void registerFollowUpWindows();
void registerSmsWindows();

namespace WindowOpeners {
namespace {
// Built on first use, so it exists however early set() is called.
QHash<QString, Opener> &table()
{
    static QHash<QString, Opener> t;
    return t;
}
}

// A name set twice keeps the later opener.
void set(const QString &name, Opener opener) { table().insert(name, std::move(opener)); }
bool has(const QString &name) { return table().contains(name); }

QWidget *open(const QString &name)
{
    const auto it = table().constFind(name);
    return it == table().constEnd() ? nullptr : (*it)();
}

void registerAll()
{
    registerCoreWindows();
    registerCallerIdWindows();
    registerCustomerWindows();
    registerOrderWindows();
    registerMainWindows();
    registerRefDataWindows();
    registerFollowUpWindows();
    registerSmsWindows();
}
}
