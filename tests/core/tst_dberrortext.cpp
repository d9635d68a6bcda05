// A save that the database refuses tells the operator in Chinese what happened (disk
// full, read-only, locked by another PC) and what to do, with the driver's text as the
// detail, and writes nothing.
#include "TestHome.h"

#include "core/AppState.h"
#include "core/Database.h"
#include "core/DbErrorText.h"
#include "orders/DeliveryOrderSave.h"
#include "ui/callerid/CallerIdButton.h"
#include "ui/callerid/frmComeing.h"
#include "ui/core/WindowOpeners.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTest>
#include <QUuid>

namespace
{
// What stands in the way of a write, made real on the test's database.
class Obstacle
{
public:
    // Build it after the test's own rows are in place, since writes through home.db() are meant to
    // fail from here on.
    Obstacle(TestHome &home, const QString &kind)
        : m_kind(kind)
    {
        QSqlQuery q(home.db());
        if (kind == "disk full") {
            // No page beyond those the file has: a write that needs a new page fails as
            // on a full disk.
            const qint64 pages = home.value("pragma page_count").toLongLong();
            QVERIFY(q.exec(QStringLiteral("pragma max_page_count = %1").arg(pages)));
        } else if (kind == "read-only") {
            // The file itself stays writable. SQLite refuses writes on this connection with the
            // same message as for a read-only file.
            QVERIFY(q.exec("pragma query_only = 1"));
        } else if (kind == "locked") {
            // Another PC is in the middle of its own save.
            QVERIFY(q.exec("pragma busy_timeout = 50"));
            // The unique name keeps this connection apart from any other in the process. It is
            // stored because the destructor has to find the connection again.
            m_other = QStringLiteral("other-pc-") + QUuid::createUuid().toString(QUuid::Id128);
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", m_other);
            // The lock works only because this is the same database file that home.db() writes to.
            other.setDatabaseName(home.file("tavio/tavio.tvd"));
            QVERIFY(other.open());
            QSqlQuery begin(other);
            // IMMEDIATE takes the write lock at once. A plain BEGIN would take none until its
            // first write, and the save under test would go through. With the 50 ms timeout above,
            // that save gives up quickly.
            QVERIFY(begin.exec("BEGIN IMMEDIATE"));
        }
    }
    ~Obstacle()
    {
        if (!m_other.isEmpty()) {
            {
                // The inner block ends this handle before removeDatabase, which otherwise warns
                // that the connection is still in use. The false asks for the connection as it is,
                // without opening it.
                QSqlDatabase other = QSqlDatabase::database(m_other, false);
                QSqlQuery(other).exec("ROLLBACK");
                other.close();
            }
            QSqlDatabase::removeDatabase(m_other);
        }
    }

private:
    QString m_kind;
    // Name of the second connection, empty unless the kind is "locked"; the destructor goes by
    // that.
    QString m_other;
};

// Long enough to need pages of its own.
QString longText()
{
    // 6000 characters of three bytes each in UTF-8 make 18000 bytes, more than four pages of 4096.
    // A short text might fit into the free room of an existing page, and the disk-full case would
    // not fail.
    return QString(6000, QChar(0x5730)); // 地
}
}

class TestDbErrorText : public QObject
{
    Q_OBJECT
private slots:
    void failuresReadInChinese_data();
    void failuresReadInChinese();
    // Qt Test finds a test's rows by the suffix _data, so this forwarding runs the same three
    // obstacles against another way of saving.
    void orderSaveSaysWhatHappened_data() { failuresReadInChinese_data(); }
    void orderSaveSaysWhatHappened();
    void callNoteSaveSaysWhatHappened_data() { failuresReadInChinese_data(); }
    void callNoteSaveSaysWhatHappened();
    void codesAndTextsClassified_data();
    void codesAndTextsClassified();
};

void TestDbErrorText::failuresReadInChinese_data()
{
    // The obstacle is the kind given to Obstacle, the sentence is what the operator must read
    // first, and driverText is the part of the driver's own words expected in the detail.
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("driverText");
    QTest::newRow("disk full") << "disk full"
                               << "磁盘已满，无法写入数据库。请清理磁盘空间后再试。"
                               << "database or disk is full";
    QTest::newRow("read-only")
        << "read-only"
        << "数据库文件是只读的（或所在文件夹不允许写入），无法写入。请检查文件和共享目录的写入权限。"
        << "attempt to write a readonly database";
    QTest::newRow("locked by another PC") << "locked"
                                          << "数据库正被另一个程序或另一台电脑使用（已锁定），请稍后再试。"
                                          << "database is locked";
}

