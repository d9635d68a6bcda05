/*
 * Builds the source files that import tests read. Statements with their bound values go through a
 * short-lived SQLite connection named after the file's path; one row can be read back the same way
 * through a connection name of its own. A whole main database is made from the application's
 * schema, filled through that same statement runner and then copied, so the copy must come after
 * the runner has closed its connection. Failures that are checked end the test program with qFatal
 * instead of returning an error.
 */
#pragma once
// Source files for the import tests: small SQLite files made on the spot, and the main
// database of another home as our own format has it.

#include "core/HomeSetup.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace ImportFixture
{

// Runs statements (with their bound values) on a SQLite file, made when missing.
inline void runOn(const QString &path, const QList<QPair<QString, QVariantList>> &statements)
{
    const QString name = QStringLiteral("fixture:") + path;
    {
        // The inner block makes the connection handle and its queries go out of scope before
        // removeDatabase, which Qt requires: a connection removed while still referenced is
        // reported as in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("fixture: cannot open %s", qPrintable(path));
        // Statements run in list order with no transaction around them, so each one commits by
        // itself unless the list opens a transaction. Each entry must hold a single SQL statement,
        // and its values fill the question marks by position.
        for (const auto &s : statements) {
            QSqlQuery q(db);
            if (!q.prepare(s.first))
                qFatal("fixture: %s [%s]", qPrintable(q.lastError().text()), qPrintable(s.first));
            for (const QVariant &v : s.second)
                q.addBindValue(v);
            if (!q.exec())
                qFatal("fixture: %s [%s]", qPrintable(q.lastError().text()), qPrintable(s.first));
        }
        // When the last connection to a file in WAL mode closes, SQLite moves the log's content
        // into the main file. makeOwnFormatSource relies on this when it copies that file alone.
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

inline void runOn(const QString &path, const QStringList &statements)
{
    QList<QPair<QString, QVariantList>> withValues;
    for (const QString &s : statements)
        withValues.append({ s, {} });
    runOn(path, withValues);
}

// Values of one row of a SQLite file, in the order of `columns`.
inline QVariantList rowOf(const QString &path, const QString &sql, const QVariantList &values = {})
{
    const QString name = QStringLiteral("fixture-read:") + path;
    QVariantList out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        // An empty result is as fatal as a failed query, so a returned list stands for a row that
        // exists. Only the first row is read.
        if (!q.exec() || !q.next())
            qFatal("fixture: no row for %s", qPrintable(sql));
        // The values follow the select list of the statement itself.
        for (int i = 0; i < q.record().count(); ++i)
            out.append(q.value(i));
        // The query is still in scope here, so its statement is reset by hand before the
        // connection closes.
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

// The Western Jet 3 sample with a NUL character inside one text: the copy in `dir` of
// the shared file (left as it is) whose "AA", tab, "AA" values read "AA", NUL, "AA".
inline QString jet3WithNul(const QString &sample, const QString &dir)
{
    QFile in(sample);
    if (!in.open(QIODevice::ReadOnly))
        qFatal("fixture: cannot read %s", qPrintable(sample));
    QByteArray bytes = in.readAll();
    // The length 5 is needed because a QByteArray made from the literal alone would end at the NUL
    // and hold just "AA". Both patterns are five bytes long, so the file keeps its size and
    // everything after a replaced text stays at its offset.
    bytes.replace(QByteArray("AA\tAA"), QByteArray("AA\0AA", 5));
    const QString path = QDir(dir).filePath(QStringLiteral("nul.mdb"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        qFatal("fixture: cannot write %s", qPrintable(path));
    return path;
}

inline const QStringList &orderColumns()
{
    // The order of these names is the order in which makeOwnFormatSource binds an order's values;
    // a name added or moved here needs the same change in both order rows there.
    static const QStringList c { "sales_title", "company_key", "sales_connect", "salesdate", "orderno", "Createtime",
        "moneytype", "totlemoney", "invoicetype", "receivemoney", "invoicemoney", "description", "sal_CZZ",
        "sales_product", "department", "Sal_GK", "indexflag", "ckflag", "ckdate", "field1", "field2", "field3",
        "field4" };
    return c;
}

inline const QStringList &lineColumns()
{
    // Bound by position too: the first line reads price 12.0, num 2, zk 100.0, unitprice 24.0.
    static const QStringList c { "productname", "price", "num", "zk", "unitprice", "indexflag", "salesdate",
        "company_key", "mxOther" };
    return c;
}

// Another home's main database: 3 customers (the second without a key), 2 dishes, 1
// category, 2 orders and 3 lines, written as that home writes (with its log), then the
// file alone copied to `target` as a user would copy it.
inline void makeOwnFormatSource(const QString &folder, const QString &target)
{
    const QString home = QDir(folder).filePath(QStringLiteral("otherhome.tvd"));
    // A file left by an earlier call is removed first, so its rows can't mix with the new ones.
    QFile::remove(home);
    const Status made = HomeSetup::createDatabase(home, QStringLiteral(":/schema/main.sql"), nullptr);
    if (!made)
        qFatal("fixture: %s", qPrintable(made.error()));
    const QString customer = QStringLiteral(
        "insert into company(company_key, company_name, company_address, company_fax, company_tel, company_mobil, "
        "company_client_type, company_industry, company_clientsource, company_client_status, company_field1, "
        "company_income, company_zgrs, company_prestige, company_description, company_createtime, KH_CZZ, KH_GK) "
        "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // The question marks are counted from the column list, so names and placeholders always match
    // in number.
    const QString order = QStringLiteral("insert into sales(%1) values(%2)")
                              .arg(orderColumns().join(','), QStringList(orderColumns().size(), "?").join(','));
    const QString line = QStringLiteral("insert into SalesMX(%1) values(%2)")
                             .arg(lineColumns().join(','), QStringList(lineColumns().size(), "?").join(','));
    const QString dish
        = QStringLiteral("insert into product(Product_no, product, dw, price, InPrice, description, kcl, category) "
                         "values(?,?,?,?,?,?,?,?)");
    // The journal mode comes first because SQLite can't switch to WAL inside a transaction; the
    // mode is stored in the file, so the copy has it too. Lines belong to orders through
    // indexflag: the two IF-1 lines, 24.0 and 10.0, add up to that order's 34.0. The second order
    // binds a null ckdate, which is stored as NULL and not as an empty text.
    runOn(home,
        QList<QPair<QString, QVariantList>> {
            { QStringLiteral("pragma journal_mode=WAL"), {} },
            { customer,
                { "K-A", "张三", "幸福路1号", "8号楼", "0518-1234567", "13812345678", "老客户", "小李", "电话", "正常",
                    50.5, 10, 20, 300.5, "爱吃辣", "2026-01-02", "老王", "1" } },
            { customer,
                { "", "李四", "人民路2号", "", "0518-7654321", "", "", "", "", "", 0, 0, 0, 0, "", "2026-01-03", "老王",
                    "0" } },
            { customer,
                { "K-C", "王五", "解放路3号", "", "", "13900000000", "", "小张", "", "", 0, 5, 5, 40, "", "2026-01-04",
                    "老王", "0" } },
            { dish, { "001", "炒饭", "份", 12.0, 6.5, "招牌", 30, "主食" } },
            { dish, { "002", "面条", "碗", 10.0, 5.0, "", 20, "主食" } },
            { QStringLiteral("insert into client_type(client_type) values(?)"), { "老客户" } },
            { order,
                { "外卖", "K-A", "小李", "2026-12-01 11:30:00", "261201-00001", "2026-12-01", "现金", 34.0, "1", 40.0,
                    34.0, "多放辣", "老王", "炒饭", "主食", "1", "IF-1", "1", "2026-12-01 12:00:00", "f1", "f2", "f3",
                    "f4" } },
            { order,
                { "外卖", "K-C", "小张", "2026-12-02 18:00:00", "261202-00001", "2026-12-02", "现金", 10.0, "0", 10.0,
                    0.0, "", "老王", "面条", "主食", "0", "IF-2", "0", QVariant(), "", "", "", "" } },
            { line, { "炒饭", 12.0, 2, 100.0, 24.0, "IF-1", "2026-12-01 11:30:00", "K-A", "不要葱" } },
            { line, { "面条", 10.0, 1, 100.0, 10.0, "IF-1", "2026-12-01 11:30:00", "K-A", "" } },
            { line, { "面条", 10.0, 1, 100.0, 10.0, "IF-2", "2026-12-02 18:00:00", "K-C", "" } },
        });
    // QFile::copy refuses to overwrite, so an existing target has to go first.
    QFile::remove(target);
    if (!QFile::copy(home, target))
        qFatal("fixture: cannot copy to %s", qPrintable(target));
}

}
