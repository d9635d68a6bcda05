// The rename of an operator carried in short batches: the same records end under the new
// name as with one transaction, and a rename stopped part way is finished at the next start.

#include "TestHome.h"
#include "core/Database.h"
#include "core/PasswordHash.h"
#include "core/UrgentWrite.h"
#include "settings/OperatorRename.h"
#include "settings/PasswordChange.h"

#include <QSqlQuery>
#include <QtTest>

namespace
{
// One step per row: every table is crossed in many batches and reads.
const OperatorRenameSteps kTiny { 3, 0, false };

// Every owner stamp: "table rowid owner" lines, the operators' rows last.
QStringList snapshot(const TestHome &home)
{
    QStringList out;
    for (const auto &[table, column] : PasswordChange::ownerColumns()) {
        QSqlQuery q(home.db());
        q.exec(QStringLiteral("select rowid, %1 from %2 order by rowid").arg(column, table));
        while (q.next())
            out.append(QStringLiteral("%1 %2 %3").arg(table, q.value(0).toString(), q.value(1).toString()));
    }
    QSqlQuery q(home.db());
    q.exec(QStringLiteral("select User_id, user_name from sys_user order by User_id"));
    while (q.next())
        out.append(QStringLiteral("sys_user %1 %2").arg(q.value(0).toString(), q.value(1).toString()));
    return out;
}

// The records of a shop with several owners: the operator under two spellings of its
// name, another operator, and rows left by a former operator under the new name.
void fillShop(const TestHome &home)
{
    home.addUser("bob", PasswordHash::hash("old"));
    home.addUser("eve", "");
    const QStringList owners { "bob", "eve", "BOB", "Robert", "", "bob " };
    for (int i = 0; i < 36; ++i) {
        const QString o = owners.at(i % owners.size());
        home.addCustomer(QStringLiteral("客户%1").arg(i), { { "KH_CZZ", o } });
        home.insert("LXR", { { "LXR_CZZ", o } });
        home.insert("KH_ACT", { { "Action_CZZ", o } });
        home.insert("chance", { { "chance_CZZ", o } });
        home.insert("service", { { "service_CZZ", o } });
        for (int k = 0; k < 3; ++k)
            home.insert("sales", { { "sal_CZZ", o }, { "orderno", QStringLiteral("%1-%2").arg(i).arg(k) } });
    }
}

// The rename as one transaction would store it: the operator's row and every owner
// column whose value equals the old name, all at once. The database is left as it was.
QStringList oneTransaction(const TestHome &home, const QString &from, const QString &to)
{
    home.exec("begin");
    home.exec("update sys_user set user_name = ? where user_name = ?", { to, from });
    for (const auto &[table, column] : PasswordChange::ownerColumns())
        home.exec(QStringLiteral("update %1 set %2 = ? where %2 = ?").arg(table, column), { to, from });
    const QStringList out = snapshot(home);
    home.exec("rollback");
    return out;
}
}

class TestOperatorRename : public QObject
{
    Q_OBJECT
private slots:
    void batchesEndAsOneTransaction_data();
    void batchesEndAsOneTransaction();
    void stoppedRenameIsFinishedAtNextStart();
    void failedBatchIsFinishedAtNextStart();
    void waitingCallEndsTheBatch();
};

void TestOperatorRename::batchesEndAsOneTransaction_data()
{
    QTest::addColumn<QString>("newName");
    QTest::newRow("new name") << "Rob";
    QTest::newRow("letter case only") << "Bob";
    QTest::newRow("name a former operator's rows hold") << "Robert";
}

void TestOperatorRename::batchesEndAsOneTransaction()
{
    QFETCH(QString, newName);
    TestHome home;
    fillShop(home);
    const QStringList expected = oneTransaction(home, "bob", newName);
    QVERIFY(expected != snapshot(home));

    const PasswordChange::Outcome begun
        = PasswordChange::begin(home.db(), "system", { "bob", "old", newName, "new", "new" });
    QVERIFY(begun.ok && begun.renamed);
    const PasswordChange::Outcome done = PasswordChange::carryRecords(home.db(), begun, kTiny);
    QCOMPARE(done.text, QString("已成功更改密码，下次登录生效"));
    QVERIFY(!done.critical);
    QCOMPARE(snapshot(home), expected);
    QVERIFY(OperatorRename::pending(home.db()).isEmpty());
    QVERIFY(PasswordHash::matches(
        home.value("select user_pwd from sys_user where user_name = ? collate binary", { newName }).toString(), "new"));
}

