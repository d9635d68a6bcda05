#include "BenchSteps.h"

#include "core/Database.h"
#include "core/ListGridModel.h"
#include "core/ListPaging.h"
#include "core/ListQuery.h"
#include "mainwindow/MainLists.h"
#include "ui/core/ListGrid.h"

#include <QApplication>
#include <QEventLoop>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTimer>
#include <memory>

namespace
{
// The floor of a read by key: the statements the model runs, each up to the rows still
// wanted.
void barePage(Bare &bare, const ListPaging &paging, const QVariantList &key, bool backward, int wanted)
{
    for (const ListPaging::Statement &st : paging.pageAfter(key, backward)) {
        if (wanted <= 0)
            break;
        wanted -= bare.rows(st.sql, st.values, wanted);
    }
}

QVariantList keyOf(const ListPaging &paging, qint64 offset, bool backward)
{
    const ListPaging::Statement st = paging.keyAt(offset, backward);
    QSqlQuery q = Db::run(Db::main(), st.sql, st.values);
    QVariantList key;
    if (q.next())
        for (int i = 0; i < paging.keyCount(); ++i)
            key.append(q.value(i));
    return key;
}

// What painting a screen of the grid from this row asks of its model: every cell of the
// rows a screen holds (the grids here are not shown, so nothing else asks for them).
void readScreen(ListGrid *grid, int row)
{
    QAbstractItemModel *model = grid->model();
    if (!model || row < 0)
        return;
    const int end = qMin(model->rowCount(), row + 30);
    for (int r = row; r < end; ++r)
        for (int c = 0; c < model->columnCount(); ++c)
            (void)model->data(model->index(r, c));
}

// Waits until the grid's list is counted (a long list's count runs beside the window).
void waitForCount(ListGrid *grid)
{
    if (!grid->rowsCounting())
        return;
    QEventLoop loop;
    QObject::connect(grid, &ListGrid::rowTotalChanged, &loop, [&loop](int, bool counting) {
        if (!counting)
            loop.quit();
    });
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    loop.exec();
}

// Waits until the keys of a long list's pages are at hand (read beside the window after
// its count): the list as it stands a moment after it opened.
void waitForKeys(ListGrid *grid)
{
    while (grid->rows() && grid->rows()->readingKeys())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Shows the row in the grid as a person scrolling there sees it: the page read and painted.
void showRow(ListGrid *grid, int row)
{
    if (!grid->model() || row < 0)
        return;
    const QModelIndex at = grid->model()->index(row, 1);
    grid->scrollTo(at, QAbstractItemView::PositionAtTop);
    readScreen(grid, row);
    grid->viewport()->repaint();
}
}

ListPaging::Statement leastCount(Bare &bare, const ListPaging::Statement &count)
{
    // The customer list with no condition but its scope and the dine-in name left out:
    // the customers kept counted per owner and public flag in the scope, less those of
    // that name (over the name's index).
    static const QRegularExpression customers(
        QStringLiteral("^select count\\(\\*\\) from company(?: where (KH_CZZ = \\?|\\(KH_CZZ = \\? or KH_GK = "
                       "'1'\\))?(?: and )?(coalesce\\(company_name, ''\\) <> \\?)?)?$"));
    if (const QRegularExpressionMatch c = customers.match(count.sql); c.hasMatch()) {
        const QString scope = c.captured(1);
        const bool leavesOut = !c.captured(2).isEmpty();
        const QVariantList scopeValues = count.values.mid(0, scope.isEmpty() ? 0 : 1);
        ListPaging::Statement least { QStringLiteral("select coalesce(sum(n), 0) from CompanyCount"), scopeValues };
        if (!scope.isEmpty())
            least.sql += QStringLiteral(" where ") + scope;
        if (leavesOut) {
            least.sql = QStringLiteral("select (%1) - (select count(*) from company where %2company_name = ? and "
                                       "coalesce(company_name, '') = ?)")
                            .arg(least.sql, scope.isEmpty() ? QString() : scope + QStringLiteral(" and "));
            least.values += scopeValues;
            least.values << count.values.last() << count.values.last();
        }
        // Checked once against the plain count (untimed): a kept count that drifted is told.
        static QSet<QString> checked;
        if (!checked.contains(count.sql)) {
            checked.insert(count.sql);
            const QVariant all = bare.values(count.sql, count.values).value(0).value(0);
            const QVariant kept = bare.values(least.sql, least.values).value(0).value(0);
            if (all.toLongLong() != kept.toLongLong())
                std::fprintf(stderr, "the kept customer count differs: %s counts %s, %s counts %s\n",
                    qPrintable(count.sql), qPrintable(all.toString()), qPrintable(least.sql),
                    qPrintable(kept.toString()));
        }
        return least;
    }
    static const QRegularExpression joined(
        QStringLiteral("^select count\\(\\*\\) from company a inner join (\\w+) b on a\\.company_key = "
                       "b\\.company_key( where (.*))?$"));
    const QRegularExpressionMatch m = joined.match(count.sql);
    if (!m.hasMatch() || m.captured(3).contains(QLatin1String("a.")))
        return count;
    ListPaging::Statement least { QStringLiteral("select count(*) from %1 b").arg(m.captured(1)), count.values };
    if (!m.captured(3).isEmpty())
        least.sql += QStringLiteral(" where ") + m.captured(3);
    static QHash<QString, bool> checked;
    if (!checked.contains(count.sql)) {
        const QVariant all = bare.values(count.sql, count.values).value(0).value(0);
        const QVariant alone = bare.values(least.sql, least.values).value(0).value(0);
        checked.insert(count.sql, all == alone);
        if (all != alone)
            std::fprintf(stderr, "records without their customer: %s counts %s, %s counts %s\n", qPrintable(count.sql),
                qPrintable(all.toString()), qPrintable(least.sql), qPrintable(alone.toString()));
    }
    return checked.value(count.sql) ? least : count;
}

void addListCase(const BenchContext &ctx, QVector<BenchCase> &cases, const QString &name, const ListQuery &query,
    const QList<GridColumn> &columns, ListAccess access)
{
    auto *grid = new ListGrid(ctx.owner);
    grid->resize(1000, 600);
    const QString sql = query.sql();
    const QVariantList values = query.values;
    auto paging = std::make_shared<ListPaging>(sql, values);
    Bare *bare = ctx.bare;
    const int page = ListGridModel::kPageSize;
    auto bind = [grid, sql, values, columns] { BindListGrid(grid, sql, values, columns); };
    // The later pages are timed on a list whose length is known: bound with its count.
    auto bindCounted = [grid, bind] {
        bind();
        waitForCount(grid);
    };
    // The list's length and the key the next page starts after, found before the timing.
    auto rows = std::make_shared<int>(0);
    auto key = std::make_shared<QVariantList>();
    auto keyed = std::make_shared<bool>(false); // the model has the key before every page
    auto prepare = [=] {
        bindCounted();
        *rows = grid->rowTotal();
        if (access == ListAccess::NextPage)
            *key = keyOf(*paging, page - 1, false);
        else if (access == ListAccess::MiddlePage) {
            waitForKeys(grid);
            *keyed = grid->rows() && grid->rows()->everyPageKeyed();
            *key = keyOf(*paging, *rows / 2 - 1, false);
        }
    };
    const qsizetype first = cases.size();
    switch (access) {
    case ListAccess::FirstScreen: {
        // The window's own work: the first page, and the count when it ends within the few
        // milliseconds the window gives it (else it goes on beside the window). Its floor
        // is the page alone.
        cases.append({ name,
            [=] {
                bind();
                (void)MainLists::countText(grid->rowTotal(), grid->rowsCounting());
                readScreen(grid, 0);
                grid->viewport()->repaint();
            },
            [=] { barePage(*bare, *paging, {}, false, page); }, [grid] { grid->clearRows(); }, 50, 0 });
        // From the bind until the count shown beside it is whole; its floor the page and
        // the least count.
        const ListPaging::Statement count = leastCount(*bare, paging->count());
        cases.append({ QStringLiteral("   its count, beside the window"),
            [=] {
                bindCounted();
                (void)MainLists::countText(grid->rowTotal(), grid->rowsCounting());
            },
            [=] {
                barePage(*bare, *paging, {}, false, page);
                bare->rows(count.sql, count.values);
            },
            [grid] { grid->clearRows(); }, 100, 0 });
        break;
    }
    case ListAccess::NextPage:
        cases.append({ name, [=] { showRow(grid, page); }, [=] { barePage(*bare, *paging, *key, false, page); },
            prepare, 50, 0 });
        break;
    case ListAccess::LastPage:
        // The last screen, within the last page (the page the floor reads).
        cases.append({ name, [=] { showRow(grid, *rows - qMin(30, *rows % page ? *rows % page : page)); },
            [=] { barePage(*bare, *paging, {}, true, *rows % page ? *rows % page : page); }, prepare, 50, 0 });
        break;
    case ListAccess::MiddlePage:
        cases.append({ name, [=] { showRow(grid, *rows / 2); },
            [=] {
                // The jump: the key of the row before the page (at hand in a long list once
                // its keys are read), then the page after it.
                if (!*keyed) {
                    const ListPaging::Statement seek = paging->keyAt(*rows / 2 - 1, false);
                    bare->rows(seek.sql, seek.values);
                }
                barePage(*bare, *paging, *key, false, page);
            },
            prepare, 50, 0 });
        break;
    }
    // A long list's count and keys may still be read beside it: stopped before the next
    // path, which would otherwise share the machine with them.
    for (qsizetype i = first; i < cases.size(); ++i)
        cases[i].after = [grid] { grid->clearRows(); };
}