void TestDbErrorText::failuresReadInChinese()
{
    QFETCH(QString, obstacle);
    QFETCH(QString, sentence);
    QFETCH(QString, driverText);
    TestHome home;
    // Counted before the obstacle, so the check at the end does not depend on the table starting
    // empty.
    const int before = home.count("Tv_Cidlist");
    // Declared after home and so destroyed before it: the second connection lets go of the file
    // while the test's home still exists.
    Obstacle o(home, obstacle);
    try {
        // Beginning, inserting and committing share one try block, so the test holds whichever of
        // them is refused.
        Db::Transaction tx(home.db());
        Db::exec(home.db(), "insert into Tv_Cidlist(DateTime, CallerID, Contant) values(?, ?, ?)",
            { "2026-12-14 12:30:00", "13812345678", longText() });
        tx.commit();
        QFAIL("the write went through");
    } catch (const DbError &e) {
        // The message has the sentence on its first line and the driver's text on the second.
        // value(1) gives an empty string when there is no second line, so that case fails the
        // check instead of going out of range.
        const QStringList lines = e.message().split('\n');
        QCOMPARE(lines.first(), sentence);
        QVERIFY2(lines.value(1).startsWith("（详情：") && lines.value(1).contains(driverText), qPrintable(e.message()));
        QVERIFY(e.detail().contains(driverText));
    }
    // Reached only through the catch, as QFAIL returns. Reading still works under all three
    // obstacles, even while the other connection holds its write lock.
    QCOMPARE(home.count("Tv_Cidlist"), before);
}

void TestDbErrorText::orderSaveSaysWhatHappened()
{
    QFETCH(QString, obstacle);
    QFETCH(QString, sentence);
    QFETCH(QString, driverText);
    TestHome home;
    home.addProduct("宫保鸡丁", 12.5, { { "kcl", 50 } });
    Obstacle o(home, obstacle);

    DeliveryOrderInput order;
    order.name = "张三";
    order.tel = "12345678";
    // The long text goes in through the address, so that the order too needs new pages when the
    // disk is full.
    order.address = longText();
    order.shownNumber = "261214-00001";
    order.salesDate = "2026-12-14 12:30:00";
    OrderLine l;
    l.name = "宫保鸡丁";
    l.price = "12.5";
    l.quantity = "2";
    l.discount = "100";
    // The amount comes from the program's own calculation, and total and received repeat it, so
    // the figures of the order agree with each other.
    l.amount = OrderTotals::lineAmount(l.price, l.quantity, l.discount);
    order.lines = { l };
    order.total = l.amount;
    order.received = l.amount;
    // Unlike the bare write above, this save reports the failure in its Result and throws nothing
    // to the caller.
    const Result<SavedDeliveryOrder> saved = DeliveryOrderSave(home.db(), *home.clock).save(Operator::current(), order);
    QVERIFY(!saved);
    QVERIFY2(saved.error().startsWith("订单保存失败，未写入任何数据：" + sentence), qPrintable(saved.error()));
    QVERIFY2(saved.error().contains("（详情：") && saved.error().contains(driverText), qPrintable(saved.error()));
    // Neither the order nor its customer may remain: a save cut off halfway must not leave one
    // without the other.
    QCOMPARE(home.count("sales"), 0);
    QCOMPARE(home.count("company", "company_name = '张三'"), 0);
}

