#include "ImportRun.h"

#include "CustomerForm.h"
#include "CustomerRecords.h"
#include "JetDate.h"

#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "core/ImportRuns.h"
#include "core/RecordKey.h"
#include "core/Seams.h"
#include "core/SharedHelpers.h"
#include "core/WriterRest.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <functional>
#include <utility>

namespace
{

// How a target column takes a source value.
enum class Kind {
    Text, // text as the source holds it; numbers and moments written out
    Whole, // whole numbers (points, stock, quantities)
    Amount, // money and other numbers
    Moment, // ISO yyyy-MM-dd HH:mm:ss
    Day, // ISO yyyy-MM-dd
    CustomerKey, // text, following a renamed customer
    OrderKey, // text, following a renamed order
};

struct Column {
    const char *name;
    Kind kind;
    const char *caption; // as the program's lists show the column; its own name where they show none
};

const Column kProductColumns[] = {
    { "Product_no", Kind::Text, "编号" },
    { "product", Kind::Text, "品名" },
    { "dw", Kind::Text, "单位" },
    { "price", Kind::Amount, "单价" },
    { "InPrice", Kind::Amount, "进价" },
    { "description", Kind::Text, "说明" },
    { "kcl", Kind::Whole, "库存" },
};

const Column kCategoryColumns[] = { { "client_type", Kind::Text, "客户分类" } };

const Column kOrderColumns[] = {
    { "sales_title", Kind::Text, "sales_title" },
    { "company_key", Kind::CustomerKey, "company_key" },
    { "sales_connect", Kind::Text, "配送员" },
    { "salesdate", Kind::Moment, "销售日期" },
    { "orderno", Kind::Text, "流水号" },
    { "Createtime", Kind::Day, "创建时间" },
    { "moneytype", Kind::Text, "moneytype" },
    { "totlemoney", Kind::Amount, "总金额" },
    { "invoicetype", Kind::Text, "发票" },
    { "receivemoney", Kind::Amount, "收款金额" },
    { "invoicemoney", Kind::Amount, "invoicemoney" },
    { "description", Kind::Text, "备注" },
    { "sal_CZZ", Kind::Text, "操作者" },
    { "sales_product", Kind::Text, "sales_product" },
    { "department", Kind::Text, "department" },
    { "Sal_GK", Kind::Text, "Sal_GK" },
    { "indexflag", Kind::OrderKey, "indexflag" },
    { "ckflag", Kind::Text, "ckflag" },
    { "ckdate", Kind::Moment, "ckdate" },
    { "field1", Kind::Text, "field1" },
    { "field2", Kind::Text, "field2" },
    { "field3", Kind::Text, "field3" },
    { "field4", Kind::Text, "field4" },
};

const Column kLineColumns[] = {
    { "productname", Kind::Text, "菜名" },
    { "price", Kind::Amount, "单价" },
    { "num", Kind::Whole, "数量" },
    { "zk", Kind::Amount, "折扣" },
    { "unitprice", Kind::Amount, "小计" },
    { "indexflag", Kind::OrderKey, "indexflag" },
    { "salesdate", Kind::Moment, "销售日期" },
    { "company_key", Kind::CustomerKey, "company_key" },
    { "mxOther", Kind::Text, "mxOther" },
};

Kind customerKind(const QString &column)
{
    if (column == QLatin1String("company_income") || column == QLatin1String("company_zgrs"))
        return Kind::Whole;
    if (column == QLatin1String("company_prestige") || column == QLatin1String("company_field1"))
        return Kind::Amount;
    return Kind::Text;
}

QString numberText(const QVariant &v)
{
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

// A source value as text, as the end message quotes it; "" for none.
QString heldText(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return isoMoment(v.toDateTime());
    return numberText(v);
}

using Why = ImportRun::ValueNote::Why;

// The value to write (NULL for nothing to write) and, when that is not the value the
// source held, why.
struct Converted {
    Converted(QVariant v = {}, std::optional<Why> w = std::nullopt)
        : value(std::move(v))
        , why(w)
    {
    }
    QVariant value;
    std::optional<Why> why;
};

// A number where the column keeps whole numbers: rounded as the customer window rounds
// typed points, and noted when that changed it.
Converted wholeNumber(double d)
{
    if (std::isnan(d))
        return { {}, Why::NotANumber };
    if (!std::isfinite(d) || std::fabs(d) > 9.0e18)
        return { {}, Why::TooLarge };
    const qint64 whole = std::llround(d);
    if (double(whole) != d)
        return { QVariant(whole), Why::Rounded };
    return { QVariant(whole) };
}

Converted convert(Kind kind, const QVariant &v)
{
    if (v.isNull())
        return {};
    // A NUL character ends a text wherever the shop's text is handed on (the lists, the
    // spreadsheets, the tickets): such a value would arrive cut short.
    if (v.typeId() == QMetaType::QString && v.toString().contains(QChar(0)))
        return { {}, Why::NulInside };
    const int type = v.typeId();
    const bool moment = type == QMetaType::QDateTime;
    const bool number = type == QMetaType::LongLong || type == QMetaType::Double;
    switch (kind) {
    case Kind::Text:
    case Kind::CustomerKey:
    case Kind::OrderKey:
        if (moment)
            return { QVariant(isoMoment(v.toDateTime())) };
        return { QVariant(number ? numberText(v) : v.toString()) };
    case Kind::Whole: {
        if (moment)
            return { {}, Why::NotANumber };
        if (type == QMetaType::LongLong)
            return { v };
        if (type == QMetaType::Double)
            return wholeNumber(v.toDouble());
        if (v.toString().trimmed().isEmpty())
            return {};
        if (const auto read = CustomerFields::moneyValue(v.toString()))
            return wholeNumber(read->toDouble());
        return { {}, Why::NotANumber };
    }
    case Kind::Amount: {
        if (moment)
            return { {}, Why::NotANumber };
        std::optional<QVariant> read;
        if (number)
            read = v;
        else if (v.toString().trimmed().isEmpty())
            return {};
        else
            read = CustomerFields::moneyValue(v.toString());
        if (!read || std::isnan(read->toDouble()))
            return { {}, Why::NotANumber };
        if (!std::isfinite(read->toDouble()))
            return { {}, Why::TooLarge };
        return { *read };
    }
    case Kind::Moment:
    case Kind::Day: {
        std::optional<QDateTime> when;
        if (moment) {
            when = v.toDateTime();
        } else if (!number) {
            if (v.toString().trimmed().isEmpty())
                return {};
            when = JetDate::fromYearFirstText(v.toString());
        }
        if (!when)
            return { {}, Why::NotADate };
        return { QVariant(kind == Kind::Day ? isoDate(when->date()) : isoMoment(*when)) };
    }
    }
    return { {}, Why::NotANumber };
}

using Db::Statement;

// The values written into one table's columns, each taken from `source(i)`. A NULL value
// leaves a column with a default at that default, as if it had not been written.
QStringList writtenValues(
    const QSqlDatabase &db, const QString &table, const QStringList &columns, const std::function<QString(int)> &source)
{
    QMap<QString, QString> defaults;
    QSqlQuery info = Db::run(db, QStringLiteral("select name, dflt_value from pragma_table_info(?)"), { table });
    while (info.next())
        if (!info.value(1).isNull())
            defaults.insert(info.value(0).toString().toLower(), info.value(1).toString());
    Db::checkRead(info);
    QStringList values;
    for (int i = 0; i < columns.size(); ++i) {
        const auto d = defaults.constFind(columns.at(i).toLower());
        values.append(d == defaults.constEnd() ? source(i) : QStringLiteral("coalesce(%1, %2)").arg(source(i), *d));
    }
    return values;
}

// The prepared insert of one table's written columns.
QString insertSql(const QSqlDatabase &db, const QString &table, const QStringList &columns)
{
    const QStringList marks = writtenValues(db, table, columns, [](int) { return QStringLiteral("?"); });
    return QStringLiteral("insert into %1(%2) values(%3)").arg(table, columns.join(','), marks.join(','));
}

// A key as the key columns compare it (NOCASE: ASCII letters without case).
QString comparedKey(const QString &key)
{
    QString k = key;
    for (QChar &c : k)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    return k;
}

// Customers written a few dozen at a time, by one statement. SQLite's full-text index
// writes out what a statement added to it before the next statement of the transaction
// begins, with a step of its merging every so many pages: one customer to a statement
// would write each customer's search terms apart and merge that much more often.
class CustomerBatch
{
public:
    static constexpr int kRows = 32;

    CustomerBatch(const QSqlDatabase &db, const QStringList &columns)
        : m_db(db)
    {
        QStringList held;
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i) {
            held.append(QStringLiteral("c%1").arg(i));
            marks.append(QStringLiteral("?"));
        }
        // Columns without a type: the values stay as bound until the customer table takes them.
        Db::exec(db, QStringLiteral("drop table if exists temp.import_customers"));
        Db::exec(db, QStringLiteral("create temp table import_customers(%1)").arg(held.join(',')));
        m_add.emplace(db, QStringLiteral("insert into temp.import_customers values(%1)").arg(marks.join(',')));
        // Prepared here, outside the batches' lock: the insert compiles the customer table's
        // triggers (its search indexes, the counts per owner), which costs more than a batch.
        m_write.emplace(db,
            QStringLiteral("insert into company(%1) select %2 from temp.import_customers order by rowid")
                .arg(columns.join(','), writtenValues(db, QStringLiteral("company"), columns, [](int i) {
                    return QStringLiteral("c%1").arg(i);
                }).join(',')));
        m_clear.emplace(db, QStringLiteral("delete from temp.import_customers"));
    }

    void add(const QVariantList &values, const QString &key)
    {
        m_add->exec(values);
        m_keys.insert(comparedKey(key));
    }
    // Whether a customer gathered and not yet written holds `key`.
    bool holds(const QString &key) const { return m_keys.contains(comparedKey(key)); }
    int size() const { return int(m_keys.size()); }
    // In the open transaction, in the order they were gathered.
    void write()
    {
        if (m_keys.isEmpty())
            return;
        m_write->exec({});
        m_clear->exec({});
        m_keys.clear();
    }
    void drop()
    {
        m_add.reset();
        m_write.reset();
        m_clear.reset();
        Db::exec(m_db, QStringLiteral("drop table temp.import_customers"));
    }

private:
    QSqlDatabase m_db;
    std::optional<Statement> m_add;
    std::optional<Statement> m_write, m_clear;
    QSet<QString> m_keys;
};

// Source keys that the shop already held before the run, and the fresh keys their first
// occurrence got. Kept in a temporary table so that a large source does not fill the
// memory; a key that the run itself took first stays the link to that first row.
class KeyMap
{
public:
    KeyMap(const QSqlDatabase &db, const QString &name)
        : m_db(db)
        , m_name(name)
    {
        Db::exec(db, QStringLiteral("drop table if exists temp.%1").arg(name));
        Db::exec(db,
            QStringLiteral("create temp table %1(old text primary key collate nocase, new text not null)").arg(name));
        m_add.emplace(db, QStringLiteral("insert or ignore into temp.%1(old, new) values(?, ?)").arg(name));
        m_find.emplace(db, QStringLiteral("select new from temp.%1 where old = ?").arg(name));
    }
    void add(const QString &oldKey, const QString &newKey)
    {
        m_add->exec({ oldKey, newKey });
        m_used = true;
        m_lastOld.reset();
    }
    std::optional<QString> find(const QString &oldKey)
    {
        if (!m_used)
            return std::nullopt;
        // Lines of one order usually come one after another.
        if (m_lastOld && comparedKey(*m_lastOld) == comparedKey(oldKey))
            return m_lastNew;
        const auto v = m_find->first({ oldKey });
        m_lastOld = oldKey;
        m_lastNew = v ? std::optional<QString>(v->toString()) : std::nullopt;
        return m_lastNew;
    }
    void drop()
    {
        m_add.reset();
        m_find.reset();
        Db::exec(m_db, QStringLiteral("drop table temp.%1").arg(m_name));
    }

private:
    QSqlDatabase m_db;
    QString m_name;
    std::optional<Statement> m_add;
    std::optional<Statement> m_find;
    bool m_used = false;
    std::optional<QString> m_lastOld;
    std::optional<QString> m_lastNew;
};

QString sourceFailure(const ImportSource &source, ImportCursor *cursor, const QString &table)
{
    if (cursor && !cursor->error().isEmpty())
        return ImportSource::unreadableTableMessage(table) + cursor->error();
    return source.lastError().isEmpty() ? ImportSource::unreadableTableMessage(table) : source.lastError();
}

// The operator stopped the run.
struct Cancelled {
};

bool stopped(const ImportRun::Control &control)
{
    return control.job && control.job->stopped();
}

// Rows of a run taken back were committed, and may be shown: the lists read again.
void announceUndone(const ImportRuns::Undone &undone)
{
    ChangeNotices::tell([undone](ChangeNotices &n) {
        if (undone.removed.value(QStringLiteral("company")) > 0)
            emit n.customerDeleted(QString());
        if (undone.removed.value(QStringLiteral("sales")) + undone.removed.value(QStringLiteral("SalesMX")) > 0)
            emit n.orderDeleted(0);
        if (undone.removed.value(QStringLiteral("client_type")) > 0)
            emit n.lookupListChanged(QStringLiteral("client_type"));
    });
}

class Runner
{
public:
    Runner(const QSqlDatabase &db, ImportSource &source, const ImportRun::Request &request,
        const ImportRun::Progress &progress, const ImportRun::Control &control, ImportRuns &runs)
        : m_db(db)
        , m_source(source)
        , m_request(request)
        , m_progress(progress)
        , m_control(control)
        , m_runs(runs)
    {
    }

