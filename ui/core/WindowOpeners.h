#pragma once
// Opens windows by name, so a window can open one of another subsystem without
// including it (the main window's menus, tree and grid; the record windows' links).
// Each subsystem registers its windows in its register...Windows() function; the
// application calls them all at start-up (app/AppWiring).

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace WindowOpeners
{
using Opener = std::function<QWidget *()>;
void set(const QString &name, Opener opener);
bool has(const QString &name);
// Opens (or brings to the front) the window; nullptr when none is registered.
QWidget *open(const QString &name);
// Every registered name, sorted.
QStringList names();

// A window opened for one record, whose key is handed to it (never left in a
// program-wide value for whichever window loads next).
using KeyedOpener = std::function<QWidget *(const QString &key)>;
void setFor(const QString &name, KeyedOpener opener);
QWidget *openFor(const QString &name, const QString &key);
// Forgets every name (a test's fresh start).
void clear();
}
