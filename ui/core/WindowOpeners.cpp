/*
 * Keeps two separate tables from window name to opener, one for plain openers and one for those
 * that take a record key. A name set in one is not found through the other.
 */
#include "WindowOpeners.h"

#include <QHash>

namespace WindowOpeners
{
namespace
{
    // Built on first use, so a registration cannot meet an unconstructed table.
    QHash<QString, Opener> &table()
    {
        static QHash<QString, Opener> t;
        return t;
    }
    QHash<QString, KeyedOpener> &keyedTable()
    {
        static QHash<QString, KeyedOpener> t;
        return t;
    }
}

void set(const QString &name, Opener opener)
{
    // A name set twice keeps the later opener.
    table().insert(name, std::move(opener));
}
bool has(const QString &name)
{
    return table().contains(name);
}

QWidget *open(const QString &name)
{
    const auto it = table().constFind(name);
    return it == table().constEnd() ? nullptr : (*it)();
}

QStringList names()
{
    QStringList out = table().keys();
    out.sort();
    return out;
}

void setFor(const QString &name, KeyedOpener opener)
{
    keyedTable().insert(name, std::move(opener));
}

QWidget *openFor(const QString &name, const QString &key)
{
    const auto it = keyedTable().constFind(name);
    return it == keyedTable().constEnd() ? nullptr : (*it)(key);
}

void clear()
{
    table().clear();
    keyedTable().clear();
}
}