    ImportRun::Outcome run()
    {
        m_customerKeys.emplace(m_db, QStringLiteral("import_customer_keys"));
        m_orderKeys.emplace(m_db, QStringLiteral("import_order_keys"));
        copyCustomers();
        if (m_out.ownFormat) {
            m_out.products = copyTable(QStringLiteral("product"), kProductColumns, "product", std::nullopt);
            m_out.categories = copyTable(QStringLiteral("client_type"), kCategoryColumns, "client_type", std::nullopt);
        }
        if (m_request.withOrders) {
            m_out.orders = copyTable(QStringLiteral("sales"), kOrderColumns, "orderno", ImportRun::Stage::Orders);
            m_out.lines = copyTable(QStringLiteral("SalesMX"), kLineColumns, "productname", ImportRun::Stage::Lines);
        }
        m_runs.finish();
        m_customerKeys->drop();
        m_orderKeys->drop();
        return m_out;
    }

private:
    void report(ImportRun::Stage stage, qint64 done, qint64 total)
    {
        if (m_progress)
            m_progress(stage, done, total);
    }

    // Where a value comes from: the target table, the source row and the source column
    // that names the row's customer, dish or order (-1 for none).
    struct RowPlace {
        const QString &table;
        qint64 row;
        ImportCursor &cursor;
        int whoColumn;
    };

