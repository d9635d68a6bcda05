#pragma once
// What other windows use of the main window: its list methods, list kind, since-date,
// call labels and today's calls. The main window fills these in when it loads, so the
// record windows (and their tests) need no main window to exist.

#include <QDate>
#include <QString>
#include <QVariantList>
#include <functional>

struct MainLink {
    // The list methods, each given the full query text and its bound values.
    std::function<void(const QString &query, const QVariantList &values)> DataGridFresh;
    std::function<void(const QString &query, const QVariantList &values)> ActionList;
    std::function<void(const QString &query, const QVariantList &values)> SalesList;
    std::function<void(const QString &query, const QVariantList &values)> ServiceList;
    std::function<void(const QString &kind)> setSelectFun;
    std::function<QString()> selectFun;
    std::function<QDate()> Stardate;
    // The call labels RecTel, Label15, Label14 (number, time, customer name).
    std::function<void(const QString &number, const QString &time, const QString &name)> setCallLabels;
    // Rebuilds ListView3 with LoadTodayCalls.
    std::function<void()> refreshTodayCalls;
    // Redraws the main window after a customer save.
    std::function<void()> redraw;

    void clear() { *this = MainLink{}; }
};

MainLink &mainLink();
