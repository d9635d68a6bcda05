/*
 * Turns the grid's customer query into a workbook: query() swaps in the export's own columns,
 * write() counts the customers and copies them page by page into the file, and run() turns the
 * outcome into a result for the job runner. The row id is selected ahead of the fourteen columns,
 * so that each page can begin below the last id of the page before. A cancel or a read error
 * returns before finish(), the step that completes the file.
 */
#include "CustomerExport.h"

#include "core/AppPaths.h"
#include "core/Database.h"
#include "core/SpreadsheetFile.h"

#include <QSqlRecord>

namespace CustomerExport
{

namespace
{
    const QStringList &columns()
    {
        // Position alone pairs a column with its heading in headings(), so company_fax goes out
        // under "送餐地址2". A column added, moved or removed here needs the same change there.
        static const QStringList c { "company_name", "company_address", "company_fax", "company_client_type",
            "company_tel", "company_mobil", "company_industry", "company_clientsource", "company_client_status",
            "company_field1", "company_income", "company_zgrs", "company_prestige", "company_description" };
        return c;
    }

    // The list is newest first by id (every customer list that the export follows is): its
    // pages go by key. Any other order is read in one statement.
    bool pagesByKey(const ListQuery &q)
    {
        return q.order.simplified().compare(QLatin1String("id desc"), Qt::CaseInsensitive) == 0;
    }
}

const QStringList &headings()
{
    static const QStringList h { "客户名称", "送餐地址1", "送餐地址2", "客户分类", "电话", "手机", "配送员", "客户来源",
        "客户状态", "帐户余额", "可用积分", "累计积分", "累计消费", "备注" };
    return h;
}

QString filePath()
{
    return AppPaths::join(AppPaths::exportFolder(), QStringLiteral("Export2excel.xlsx"));
}

ListQuery query(const ListQuery &customerList)
{
    ListQuery q = customerList;
    q.select = QStringLiteral("select id, %1 from company").arg(columns().join(QStringLiteral(", ")));
    return q;
}

Outcome write(const QSqlDatabase &db, const ListQuery &customerList, const QString &path, const Progress &progress)
{
    Outcome out;
    const ListQuery q = query(customerList);
    SpreadsheetFile file(path, QStringLiteral("data"));
    try {
        // The count keeps the list's conditions and bound values, so it covers the same customers;
        // the order has no bearing on a count and is dropped.
        ListQuery counted = q;
        counted.select = QStringLiteral("select count(*) from company");
        counted.order.clear();
        const qint64 total = Db::scalar(db, counted.sql(), counted.values, 0).toLongLong();
        if (!file.open()) {
            out.error = file.error();
            return out;
        }
        QVariantList heading;
        for (const QString &h : headings())
            heading.append(h);
        file.appendRow(heading);
        if (progress && !progress(0, total)) {
            out.action = Outcome::Cancelled;
            return out;
        }
        // Null until a row has been read, so the first page carries no id condition.
        QVariant lastId;
        for (;;) {
            // Each page starts from a fresh copy of the query; otherwise the id conditions of
            // earlier pages would pile up.
            ListQuery page = q;
            if (pagesByKey(q)) {
                if (!lastId.isNull())
                    page.where(QStringLiteral("id < ?"), { lastId });
                page.order = QStringLiteral("id desc limit %1").arg(kPageRows);
            }
            QSqlQuery rows = Db::run(db, page.sql(), page.values);
            qint64 read = 0;
            while (rows.next()) {
                QVariantList cells;
                cells.reserve(int(columns().size()));
                // Index 0 holds the id, which is kept for paging and not written, so the cells
                // start at 1.
                for (int c = 1; c <= columns().size(); ++c)
                    cells.append(rows.value(c));
                lastId = rows.value(0);
                if (!file.appendRow(cells))
                    break;
                ++read;
            }
            // A read that failed half-way ends the loop as the last row would.
            if (rows.lastError().isValid())
                throw DbError(rows.lastError());
            rows.finish();
            out.rows += read;
            if (!file.error().isEmpty()) {
                out.error = file.error();
                return out;
            }
            // Customers added after the count can push the rows past it: with 10 counted and 12
            // written, the callback gets 12 of 12.
            if (progress && !progress(out.rows, qMax(total, out.rows))) {
                out.action = Outcome::Cancelled;
                return out;
            }
            // A short page is the last one. 4500 customers take pages of 2000, 2000 and 500;
            // exactly 4000 take a third, empty page to end the loop.
            if (!pagesByKey(q) || read < kPageRows)
                break;
        }
    } catch (const DbError &e) {
        // The action is still Failed here, its initial value, so only the message needs filling
        // in.
        out.error = e.message();
        return out;
    }
    if (!file.finish()) {
        out.error = file.error();
        return out;
    }
    out.action = Outcome::Written;
    return out;
}

Result<qint64> run(const QSqlDatabase &db, const ListQuery &customerList, const QString &path, JobControl &job)
{
    const Outcome out = write(db, customerList, path, [&job](qint64 done, qint64 total) {
        job.report(done, total);
        return !job.stopped();
    });
    switch (out.action) {
    case Outcome::Written:
        return out.rows;
    case Outcome::Cancelled:
        return Result<qint64>::failure(cancelledMessage());
    case Outcome::Failed:
        break;
    }
    // A read that the stop interrupted is no failure of the export.
    return Result<qint64>::failure(job.stopped() ? cancelledMessage() : failedMessage(out.error));
}

QString failedMessage(const QString &why)
{
    return QStringLiteral("导出到Excel文件失败，没有写入文件。\n%1").arg(why);
}

}
