#pragma once
// Shared pieces of the follow-up tests: what the record windows hand to the main window.

#include "core/Database.h"
#include "core/MainLink.h"

#include <QSqlQuery>
#include <QStringList>

struct MainSpy {
    QString kind;
    QString query;
    QVariantList values;
    int lists = 0;
    MainSpy()
    {
        mainLink().clear();
        auto list = [this](const QString &q, const QVariantList &v) {
            query = q;
            values = v;
            ++lists;
        };
        mainLink().ActionList = list;
        mainLink().ServiceList = list;
        mainLink().setSelectFun = [this](const QString &k) { kind = k; };
    }
    ~MainSpy() { mainLink().clear(); }
    // One column of the shown list, top first.
    QStringList column(int c) const
    {
        QStringList out;
        QSqlQuery q = Db::run(Db::main(), query, values);
        while (q.next())
            out.append(q.value(c).toString());
        return out;
    }
};