    void note(const RowPlace &at, const QString &field, const QVariant &held, Why why, const QVariant &stored)
    {
        ++(why == Why::Rounded ? m_out.rounded : m_out.leftOut)[at.table];
        if (m_out.notes.size() >= ImportRun::kNotesListed)
            return;
        // The row's name is read only for the few notes kept.
        QString who;
        if (at.whoColumn >= 0 && at.cursor.readable(at.whoColumn)) {
            const Converted c = convert(Kind::Text, at.cursor.value(at.whoColumn));
            if (!c.why)
                who = c.value.toString();
        }
        m_out.notes.append(
            { at.table, at.row, who, field, heldText(held), why, stored.isNull() ? QString() : stored.toString() });
    }

    // Each source row is read and written in one of the run's short transactions.
    void rowBegins()
    {
        if (stopped(m_control))
            throw Cancelled {};
        m_runs.write();
    }

    // The value of source column `index` as `kind` takes it; NULL when there is none.
    QVariant take(const RowPlace &at, int index, Kind kind, const QString &field)
    {
        if (index < 0)
            return {};
        if (!at.cursor.readable(index)) {
            note(at, field, QVariant(), Why::Unreadable, QVariant());
            return {};
        }
        const QVariant held = at.cursor.value(index);
        const Converted c = convert(kind, held);
        if (c.why)
            note(at, field, held, *c.why, c.value);
        return c.value;
    }