void TestOperatorRename::stoppedRenameIsFinishedAtNextStart()
{
    TestHome home;
    fillShop(home);
    // bob becomes rob, and rob then robin while the first rename is still on its way.
    QStringList expected;
    {
        home.exec("begin");
        for (const auto &[from, to] : { std::pair { "bob", "rob" }, std::pair { "rob", "robin" } }) {
            home.exec("update sys_user set user_name = ? where user_name = ?", { to, from });
            for (const auto &[table, column] : PasswordChange::ownerColumns())
                home.exec(QStringLiteral("update %1 set %2 = ? where %2 = ?").arg(table, column), { to, from });
        }
        expected = snapshot(home);
        home.exec("rollback");
    }

    QVERIFY(PasswordChange::begin(home.db(), "bob", { "bob", "old", "rob", "x", "x" }).renamed);
    {
        // Stopped in the middle of the owned tables, as a kill leaves it.
        const QList<OperatorRename::Pending> recorded = OperatorRename::pending(home.db());
        QCOMPARE(recorded.size(), 1);
        QCOMPARE(recorded.first().from, QString("bob"));
        QCOMPARE(recorded.first().to, QString("rob"));
        OperatorRename rename(home.db(), recorded.first(), kTiny);
        for (int i = 0; i < 40; ++i)
            QVERIFY(rename.step());
        QVERIFY(rename.rows() > 0);
    }
    QVERIFY(snapshot(home) != expected);
    // The login already takes the new name.
    QCOMPARE(home.count("sys_user", "user_name = 'rob'"), 1);
    QVERIFY(PasswordChange::begin(home.db(), "rob", { "rob", "x", "robin", "y", "y" }).renamed);
    QCOMPARE(OperatorRename::pending(home.db()).size(), 2);

    // The next start.
    QVERIFY(OperatorRename::finishPending(home.db()).ok());
    QCOMPARE(snapshot(home), expected);
    QVERIFY(OperatorRename::pending(home.db()).isEmpty());
    QVERIFY(OperatorRename::finishPending(home.db()).ok()); // nothing left to do
    QCOMPARE(snapshot(home), expected);
}

void TestOperatorRename::failedBatchIsFinishedAtNextStart()
{
    TestHome home;
    fillShop(home);
    const QStringList expected = oneTransaction(home, "bob", "rob");
    // The last table refuses its updates for now (another PC holding it, a full disk).
    home.exec("create trigger no_service_rename before update on service begin select raise(abort, 'locked'); end");
    const PasswordChange::Outcome o = PasswordChange::change(home.db(), "bob", { "bob", "old", "rob", "new", "new" });
    QCOMPARE(o.text, QString("密码和用户名已更改，部分记录尚未转到新用户名，下次启动时将自动完成"));
    QVERIFY(o.critical && o.renamedLoggedIn);
    QCOMPARE(home.count("sys_user", "user_name = 'rob'"), 1);
    QCOMPARE(home.count("service", "service_CZZ = 'bob'"), 12);
    QCOMPARE(OperatorRename::pending(home.db()).size(), 1);

    home.exec("drop trigger no_service_rename");
    QVERIFY(OperatorRename::finishPending(home.db()).ok());
    QCOMPARE(snapshot(home), expected);
}

void TestOperatorRename::waitingCallEndsTheBatch()
{
    // Batches the clock never ends: each write takes every row read ahead, unless a call
    // waits to be logged; then it commits after its next row. The outcome is the same.
    TestHome home;
    fillShop(home);
    const QStringList expected = oneTransaction(home, "bob", "rob");
    const int firstTable = home.count("company", "KH_CZZ = ?", { "bob" });
    QVERIFY(firstTable > 3);
    const PasswordChange::Outcome begun
        = PasswordChange::begin(home.db(), "system", { "bob", "old", "rob", "new", "new" });
    QVERIFY(begun.ok && begun.renamed);
    const QList<OperatorRename::Pending> pending = OperatorRename::pending(home.db());
    QCOMPARE(pending.size(), 1);
    OperatorRename rename(home.db(), pending.first(), { 2000, 1000000, false });
    QVERIFY(rename.step()); // the first table's rows read
    QCOMPARE(rename.rows(), 0);
    {
        const Db::UrgentWrite call;
        QVERIFY(Db::urgentWriteWaiting());
        QVERIFY(rename.step());
        QCOMPARE(rename.rows(), 1);
        QVERIFY(rename.step());
        QCOMPARE(rename.rows(), 2);
    }
    QVERIFY(!Db::urgentWriteWaiting());
    QVERIFY(rename.step()); // the rest of the table at once
    QCOMPARE(rename.rows(), firstTable);
    while (rename.step()) { }
    QVERIFY2(rename.finished(), qPrintable(rename.error()));
    QCOMPARE(snapshot(home), expected);
    QVERIFY(OperatorRename::pending(home.db()).isEmpty());
}

QTEST_GUILESS_MAIN(TestOperatorRename)
#include "tst_operatorrename.moc"
