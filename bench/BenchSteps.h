#pragma once
// The steps that need more than one file's worth of set-up.

#include "BenchShop.h"
#include "Harness.h"

#include <QDate>
#include <QString>

class Clock;
class QWidget;

struct BenchContext {
    QString home;
    QString databasePath;
    ShopSize size;
    bool smoke = false;
    Clock *clock = nullptr;
    QWidget *owner = nullptr; // the widgets of the cases go with it
};

inline QString isoSince(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// 1. An incoming call: clean, log, match, labels, today's calls and the day list.
void addCallCases(const BenchContext &ctx, QVector<BenchCase> &cases);
// 6. Start-up to the login window, and peak memory after login, in a separate process.
void addStartupReport(const BenchContext &ctx);