    // Who holds a key: nobody, a row the shop had before the run, or one this run added
    // (the source repeats the key). `held` gives the lowest row id holding it.
    enum class Holder { Nobody, Shop, ThisRun };
    // Rows that other PCs add while the run goes on are the shop's.
    Holder holder(Statement &held, const QString &key, const QString &table)
    {
        return holder(held.first({ key }), table);
    }
    Holder holder(const std::optional<QVariant> &id, const QString &table)
    {
        if (!id)
            return Holder::Nobody;
        return m_runs.added(table, id->toLongLong()) ? Holder::ThisRun : Holder::Shop;
    }

    void copyCustomers()
    {
        if (m_request.table.trimmed().isEmpty())
            return; // no customer table chosen: no customers, and not our own format
        const QString table = m_source.findTable(m_request.table.trimmed());
        std::unique_ptr<ImportCursor> cursor = m_source.rows(table);
        if (!cursor)
            throw DbError(sourceFailure(m_source, nullptr, table));
        const QStringList names = cursor->columns();
        // Letter case counts here only: our own files spell the column just so.
        m_out.ownFormat = names.contains(QStringLiteral("company_client_type"), Qt::CaseSensitive);

        struct Mapped {
            int index;
            Kind kind;
            QString caption;
        };
        QList<Mapped> mapped;
        QStringList target;
        bool figures = false;
        const QList<ImportRun::Field> &fields = ImportRun::customerFields();
        for (int i = 0; i < fields.size(); ++i) {
            const QString wanted = m_request.sourceColumns.value(i).trimmed();
            if (wanted.isEmpty())
                continue;
            QString caption = fields.at(i).caption;
            caption.remove(QStringLiteral("："));
            mapped.append({ ImportSource::findColumn(names, wanted), customerKind(fields.at(i).column), caption });
            target.append(fields.at(i).column);
            if (fields.at(i).box == QLatin1String("kyjf") || fields.at(i).box == QLatin1String("ljjf")
                || fields.at(i).box == QLatin1String("ljxf"))
                figures = true;
        }
        // The balance comes along with any of the three figures, always from its own column.
        const int balance = figures ? ImportSource::findColumn(names, QStringLiteral("company_field1")) : -1;
        if (balance >= 0) {
            mapped.append({ balance, Kind::Amount, QStringLiteral("帐户余额") });
            target.append(QStringLiteral("company_field1"));
        }
        const int ownKey = m_out.ownFormat ? ImportSource::findColumn(names, QStringLiteral("company_key")) : -1;
        // The name the first box maps tells whose value a note is.
        const QString nameSource = m_request.sourceColumns.value(0).trimmed();
        const int nameColumn = nameSource.isEmpty() ? -1 : ImportSource::findColumn(names, nameSource);
        target << QStringLiteral("company_key") << QStringLiteral("KH_CZZ");

        CustomerBatch batch(m_db, target);
        // Whatever ends the transaction writes the customers gathered in it first.
        m_runs.beforeCommit = [&batch] { batch.write(); };
        const auto unhook = qScopeGuard([this] { m_runs.beforeCommit = nullptr; });
        CustomerRecords::Reader held(m_db, { QStringLiteral("id") });
        const qint64 total = cursor->rowCount();
        const QString company = QStringLiteral("company");
        report(ImportRun::Stage::Customers, 0, total);
        qint64 n = 0;
        while (cursor->next()) {
            rowBegins();
            ++n;
            report(ImportRun::Stage::Customers, n, total);
            QVariantList values;
            values.reserve(target.size());
            const RowPlace at { company, n, *cursor, nameColumn };
            for (const Mapped &m : std::as_const(mapped))
                values.append(take(at, m.index, m.kind, m.caption));
            QString sourceKey;
            if (ownKey >= 0 && cursor->readable(ownKey)) {
                if (const Converted k = convert(Kind::Text, cursor->value(ownKey)); !k.why && !k.value.isNull())
                    sourceKey = k.value.toString();
            }
            const QString wanted = sourceKey.isEmpty() ? QStringLiteral("123456") + QString::number(n) : sourceKey;
            const auto heldBy = held.byKey(wanted);
            Holder h = holder(heldBy ? std::optional<QVariant>(heldBy->value(0)) : std::nullopt, company);
            if (h == Holder::Nobody && batch.holds(wanted))
                h = Holder::ThisRun;
            QString key = wanted;
            if (h != Holder::Nobody) {
                // A fresh key is drawn against the shop's; the batch's are not written yet.
                do
                    key = CustomerRecords::newKey(m_db, appClock());
                while (batch.holds(key));
            }
            // Orders follow a customer renamed over the shop's, whether the source gave its
            // key or the key is the row's number (a foreign source's orders name their
            // customers so); a repeat's orders stay with the first one.
            if (h == Holder::Shop)
                m_customerKeys->add(wanted, key);
            values << key << m_request.owner;
            batch.add(values, key);
            ++m_out.customers;
            if (batch.size() >= CustomerBatch::kRows)
                batch.write();
            m_runs.written();
        }
        if (!cursor->error().isEmpty())
            throw DbError(sourceFailure(m_source, cursor.get(), table));
        batch.write();
        batch.drop();
    }