void TestDbErrorText::callNoteSaveSaysWhatHappened()
{
    QFETCH(QString, obstacle);
    QFETCH(QString, sentence);
    QFETCH(QString, driverText);
    TestHome home;
    const qint64 id = home.addCall(QDateTime(QDate(2026, 12, 14), QTime(9, 0)), "88886666");
    // This state lives in app(), outside the window, so it is set before the window opens: no
    // selected number, and the call added above as the current record.
    app().SelectedCallerNumber.clear();
    app().CurrentRecordId = static_cast<qint32>(id);
    auto *w = qobject_cast<frmComeing *>(WindowOpeners::open("frmComeing"));
    QVERIFY(w);
    // Put in the way only once the window is open, so that it is the save that meets it and not
    // the opening.
    Obstacle o(home, obstacle);
    w->Text1->setText(longText());
    // click() runs its handlers before it returns, so the prompt can be checked on the next line.
    w->image1->click();
    QCOMPARE(home.prompts->texts().size(), 1);
    const QString shown = home.prompts->lastText();
    QVERIFY2(shown.startsWith("来电内容没有保存：" + sentence), qPrintable(shown));
    QVERIFY2(shown.contains(driverText), qPrintable(shown));
    // The window stays open with the typed note.
    QPointer<frmComeing> alive = w;
    // Gives a close that was only posted the chance to happen. The QPointer turns null if the
    // window is deleted.
    QApplication::processEvents();
    QVERIFY(alive);
    QCOMPARE(w->Text1->text(), longText());
}

void TestDbErrorText::codesAndTextsClassified_data()
{
    using K = DbErrorText::Kind;
    // Rows with -1 carry no usable code and must be told apart by their text; rows with an empty
    // text, by their code alone.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<K>("kind");
    QTest::addColumn<QString>("sentence");
    const QString full = "磁盘已满，无法写入数据库。请清理磁盘空间后再试。";
    const QString locked = "数据库正被另一个程序或另一台电脑使用（已锁定），请稍后再试。";
    const QString damaged = "数据库文件已损坏。请退出程序，用备份恢复。";
    QTest::newRow("SQLITE_FULL") << 13 << "" << K::DiskFull << full;
    QTest::newRow("SQLITE_READONLY_DBMOVED (extended)")
        << (8 | (4 << 8)) << "" << K::ReadOnly
        << "数据库文件是只读的（或所在文件夹不允许写入），无法写入。请检查文件和共享目录的写入权限。";
    QTest::newRow("SQLITE_BUSY") << 5 << "" << K::Locked << locked;
    // An extended code keeps the primary one in its low byte: 5 | (2 << 8) is 517, and 517 & 0xff
    // is 5 again, the plain busy code.
    QTest::newRow("SQLITE_BUSY_SNAPSHOT (extended)") << (5 | (2 << 8)) << "" << K::Locked << locked;
    // Another process holds the index of the write-ahead log: a lock, not a fault.
    QTest::newRow("SQLITE_PROTOCOL") << 15 << "locking protocol" << K::Locked << locked;
    // More words follow the known phrase here, so it has to be found within the text; comparing
    // the whole text would miss it.
    QTest::newRow("no code, text of SQLITE_PROTOCOL")
        << -1 << "locking protocol Unable to fetch row" << K::Locked << locked;
    QTest::newRow("SQLITE_NOTADB") << 26 << "" << K::Damaged << damaged;
    QTest::newRow("SQLITE_CORRUPT") << 11 << "" << K::Damaged << damaged;
    QTest::newRow("SQLITE_IOERR_WRITE (extended)")
        << (10 | (3 << 8)) << "" << K::IoError << "读写数据库文件出错（磁盘或网络故障），请检查后再试。";
    QTest::newRow("no code, text of a full disk")
        << -1 << "database or disk is full Unable to fetch row" << K::DiskFull << full;
    // Neither code nor text matches a known cause, so the kind is Other with its general sentence.
    QTest::newRow("no code, commit without transaction")
        << -1 << "cannot commit - no transaction is active" << K::Other << "数据库操作失败。";
}

void TestDbErrorText::codesAndTextsClassified()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(DbErrorText::Kind, kind);
    QFETCH(QString, sentence);
    QCOMPARE(DbErrorText::classify(code, text), kind);
    // Every kind has its sentence in Chinese; the driver text comes only as detail.
    const QString described = DbErrorText::describe(kind, text);
    // Every string starts with an empty one, so rows without a driver text need the second
    // condition to pass.
    QVERIFY(!described.startsWith(text) || text.isEmpty());
    // Takes the text up to the first line break, or all of it if there is none, so it fits
    // descriptions with and without a detail.
    QCOMPARE(described.section('\n', 0, 0), sentence);
}

// Makes the application object that the frmComeing window needs before any widget can be created.
QTEST_MAIN(TestDbErrorText)
#include "tst_dberrortext.moc"
