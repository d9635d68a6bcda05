// The saves that read before they write (a duplicate check and its question, whether the
// row is still there, a name taken, the stored password, the operator at login) wait for
// another PC's or another program's lock as long as the save does, counted from the click:
// under a hold that outlasts the save each tells the lock after its 5 s and stores nothing; pressed again
// under a hold of 2 s it waits for the end of the hold and stores once. Both shapes of a
// lock, each held by a real second process: another PC's save on a shared file (a rollback
// journal), and another program holding the index of the write-ahead log.
#include "../mainwindow/MainFixture.h"
#include "OtherPcProcess.h"
#include "SaveWindows.h"

#include "core/IntegrityWatch.h"
#include "core/PasswordHash.h"
#include "ui/core/OnceAction.h"
#include "ui/login/frmLogin.h"
#include "ui/mainwindow/ClickLabel.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>

namespace
{

const QString kLocked = QStringLiteral("已锁定");

// A save as the test presses it: its window opened and filled, the control that saves.
struct WaitingSave {
    QString name;
    QString heldFile; // under the home
    std::function<SaveWindows::Count(TestHome &, std::shared_ptr<QObject> &)> prepare;
    std::function<QWidget *()> open;
    std::function<void(QWidget *)> fill;
    QString control; // clicked
    bool loggedIn = true; // an operator is logged in before the window opens
};

WaitingSave fromTable(const QString &window, const QString &button)
{
    for (const SaveWindows::SaveWindow &w : SaveWindows::all())
        if (w.name == window && w.button == button)
            return { window + QLatin1Char(' ') + button, w.writtenFile, w.prepare,
                [window] { return WindowOpeners::open(window); }, w.fill, button };
    qFatal("no save %s %s", qPrintable(window), qPrintable(button));
}

QList<WaitingSave> saves()
{
    const QString mainFile = QStringLiteral("tavio/tavio.tvd");
    QList<WaitingSave> out {
        fromTable(QStringLiteral("frmCustAdd"), QStringLiteral("command1")),
        fromTable(QStringLiteral("frmCustAdd"), QStringLiteral("command2")),
        fromTable(QStringLiteral("frmCustDetail"), QStringLiteral("command1")),
        fromTable(QStringLiteral("setclient_type"), QStringLiteral("command1")),
        fromTable(QStringLiteral("frmUserManage"), QStringLiteral("command1")),
        fromTable(QStringLiteral("frmUserManage"), QStringLiteral("command3")),
        fromTable(QStringLiteral("frmUserManage"), QStringLiteral("command4")),
        fromTable(QStringLiteral("changePwd"), QStringLiteral("command2")),
        fromTable(QStringLiteral("SMSeditpas"), QStringLiteral("command1")),
    };
    // The main window's delete: the record is read again before its cascade.
    out.append({ QStringLiteral("frmMain Label9"), mainFile,
        [](TestHome &home, std::shared_ptr<QObject> &) -> SaveWindows::Count {
            home.addCustomer(QStringLiteral("张三"), { { "company_key", "K1" } });
            return [&home] { return 1 - home.count(QStringLiteral("company"), QStringLiteral("company_key = 'K1'")); };
        },
        [] { return static_cast<QWidget *>(MainFixture::openMain()); },
        [](QWidget *w) {
            auto *main = qobject_cast<frmMain *>(w);
            main->DataGrid1->setCurrentIndex(main->DataGrid1->model()->index(0, 1));
        },
        QStringLiteral("Label9") });
    // The login: the operator read, then a password kept in the clear replaced by its hash.
    out.append({ QStringLiteral("frmLogin command1"), mainFile,
        [](TestHome &home, std::shared_ptr<QObject> &) -> SaveWindows::Count {
            home.addUser(QStringLiteral("bob"), QStringLiteral("1"));
            // The login keeps the journal of the PC's work mode: a server's shared file keeps
            // its rollback journal.
            if (Db::journal() == Db::Journal::Rollback)
                home.exec(QStringLiteral("update DriveInfo set Workmodel = '2'"));
            MainFixture::standIn(QStringLiteral("frmMain"));
            return [&home] {
                return PasswordHash::isHash(
                    home.value(QStringLiteral("select user_pwd from sys_user where user_name = 'bob'")).toString());
            };
        },
        [] { return static_cast<QWidget *>(WindowRegistry::instance().open<frmLogin>()); },
        [](QWidget *w) {
            auto *login = qobject_cast<frmLogin *>(w);
            login->text1->setCurrentIndex(login->text1->findText(QStringLiteral("bob")));
            login->Text2->setText(QStringLiteral("1"));
            // The login starts the full check of the files beside the program, at the lowest
            // priority: it is not the save's, and on a busy machine a piece of it may keep
            // its shared lock long enough to keep the other PC out.
            IntegrityWatch::instance().stop();
        },
        QStringLiteral("command1"), false });
    return out;
}

void press(QWidget *w, const QString &control)
{
    if (auto *button = w->findChild<QAbstractButton *>(control)) {
        button->click();
        return;
    }
    auto *label = w->findChild<ClickLabel *>(control);
    QVERIFY2(label, qPrintable(control));
    QTest::mouseClick(label, Qt::LeftButton);
}

}