    // `who` names the column that tells the operator which row a noted value is of.
    template <size_t N>
    qint64 copyTable(
        const QString &target, const Column (&columns)[N], const char *who, std::optional<ImportRun::Stage> stage)
    {
        const QString table = m_source.findTable(target);
        if (table.isEmpty())
            return 0; // a source without this table adds none of its rows
        // Opening and counting the table takes its own time, cold perhaps long: not while
        // the lock is held.
        m_runs.pause();
        std::unique_ptr<ImportCursor> cursor = m_source.rows(table);
        if (!cursor)
            throw DbError(sourceFailure(m_source, nullptr, table));
        const QStringList names = cursor->columns();
        QStringList targetNames;
        std::vector<int> index;
        for (const Column &c : columns) {
            targetNames.append(QString::fromLatin1(c.name));
            index.push_back(ImportSource::findColumn(names, QString::fromLatin1(c.name)));
        }
        const int whoColumn = ImportSource::findColumn(names, QString::fromLatin1(who));
        Statement insert(m_db, insertSql(m_db, target, targetNames));
        const bool orders = target == QLatin1String("sales");
        std::optional<Statement> held;
        if (orders || target == QLatin1String("SalesMX"))
            held.emplace(m_db, QStringLiteral("select id from sales where indexflag = ? order by id limit 1"));

        const qint64 total = cursor->rowCount();
        if (stage)
            report(*stage, 0, total);
        qint64 n = 0;
        while (cursor->next()) {
            rowBegins();
            ++n;
            if (stage)
                report(*stage, n, total);
            QVariantList values;
            values.reserve(int(N));
            const RowPlace at { target, n, *cursor, whoColumn };
            for (size_t i = 0; i < N; ++i) {
                QVariant v = take(at, index[i], columns[i].kind, QString::fromUtf8(columns[i].caption));
                if (!v.isNull() && columns[i].kind == Kind::CustomerKey) {
                    if (const auto renamed = m_customerKeys->find(v.toString()))
                        v = *renamed;
                } else if (!v.isNull() && columns[i].kind == Kind::OrderKey && !v.toString().isEmpty()) {
                    v = orders ? orderKey(v.toString(), *held) : lineKey(v.toString(), *held);
                }
                values.append(v);
            }
            insert.exec(values);
            m_runs.written();
        }
        if (!cursor->error().isEmpty())
            throw DbError(sourceFailure(m_source, cursor.get(), table));
        return n;
    }

