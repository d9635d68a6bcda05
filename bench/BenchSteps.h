#pragma once
// The benchmark's paths, grouped by the part of the program they time.

#include "BenchShop.h"
#include "Harness.h"

#include "core/ListPaging.h"

#include <QDate>
#include <QString>
#include <functional>

class Clock;
class QWidget;
class QmMain;
class frmMain;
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
    std::function<void()> makeCold; // the program's connections and the floor's closed, the files dropped
    QString importSource; // a 10k-customer shop's file to import (its name ends in ".mdb")
};

inline QString isoDay(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// The prompts the program showed (the benchmark answers them at once): how many so far,
// and the text of the last.
int promptsShown();
QString lastPrompt();

// An incoming call, hidden and shown; the call-record window's day; the main window
// ready after login.
void addCallCases(const BenchContext &ctx, QVector<BenchCase> &cases);
void addMainWindowCase(const BenchContext &ctx, QVector<BenchCase> &cases);

// The call-record window that takes the calls (loaded with a main window when none is),
// and that main window.
QmMain *callWindow(const BenchContext &ctx);
frmMain *mainWindow(const BenchContext &ctx);
// One incoming call as the intake takes it, from the next caller in turn.
void takeCall(const BenchContext &ctx);
// The floor of one call (the intake's statements made bare): the median of a few runs.
double callFloorMs(const BenchContext &ctx);

// The calls rung while a long piece of work runs, each served when the window's event
// loop gets to it: the work is started as its window starts it (`start`), and the loop
// served until `done`. The row of the intake meanwhile is printed against the call's
// floor (its target, when given, is twice the floor); true when it is over it.
struct IntakeDuring {
    double workMs = 0;
    double peakMb = 0;
    QVector<double> latenciesMs;
    // From the ring to the call's row in the log: later than the intake's return when the
    // call was taken behind a long write and written once it gave way.
    QVector<double> rowLatenciesMs;
    // The intake's least work timed between the calls while the work ran (FloorCall), and
    // how many of those found the write lock held.
    QVector<double> floorMs;
    int floorKept = 0;
};
IntakeDuring runWithCalls(
    const BenchContext &ctx, const std::function<void()> &start, const std::function<bool()> &done, int ringEveryMs);
bool printIntakeRow(const QString &name, const IntakeDuring &during, double floorMs, bool withTarget);
// A long path run once with calls ringing (cold: its files dropped first), started as its
// window starts it and done when `done`: its time, and the intake's rows meanwhile (named
// after `path`). 1 when the intake is over its target, else 0.
int reportIntakeDuring(const BenchContext &ctx, Cache cache, const QString &path, const QString &what,
    const std::function<void()> &start, const std::function<bool()> &done, int ringEveryMs);

// The least statement that counts a list: the customers of a scope from the counts kept
// per owner and public flag; a list of records joined with their customer counts the
// records alone where no condition reads the customer, over the index of its conditions,
// when the shop holds no record without its customer (checked once: otherwise the list's
// own count is the floor).
ListPaging::Statement leastCount(Bare &bare, const ListPaging::Statement &count);

// A list's first screen (its first page), its count beside the window, its next page,
// its last page and a page in its middle, each beside the least statements that give
// the same rows.
enum class ListAccess { FirstScreen, NextPage, LastPage, MiddlePage };
void addListCase(const BenchContext &ctx, QVector<BenchCase> &cases, const QString &name, const ListQuery &query,
    const QList<GridColumn> &columns, ListAccess access);

// The reports, analyses and previews.
void addReportCases(const BenchContext &ctx, QVector<BenchCase> &cases);
// Calls rung while each report runs once (16a to 16g; `leftOut` tells the rows left out
// by name): how many intakes are over their target.
int reportIntakeDuringReports(
    const BenchContext &ctx, Cache cache, const std::function<bool(const QString &)> &leftOut);
// Calls rung while the customer list is exported (17), while the background integrity
// check of the files runs (18): how many are over target.
int reportIntakeDuringExport(const BenchContext &ctx, Cache cache);
int reportIntakeDuringCheck(const BenchContext &ctx, Cache cache);
// An older program's file upgraded as the first login upgrades it, its fill beside the
// window with calls ringing, another PC and the probe of the write lock (0): how many are
// over target, or -1 when it failed.
int reportUpgrade(const BenchContext &ctx);

// The order purge, run once on the copy: its time, the longest lock it held, the longest
// wait of the window's events, and another PC's writes meanwhile. How many figures are
// over their targets, or -1 (and a message) when it failed.
int reportPurge(const BenchContext &ctx, Cache cache);
// An operator renamed with the records it owns, through its window, once: how many
// figures are over their targets (the lock, another PC's writes, the calls meanwhile).
int reportRename(const BenchContext &ctx, Cache cache);
// A 10k-customer shop imported with its orders through the import window, once, beside
// its floor; the write lock, another PC and the calls meanwhile: how many figures are
// over their targets.
int reportImport(const BenchContext &ctx, Cache cache);
// Start-up to the login window (against an empty home's), warm and cold, and peak
// memory after login, in a separate process with its own runtime folder: how many are
// over their targets, or -1 (and a message) when they could not be measured.
int reportStartup(const BenchContext &ctx);

// The SMS compose window's select-all (全选) at the shop's size beside its floor, and the
// call intake while it runs. 1 when the intake is over its target (or the select-all
// failed), else 0.
void addSmsCases(const BenchContext &ctx, QVector<BenchCase> &cases);
int reportIntakeDuringSms(const BenchContext &ctx, Cache cache);
