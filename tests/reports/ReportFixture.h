#pragma once
// Orders for the report tests, written straight into the tables the reports read.

#include "FileDamage.h"
#include "TestHome.h"

#include "core/AppPaths.h"
#include "core/Database.h"
#include "core/DbErrorText.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTest>
#include <QTreeView>
#include <QWidget>

namespace ReportFixture
{

struct Line {
    QString dish;
    QVariant price;
    QVariant num;
    QVariant amount;
    QString companyKey = {}; // "" : the order's customer
};

// One delivery order with its lines; the lines carry the order's date, as the order
// windows write them.
inline void addOrder(const TestHome &home, const QString &indexFlag, const QString &companyKey,
    const QString &salesDate, const QString &orderNo, const QString &person, const QList<Line> &lines)
{
    home.insert(QStringLiteral("sales"),
        { { "indexflag", indexFlag }, { "company_key", companyKey }, { "salesdate", salesDate }, { "orderno", orderNo },
            { "sales_connect", person } });
    for (const Line &l : lines)
        home.insert(QStringLiteral("SalesMX"),
            { { "indexflag", indexFlag }, { "company_key", l.companyKey.isEmpty() ? companyKey : l.companyKey },
                { "salesdate", salesDate }, { "productname", l.dish }, { "price", l.price }, { "num", l.num },
                { "unitprice", l.amount } });
}

// An order as the statistics read it: its moment in Sal_DATE with the totals.
struct Sale {
    QString when; // Sal_DATE
    QVariant total;
    QVariant quantity;
    QVariant person = {}; // null: not given
    QVariant customerNo = {}; // KH_NO; null: not given
    QVariant ht = {};
    QVariant received = {};
};

inline void addSale(const TestHome &home, const Sale &s)
{
    home.insert(QStringLiteral("sales"),
        { { "Sal_DATE", s.when }, { "salesdate", s.when }, { "totlemoney", s.total }, { "TotalNum", s.quantity },
            { "sales_connect", s.person }, { "KH_NO", s.customerNo }, { "HT", s.ht }, { "receivemoney", s.received } });
}

// A dish line as the by-dish statistic reads it.
inline void addDishLine(
    const TestHome &home, const QString &when, const QString &dish, const QVariant &amount, const QVariant &num)
{
    home.insert(QStringLiteral("SalesMX"),
        { { "Sal_DATE", when }, { "salesdate", when }, { "productname", dish }, { "unitprice", amount },
            { "num", num } });
}

// `rows` more dish lines of order F1 dated `day`, then the last page of the lines' table
// damaged as a disk fault would: a report reading them fails half-way.
inline void addLinesAndDamageThem(const TestHome &home, const QString &day, int rows)
{
    home.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                             "insert into SalesMX(indexflag, company_key, Sal_DATE, salesdate, productname, price, "
                             "num, unitprice) select 'F1', 'K1', ?, ?, '菜' || i, 1, 1, 1 from n")
                  .arg(rows),
        { day, day });
    Db::checkpointAndCloseAll();
    QVERIFY(FileDamage::damageRows(
        home.file(QStringLiteral("tavio/tavio.tvd")), QStringLiteral("SalesMX"), FileDamage::Page::Last));
}

// What lies in the export folder under names that begin with the window's title,
// finished or not.
inline QStringList exportsNamed(const QString &title)
{
    return QDir(AppPaths::exportFolder())
        .entryList({ QStringLiteral("*") + title + QStringLiteral("*") }, QDir::Files | QDir::Hidden, QDir::Name);
}

// The export's failure as the operator reads it: one message, and nothing opened.
inline void verifyExportRefused(const TestHome &home)
{
    QVERIFY(home.launcher->opened.isEmpty());
    QCOMPARE(home.prompts->asked.size(), 1);
    const PromptRequest said = home.prompts->asked.first();
    QCOMPARE(said.icon, PromptIcon::Critical);
    QVERIFY2(said.text.startsWith(QStringLiteral("导出到Excel文件失败，没有写入文件。\n"))
            && said.text.contains(DbErrorText::sentence(DbErrorText::Kind::Damaged)),
        qPrintable(said.text));
}

// Texts of the window that do not fit their place: labels, buttons, the list's header
// captions and every cell of the list's rows. Empty when all are whole.
inline QStringList cutTexts(QWidget *window)
{
    QStringList out;
    for (QLabel *l : window->findChildren<QLabel *>()) {
        if (!l->isVisible() || l->text().isEmpty())
            continue;
        const QSize need = l->wordWrap()
            ? l->heightForWidth(l->width()) > l->height() ? l->size() + QSize(1, 0) : l->size()
            : l->sizeHint();
        if (need.width() > l->width())
            out << QStringLiteral("label %1: %2").arg(l->objectName(), l->text());
    }
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (!b->isVisible() || b->text().isEmpty())
            continue;
        const int text = b->fontMetrics().horizontalAdvance(b->text());
        const int room = qobject_cast<QLabel *>(b) ? b->width() : b->width() - (b->sizeHint().width() - text) / 2;
        if (text > room)
            out << QStringLiteral("button %1: %2").arg(b->objectName(), b->text());
    }
    for (QTreeView *v : window->findChildren<QTreeView *>()) {
        const QHeaderView *h = v->header();
        const int cellMargin = 2 * (v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1);
        const int headMargin = 2 * v->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        const QAbstractItemModel *m = v->model();
        for (int c = 0; c < m->columnCount(); ++c) {
            const QString caption = m->headerData(c, Qt::Horizontal).toString();
            if (h->fontMetrics().horizontalAdvance(caption) + headMargin > h->sectionSize(c))
                out << QStringLiteral("header %1").arg(caption);
            for (int r = 0; r < m->rowCount(); ++r) {
                const QString text = m->index(r, c).data().toString();
                if (v->fontMetrics().horizontalAdvance(text) + cellMargin > h->sectionSize(c))
                    out << QStringLiteral("cell %1,%2: %3").arg(r).arg(c).arg(text);
            }
        }
    }
    for (QComboBox *b : window->findChildren<QComboBox *>())
        for (int i = 0; i < b->count(); ++i)
            if (b->fontMetrics().horizontalAdvance(b->itemText(i)) + 30 > b->width())
                out << QStringLiteral("entry %1: %2").arg(b->objectName(), b->itemText(i));
    return out;
}

inline void shoot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("TAVDESK_SHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

}