    // An order keeps its key unless the shop or an earlier order of the source holds it.
    QString orderKey(const QString &sourceKey, Statement &held)
    {
        const Holder h = holder(held, sourceKey, QStringLiteral("sales"));
        if (h == Holder::Nobody)
            return sourceKey;
        const QString key = NewUniqueRecordKey(m_db, QStringLiteral("sales"), QStringLiteral("indexflag"));
        // Lines follow an order renamed over the shop's; a repeat's lines stay with the first.
        if (h == Holder::Shop)
            m_orderKeys->add(sourceKey, key);
        return key;
    }

    // A line follows its order. A line whose order the source lacks keeps its key, unless
    // that key belongs to an order the shop had before: then it must not join that order.
    QString lineKey(const QString &sourceKey, Statement &held)
    {
        if (const auto key = m_orderKeys->find(sourceKey))
            return *key;
        // Lines of one order come one after another: one look per order.
        if (m_lastLineKey != sourceKey) {
            m_lastLineKey = sourceKey;
            m_lastLineHolder = holder(held, sourceKey, QStringLiteral("sales"));
        }
        if (m_lastLineHolder != Holder::Shop)
            return sourceKey;
        const QString fresh = NewUniqueRecordKey(m_db, QStringLiteral("sales"), QStringLiteral("indexflag"));
        m_orderKeys->add(sourceKey, fresh);
        return fresh;
    }

    QSqlDatabase m_db;
    ImportSource &m_source;
    const ImportRun::Request &m_request;
    const ImportRun::Progress &m_progress;
    const ImportRun::Control &m_control;
    ImportRuns &m_runs;
    ImportRun::Outcome m_out;
    std::optional<QString> m_lastLineKey;
    Holder m_lastLineHolder = Holder::Nobody;
    std::optional<KeyMap> m_customerKeys;
    std::optional<KeyMap> m_orderKeys;
};

}

