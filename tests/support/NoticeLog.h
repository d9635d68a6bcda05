#pragma once
// Every change notice sent while it lives, as "signal:argument" texts in order
// ("customerAdded:K1", "orderSaved:7", "callLogged:3", "settingsChanged:Reminders").

#include <QObject>
#include <QStringList>

class NoticeLog : public QObject
{
public:
    NoticeLog();
    QStringList seen;
    // The notices of one kind ("orderSaved"), their arguments in order.
    QStringList of(const QString &kind) const;
};