class TestSaveWaits : public QObject
{
    Q_OBJECT
private slots:
    void readsBeforeTheTransactionWaitAsTheSave_data();
    void readsBeforeTheTransactionWaitAsTheSave();
};

void TestSaveWaits::readsBeforeTheTransactionWaitAsTheSave_data()
{
    QTest::addColumn<int>("save");
    QTest::addColumn<bool>("logIndex");
    const QList<WaitingSave> all = saves();
    for (int i = 0; i < all.size(); ++i) {
        QTest::addRow("%s: another PC's save", qPrintable(all[i].name)) << i << false;
        QTest::addRow("%s: the log's index held", qPrintable(all[i].name)) << i << true;
    }
}

void TestSaveWaits::readsBeforeTheTransactionWaitAsTheSave()
{
    QFETCH(int, save);
    QFETCH(bool, logIndex);
    const WaitingSave s = saves().at(save);
    // A shared file keeps a rollback journal, which another PC's save locks; a PC alone
    // writes ahead, and another program may hold the log's index.
    Db::setJournal(logIndex ? Db::Journal::Wal : Db::Journal::Rollback);
    const auto journal = qScopeGuard([] { Db::setJournal(Db::Journal::Wal); });
    const OtherPcProcess::Hold shape = logIndex ? OtherPcProcess::Hold::LogIndex : OtherPcProcess::Hold::Exclusive;
    TestHome home({ .login = s.loggedIn });
    for (qint64 r = 11111; r < 11200; ++r)
        home.random->values.enqueue(r);
    app().PhoneID = QStringLiteral("02088886666");
    std::shared_ptr<QObject> keep;
    const SaveWindows::Count stored = s.prepare(home, keep);
    const int before = stored();
    QPointer<QWidget> w = s.open();
    QVERIFY(w && QTest::qWaitForWindowExposed(w));
    if (s.fill)
        s.fill(w);
    home.prompts->clear();

    QElapsedTimer clock;
    qint64 toldAt = -1;
    home.prompts->onAsk = [&](const PromptRequest &r) {
        if (r.text.contains(kLocked) && toldAt < 0)
            toldAt = clock.elapsed();
    };

    {
        // Longer than a save waits: let go only once the save has ended, however slow the
        // machine. Told once its 5 s are spent, nothing stored.
        OtherPcProcess other(home.file(s.heldFile), shape);
        QVERIFY2(other.held(), qPrintable(other.failure()));
        clock.start();
        press(w, s.control);
        other.release();
        QVERIFY2(toldAt >= 0, qPrintable(home.prompts->texts().join(QStringLiteral(" | "))));
        QVERIFY2(toldAt >= 4500 && toldAt < 6000, qPrintable(QString::number(toldAt)));
    }
    QCOMPARE(stored() - before, 0);
    QVERIFY(w);
    QTest::qWait(2 * OnceAction::kSettleMs);
    home.prompts->clear();
    toldAt = -1;
    {
        // Within a save's wait: it waits for the other's end and stores once.
        OtherPcProcess other(home.file(s.heldFile), shape, 2000);
        QVERIFY2(other.held(), qPrintable(other.failure()));
        clock.start();
        press(w, s.control);
        const qint64 took = clock.elapsed();
        QVERIFY2(toldAt < 0, qPrintable(home.prompts->texts().join(QStringLiteral(" | "))));
        QVERIFY2(took >= 1500, qPrintable(QString::number(took)));
        QVERIFY(other.waitReleased(10000));
    }
    QCOMPARE(stored() - before, 1);
    if (w)
        w->close();
}

QTEST_MAIN(TestSaveWaits)
#include "tst_savewaits.moc"