const QList<ImportRun::Field> &ImportRun::customerFields()
{
    static const QList<Field> fields {
        { QStringLiteral("KHKH"), QStringLiteral("客户名称："), QStringLiteral("company_name") },
        { QStringLiteral("KHDZ1"), QStringLiteral("客户地址1："), QStringLiteral("company_address") },
        { QStringLiteral("KHDZ2"), QStringLiteral("客户地址2："), QStringLiteral("company_fax") },
        { QStringLiteral("KHFL"), QStringLiteral("客户分类："), QStringLiteral("company_client_type") },
        { QStringLiteral("KHDH"), QStringLiteral("电话："), QStringLiteral("company_tel") },
        { QStringLiteral("PSY"), QStringLiteral("配送员："), QStringLiteral("company_industry") },
        { QStringLiteral("mobil"), QStringLiteral("手机："), QStringLiteral("company_mobil") },
        { QStringLiteral("khly"), QStringLiteral("客户来源："), QStringLiteral("company_clientsource") },
        { QStringLiteral("khzt"), QStringLiteral("客户状态："), QStringLiteral("company_client_status") },
        { QStringLiteral("Text10"), QStringLiteral("备注："), QStringLiteral("company_description") },
        { QStringLiteral("kyjf"), QStringLiteral("可用积分："), QStringLiteral("company_income") },
        { QStringLiteral("ljjf"), QStringLiteral("累计积分："), QStringLiteral("company_zgrs") },
        { QStringLiteral("ljxf"), QStringLiteral("累计消费："), QStringLiteral("company_prestige") },
    };
    return fields;
}

std::optional<ImportRun::Refusal> ImportRun::check(ImportSource &source, const Request &request)
{
    const QString wanted = request.table.trimmed();
    // No customer table: with the orders asked for the run copies those alone.
    if (wanted.isEmpty() && request.withOrders)
        return std::nullopt;
    if (wanted.isEmpty())
        return Refusal { QStringLiteral("选择数据表：请先选择要导入的数据表，没有导入任何数据。") };
    const QString table = source.findTable(wanted);
    if (table.isEmpty())
        return Refusal { QStringLiteral("选择数据表：源数据库中没有数据表“%1”，没有导入任何数据。").arg(wanted) };
    const auto columns = source.columns(table);
    if (!columns)
        return Refusal { ImportSource::unreadableTableMessage(table) + QStringLiteral("没有导入任何数据。"), true };
    const QList<Field> &fields = customerFields();
    for (int i = 0; i < fields.size(); ++i) {
        const QString column = request.sourceColumns.value(i).trimmed();
        if (!column.isEmpty() && ImportSource::findColumn(*columns, column) < 0)
            return Refusal { QStringLiteral("%1数据表“%2”中没有名为“%3”的列，没有导入任何数据。")
                                 .arg(fields.at(i).caption, table, column) };
    }
    return std::nullopt;
}

QString ImportRun::stageText(Stage stage)
{
    switch (stage) {
    case Stage::Customers:
        return QStringLiteral("正在导入客户资料");
    case Stage::Orders:
        return QStringLiteral("正在导入订单");
    case Stage::Lines:
        return QStringLiteral("正在导入订单明细");
    case Stage::Undo:
        return QStringLiteral("正在撤销导入...");
    }
    return {};
}

