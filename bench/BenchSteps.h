#pragma once
// The benchmark's paths, grouped by the part of the program they time.

#include "BenchShop.h"
#include "Harness.h"

#include <QDate>
#include <QString>

class Clock;
class QWidget;
struct ListQuery;
struct GridColumn;

struct BenchContext {
    QString home; // the home the paths run in (a fresh copy of the generated shop)
    QString databasePath;
    ShopSize size;
    bool smoke = false;
    Clock *clock = nullptr;
    QWidget *owner = nullptr; // the widgets of the cases go with it
    Bare *bare = nullptr; // the floors' connection
    QDate today;
};

inline QString isoDay(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// An incoming call, hidden and shown; the call-record window's day; the main window
// ready after login.
void addCallCases(const BenchContext &ctx, QVector<BenchCase> &cases);
void addMainWindowCase(const BenchContext &ctx, QVector<BenchCase> &cases);

// A list's first screen (count and first page), its next page, its last page and a page
// in its middle, each beside the same statements made bare.
enum class ListAccess { FirstScreen, NextPage, LastPage, MiddlePage };
void addListCase(const BenchContext &ctx, QVector<BenchCase> &cases, const QString &name, const ListQuery &query,
    const QList<GridColumn> &columns, ListAccess access);

// The order purge, run once on the copy: its time, the longest lock it held, the longest
// wait of the window's events, and another PC's writes meanwhile. False when it failed.
bool reportPurge(const BenchContext &ctx);
// An operator renamed with the records it owns, once.
void reportRename(const BenchContext &ctx);
// Start-up to the login window, and peak memory after login, in a separate process with
// its own runtime folder: how many of the two are over their targets, or -1 (and a
// message) when they could not be measured.
int reportStartup(const BenchContext &ctx);
