// A shop's file made by an older program gets this program's indexes at the start: those
// it lacks are made, those on other columns made again, and a file that has them all is
// left as it is.
#include "TestHome.h"

#include "core/Database.h"
#include "core/SchemaUpgrade.h"

#include <QSqlQuery>
#include <QTest>

namespace
{
const QString kSchema = QStringLiteral(":/schema/main.sql");

QStringList columnsOf(const QSqlDatabase &db, const QString &index)
{
    QStringList out;
    QSqlQuery q = Db::run(db, QStringLiteral("select name from pragma_index_info(?) order by seqno"), { index });
    while (q.next())
        out << q.value(0).toString();
    return out;
}
}

class TestSchemaUpgrade : public QObject
{
    Q_OBJECT
private slots:
    void olderIndexesAreBroughtUpToDate();
};

void TestSchemaUpgrade::olderIndexesAreBroughtUpToDate()
{
    TestHome home;
    const QSqlDatabase db = home.db();
    QVERIFY(SchemaUpgrade::indexStatements(db, kSchema).isEmpty());

    // As an older program left the file: an index missing, one on fewer columns.
    home.exec("drop index ix_SalesMX_detail");
    home.exec("drop index ix_sales_indexflag");
    home.exec("create index ix_sales_indexflag on sales (indexflag)");
    home.exec("insert into sales(indexflag, company_key) values ('F1', 'K1')");
    const QStringList steps = SchemaUpgrade::indexStatements(db, kSchema);
    QCOMPARE(steps.size(), 3);
    QCOMPARE(steps.at(0), QString("drop index ix_sales_indexflag"));

    QVERIFY(SchemaUpgrade::bringIndexesUpToDate(db, kSchema));
    QCOMPARE(columnsOf(db, "ix_sales_indexflag"), (QStringList { "indexflag", "company_key" }));
    QCOMPARE(columnsOf(db, "ix_SalesMX_detail"), (QStringList { "salesdate", "indexflag", "num", "unitprice" }));
    QCOMPARE(Db::scalar(db, "select count(*) from sales where indexflag = 'F1'").toInt(), 1);
    QVERIFY(SchemaUpgrade::indexStatements(db, kSchema).isEmpty());

    // A file that another connection holds for writing is left as it was, with the reason.
    home.exec("drop index ix_SalesMX_detail");
    QSqlDatabase other = Db::open(home.db().databaseName(), Db::Wait::Brief);
    Db::run(other, "begin immediate");
    const Status busy = SchemaUpgrade::bringIndexesUpToDate(db, kSchema);
    Db::run(other, "rollback");
    QVERIFY(!busy);
    QVERIFY(!busy.error().isEmpty());
    QVERIFY(columnsOf(db, "ix_SalesMX_detail").isEmpty());
}

QTEST_MAIN(TestSchemaUpgrade)
#include "tst_schemaupgrade.moc"