Result<ImportRun::Outcome> ImportRun::run(const QSqlDatabase &target, ImportSource &source, const Request &request,
    const Progress &progress, const Control &control)
{
    if (const auto refused = check(source, request))
        return Result<Outcome>::failure(refused->message);
    Outcome out;
    try {
        // A large import touches far more pages than the usual 2 MB cache holds; with 16 MB
        // (still a fixed size) the indexes are not written out and read back again as often.
        // Each insert into `company` also fills the phone index through its trigger, and
        // the undo copy SQLite keeps for such a statement would go to a temporary file
        // every time; kept in memory it is dropped when the statement ends.
        const QVariant cache = Db::scalar(target, QStringLiteral("pragma cache_size"));
        const QVariant temp = Db::scalar(target, QStringLiteral("pragma temp_store"));
        Db::exec(target, QStringLiteral("pragma cache_size = -16384"));
        Db::exec(target, QStringLiteral("pragma temp_store = memory"));
        const auto restore = qScopeGuard([&] {
            QSqlQuery q(target);
            q.exec(QStringLiteral("pragma cache_size = %1").arg(cache.toLongLong()));
            q.exec(QStringLiteral("pragma temp_store = %1").arg(temp.toLongLong()));
        });
        // A batch that a power cut takes back takes its undo marks with it.
        const Db::BatchWrites writes(target);
        ImportRuns runs(target, control.limits);
        runs.committed = control.committed;
        // What the run wrote goes again, whatever stopped it, but what others built on
        // meanwhile; should that fail, the next start takes it back. After a cancel too,
        // though the job is stopped: a lock that another PC holds longer than a moment
        // leaves it to the next start rather than hold up the cancel.
        const auto undo = [&](const QString &head, const QString &tail) {
            std::optional<JobControl::Finishing> finishing;
            if (control.job)
                finishing.emplace(*control.job);
            try {
                const ImportRuns::Undone undone = runs.undo([&progress](qint64 done, qint64 total) {
                    if (progress)
                        progress(Stage::Undo, done, total);
                });
                announceUndone(undone);
                const QString kept = ImportRuns::keptText(undone);
                return kept.isEmpty() ? QString() : head + QStringLiteral("，已导入的数据已撤销，但") + kept + tail;
            } catch (const DbError &e) {
                qWarning("import not undone, left to the next start: %s", qPrintable(e.message()));
                return head + QStringLiteral("，已导入的数据未能撤销，程序下次启动时会自动撤销。\n") + e.message()
                    + tail;
            }
        };
        try {
            out = Runner(target, source, request, progress, control, runs).run();
        } catch (const Cancelled &) {
            const QString told = undo(QStringLiteral("导入已取消"), QString());
            return Result<Outcome>::failure(told.isEmpty() ? cancelledText() : told);
        } catch (const DbError &e) {
            // A statement or a wait for the lock that the cancel ended is the cancel.
            if (stopped(control)) {
                const QString told = undo(QStringLiteral("导入已取消"), QString());
                return Result<Outcome>::failure(told.isEmpty() ? cancelledText() : told);
            }
            const QString told = undo(QStringLiteral("导入失败"), QStringLiteral("\n") + e.message());
            return Result<Outcome>::failure(told.isEmpty() ? failedText(e.message()) : told);
        }
    } catch (const DbError &e) {
        return Result<Outcome>::failure(stopped(control) ? cancelledText() : failedText(e.message()));
    }
    // Told done only once it is on the disk.
    const Status synced = Db::syncLog(target);
    // Once for the whole run: the open lists read again once, not once a row. The lists
    // live on the window's thread, which may not be this one.
    ChangeNotices::tell([out](ChangeNotices &n) {
        if (out.customers > 0)
            emit n.customerAdded(QString());
        if (out.orders > 0)
            emit n.orderSaved(0);
        if (out.categories > 0)
            emit n.lookupListChanged(QStringLiteral("client_type"));
    });
    if (!synced)
        return Result<Outcome>::failure(synced.error());
    return out;
}

qint64 ImportRun::Outcome::noted() const
{
    qint64 n = 0;
    for (const qint64 v : leftOut)
        n += v;
    for (const qint64 v : rounded)
        n += v;
    return n;
}

namespace
{
// A name or value as the message quotes it: on one line, and not beyond a line's length.
QString quoted(const QString &text)
{
    QString t = text;
    t.remove(QChar(0));
    t = t.simplified();
    constexpr int kLongest = 30;
    if (t.size() > kLongest)
        t = t.left(kLongest - 1) + QStringLiteral("…");
    return QStringLiteral("“") + t + QStringLiteral("”");
}
}

QString ImportRun::noteText(const ValueNote &note)
{
    QString text = QStringLiteral("%1第 %2 行").arg(ImportRuns::caption(note.table)).arg(note.row);
    if (!note.who.trimmed().isEmpty())
        text += quoted(note.who);
    text += QStringLiteral("，") + note.field;
    if (note.why != ValueNote::Why::Unreadable)
        text += quoted(note.held);
    text += QStringLiteral("：");
    switch (note.why) {
    case ValueNote::Why::Unreadable:
        return text + QStringLiteral("无法读取，没有导入");
    case ValueNote::Why::NotANumber:
        return text + QStringLiteral("不是数字，没有导入");
    case ValueNote::Why::TooLarge:
        return text + QStringLiteral("超出可记的范围，没有导入");
    case ValueNote::Why::NotADate:
        return text + QStringLiteral("不是可识别的日期，没有导入");
    case ValueNote::Why::NulInside:
        return text + QStringLiteral("含有空字符，没有导入");
    case ValueNote::Why::Rounded:
        return text + QStringLiteral("只能记整数，已记为 %1").arg(note.stored);
    }
    return text;
}

QString ImportRun::doneMessage(const Outcome &outcome)
{
    QString text = doneText();
    const qint64 noted = outcome.noted();
    if (noted == 0)
        return text;
    text += QStringLiteral("\n\n有 %1 个数值没有照原样导入：").arg(noted);
    for (const ValueNote &note : outcome.notes)
        text += QStringLiteral("\n") + noteText(note);
    if (noted > outcome.notes.size())
        text += QStringLiteral("\n……另有 %1 个没有列出。").arg(noted - outcome.notes.size());
    return text;
}
