// The call-content window: the exact call, its note, playback, the delete of the call
// with its recording, and "→" to the caller's customer.
#include "NoticeLog.h"
#include "OtherPcLock.h"
#include "Shots.h"
#include "TestHome.h"

#include "core/AppState.h"
#include "ui/callerid/CallerIdButton.h"
#include "ui/callerid/QmMain.h"
#include "ui/callerid/RecordingPlayerPanel.h"
#include "ui/callerid/frmComeing.h"
#include "ui/core/FormSkin.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

// Drives the call-content window the way the program does: each test builds its own TestHome, adds
// rows to Tv_Cidlist, names the call in the globals of app(), opens the window through
// WindowOpeners and presses its buttons. Results are read back from the database, the recorded
// prompts, the player double and, in some tests, an open QmMain. The window picks its call while
// it opens, so the rows and globals must be ready before that. An open window keeps its call, so a
// test that needs another one closes the first and lets its deletion run.
class TestFrmComeing : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test function and each data row. One test object serves them all, so
    // openings counted in one row would otherwise still be in the list when the next row compares
    // it.
    void cleanup() { m_customerOpens.clear(); }
    void opensTheExactCall();
    void opensTheNewestCallOfANumber();
    void callGoneAtLoad();
    void callUnreadableAtLoad();
    void recordingPlayedOnlyWithTheRight();
    void recordingWithUnsafeNameIsNotPlayed();
    void recordingNameShowsWhole_data();
    void recordingNameShowsWhole();
    void noteSavedAsTypedIntoItsOwnCall();
    void noteOfACallDeletedMeanwhile();
    void deleteRemovesRecordingAndRow();
    void deleteWithRecordingAlreadyGone();
    void deleteOfACallDeletedMeanwhile();
    void deleteWithoutRightIsHiddenAndRefused();
    void arrowOpensTheFirstMatchingCustomer_data();
    void arrowOpensTheFirstMatchingCustomer();
    void arrowWithEmptyNumberOpensNothing();
    void closeStopsPlayback();

private:
    void countCustomerOpens();
    QList<qint32> m_customerOpens; // CurrentRecordId at each opening of the customer window
};

// Puts a stub recording on disk. Four bytes are enough, as the tests look only at whether the file
// exists. A QVERIFY that fails here leaves just this helper: the test is marked failed but its
// caller runs on.
static void writeFile(const QString &path)
{
    // QFile::open creates no folders, so the path has to exist first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("RIFF");
}

// Opens the window on one call by its id. A number left in SelectedCallerNumber would win over
// CurrentRecordId, so it is emptied first. If a call window is still open, that one comes back
// with its old call instead.
static frmComeing *openById(qint64 id)
{
    app().SelectedCallerNumber.clear();
    app().CurrentRecordId = static_cast<qint32>(id);
    return qobject_cast<frmComeing *>(WindowOpeners::open("frmComeing"));
}

// The cast is unchecked: it holds only while TestHome's player is a RecordingPlayerDouble, and the
// reference must not be used after home is gone.
static RecordingPlayerDouble &playerOf(TestHome &home)
{
    return static_cast<RecordingPlayerDouble &>(*home.player);
}

// Replaces the opener of the customer window with one that notes CurrentRecordId at that moment
// and returns no window. Call it before "→" is clicked; cleanup() empties the list afterwards.
void TestFrmComeing::countCustomerOpens()
{
    // The customer window belongs to another part of the program; here it is only counted.
    WindowOpeners::set("frmCustDetail", [this]() -> QWidget * {
        m_customerOpens.append(app().CurrentRecordId);
        return nullptr;
    });
}

void TestFrmComeing::opensTheExactCall()
{
    TestHome home;
    // A time with single-digit minutes and seconds: finding 09:05:07 in the label shows that the
    // seconds are there and that the zeros are kept.
    const QDateTime t(QDate(2026, 12, 14), QTime(9, 5, 7));
    const qint64 first = home.addCall(t, "88886666", { { "Contant", "第一通" } });
    // The same number a minute later, so a window that looked its call up by number could show
    // this one. The id, time and note checked below belong to the first.
    home.addCall(t.addSecs(60), "88886666", { { "Contant", "第二通" } });
    frmComeing *w = openById(first);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QString("来电内容"));
    QCOMPARE(w->size(), QSize(FormSkin::px(4605), FormSkin::px(4695)));
    QCOMPARE(w->callId(), first);
    QCOMPARE(w->Text2->text(), QString("88886666"));
    QVERIFY(w->Label4->text().contains("09:05:07"));
    QCOMPARE(w->Text1->text(), QString("第一通"));
    QCOMPARE(w->findChild<QLabel *>("Label1")->text(), QString("来电号码："));
    QCOMPARE(w->findChild<QLabel *>("Label2")->text(), QString("来电时间："));
    QCOMPARE(w->findChild<QLabel *>("Label52")->text(), QString("来电内容："));
    QCOMPARE(w->findChild<QPushButton *>("Command1")->text(), QString("→"));
    QVERIFY(home.prompts->asked.isEmpty());
    saveShot(w, "frmComeing");
}

void TestFrmComeing::opensTheNewestCallOfANumber()
{
    TestHome home;
    const QDateTime t(QDate(2026, 12, 14), QTime(9, 0));
    home.addCall(t, "88886666", { { "Contant", "第一通" } });
    const qint64 newest = home.addCall(t.addSecs(60), "88886666", { { "Contant", "第二通" } });
    // The latest call of all, under a number that differs in its last digit. Taking simply the
    // last row of the table would pick this one and fail.
    home.addCall(t.addSecs(120), "88886667");
    // An id that no call here has: the window can find its call only through the number, which
    // shows that the number goes before the id.
    app().CurrentRecordId = 9999;
    app().SelectedCallerNumber = "88886666";
    auto *w = qobject_cast<frmComeing *>(WindowOpeners::open("frmComeing"));
    QCOMPARE(w->callId(), newest);
    QCOMPARE(w->Text1->text(), QString("第二通"));
    QCOMPARE(app().SelectedCallerNumber, QString()); // taken

    // Opening again only brings it to the front: it keeps its call.
    app().SelectedCallerNumber = "88886667";
    QCOMPARE(WindowOpeners::open("frmComeing"), w);
    QCOMPARE(w->callId(), newest);
    // The number is taken only when a window loads and finds its call. Bringing an open window to
    // the front loads nothing, so the number stays.
    QCOMPARE(app().SelectedCallerNumber, QString("88886667"));
}

void TestFrmComeing::callGoneAtLoad()
{
    TestHome home;
    const qint64 id = home.addCall(QDateTime(QDate(2026, 12, 14), QTime(9, 0)), "88886666");
    // Adding the call and then deleting its row gives an id that was once real, as when a call is
    // removed between the click in a list and the opening.
    home.exec("delete from Tv_Cidlist where id=?", { id });
    frmComeing *w = openById(id);
    QCOMPARE(home.prompts->texts(), QStringList { "找不到记录，可能已经被删除" });
    QCOMPARE(home.prompts->asked.first().title, QString());
    QCOMPARE(home.prompts->asked.first().icon, PromptIcon::None);
    // 0 stands for a window that holds no call.
    QCOMPARE(w->callId(), 0);
    QCOMPARE(w->Text2->text(), QString());
    // Without the close and the run of pending events the next opening would only bring this
    // window to the front, and the search by number would not be tried.
    w->close();
    QApplication::processEvents();

    home.prompts->clear();
    app().SelectedCallerNumber = "77777777";
    w = qobject_cast<frmComeing *>(WindowOpeners::open("frmComeing"));
    QCOMPARE(home.prompts->texts(), QStringList { "找不到记录，可能已经被删除" });
    QCOMPARE(app().SelectedCallerNumber, QString("77777777")); // kept when nothing was found
}

void TestFrmComeing::callUnreadableAtLoad()
{
    // With SQLite's write-ahead log readers go on while another connection writes, so the lock
    // below would not stop the load. With a rollback journal it can. The mode is set before
    // TestHome is made.
    Db::setJournal(Db::Journal::Rollback);
    // Restores the mode on every way out, a failed check included, so later tests run with the
    // write-ahead log again. Being declared before home, it runs after home is destroyed.
    const auto journal = qScopeGuard([] { Db::setJournal(Db::Journal::Wal); });
    TestHome home;
    const qint64 id
        = home.addCall(QDateTime(QDate(2026, 12, 14), QTime(9, 0)), "88886666", { { "Contant", "原备注" } });
    // Taken only after the call is written, since the lock would also stand in the way of addCall.
    OtherPcLock otherPc(home);
    QPointer<frmComeing> w = openById(id);
    QVERIFY(w);
    QCOMPARE(home.prompts->asked.size(), 1);
    QCOMPARE(home.prompts->asked.first().icon, PromptIcon::Critical);
    QVERIFY2(home.prompts->asked.first().text.contains("另一台电脑使用（已锁定）"),
        qPrintable(home.prompts->asked.first().text));
    // Saving and deleting are both switched off, as the window does not know what the call's row
    // holds.
    QVERIFY(!w->image1->isEnabled());
    QVERIFY(!w->image2->isEnabled());

    // Once the file is free a note typed into the empty window is still not saved over the call's.
    otherPc.release();
    w->Text1->setText("新备注");
    // The button is still disabled although the file is free again, so the click does nothing and
    // the count of prompts stays at 1.
    QTest::mouseClick(w->image1, Qt::LeftButton);
    QCOMPARE(home.prompts->asked.size(), 1);
    // Called directly, past the disabled button: saveNote() has its own check, which refuses with
    // a second prompt and leaves the old note in the row.
    w->saveNote();
    QCOMPARE(home.prompts->asked.size(), 2);
    QVERIFY(home.prompts->asked.last().text.startsWith("这条记录没有读出，不能保存。"));
    QVERIFY(w->isVisible());
    QCOMPARE(home.value("select Contant from Tv_Cidlist where id=?", { id }).toString(), QString("原备注"));

    // Opened again, the call is read and its note saved.
    w->close();
    // A closed window is deleted by a posted event. It is delivered here by hand, so that the next
    // opening builds a new window and reads the call afresh.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!w);
    frmComeing *again = openById(id);
    QCOMPARE(again->Text1->text(), QString("原备注"));
    QVERIFY(again->image1->isEnabled());
    again->Text1->setText("新备注");
    again->image1->click();
    QCOMPARE(home.prompts->lastText(), QString("来电内容已加入"));
    QCOMPARE(home.value("select Contant from Tv_Cidlist where id=?", { id }).toString(), QString("新备注"));
}

void TestFrmComeing::recordingPlayedOnlyWithTheRight()
{
    TestHome home;
    const QDateTime t(QDate(2026, 12, 14), QTime(9, 0));
    const QString wav = "261214090000-88886666-0.wav";
    const qint64 recorded = home.addCall(t, "88886666", { { "WavFile", wav } });
    const qint64 never = home.addCall(t, "88886667");
    const qint64 purged = home.addCall(t, "88886668", { { "WavFile", "" } });

    frmComeing *w = openById(recorded);
    QCOMPARE(playerOf(home).played, QStringList { QDir(app().RecordingFolder).filePath(wav) });
    // The label carries zero-width spaces (U+200B) as places to break the line; they are taken out
    // before the name is compared.
    QCOMPARE(w->Label5->text().remove(QChar(0x200B)), QString("录音文件:") + wav);
    QVERIFY(w->WindowsMediaPlayer1->isEnabled());
    // isHidden() tells whether the button itself was hidden, whatever the state of the window
    // around it.
    QVERIFY(!w->image2->isHidden());
    w->close();
    QApplication::processEvents();

    for (qint64 id : { never, purged }) {
        w = openById(id);
        QVERIFY(!w->WindowsMediaPlayer1->isEnabled());
        QCOMPARE(w->Label5->text(), QString());
        QVERIFY(!w->image2->isHidden());
        w->close();
        QApplication::processEvents();
    }
    // Still the one playback of the first opening: neither of the two calls in the loop added to
    // it.
    QCOMPARE(playerOf(home).played.size(), 1);

    // The same recorded call under another login: the number is still shown, but the recording is
    // neither named nor played and the delete button is hidden. The count of 1 is again from the
    // first opening.
    home.loginAs("clerk", "per=0;Uright=1;e_cust=1;b_work=0;");
    w = openById(recorded);
    QVERIFY(w->image2->isHidden());
    QCOMPARE(w->Label5->text(), QString());
    QCOMPARE(playerOf(home).played.size(), 1);
    QCOMPARE(w->Text2->text(), QString("88886666"));
}

void TestFrmComeing::recordingWithUnsafeNameIsNotPlayed()
{
    TestHome home;
    writeFile(home.file("tavio/other.wav"));
    // Joined to the recording folder, this name would climb out of it through "..". Such a name
    // must not reach the player, neither at load nor by the play button.
    const qint64 id = home.addCall(
        QDateTime(QDate(2026, 12, 14), QTime(9, 0)), "88886666", { { "WavFile", "../tavio/other.wav" } });
    frmComeing *w = openById(id);
    QVERIFY(playerOf(home).played.isEmpty());
    QVERIFY(!w->WindowsMediaPlayer1->isEnabled());
    // The button sits in the disabled panel and is therefore disabled with it, so the click has no
    // effect.
    w->WindowsMediaPlayer1->playButton->click();
    QVERIFY(playerOf(home).played.isEmpty());
}

void TestFrmComeing::recordingNameShowsWhole_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("line");
    QTest::newRow("local number") << "88886666" << 0;
    QTest::newRow("mobile") << "13812345678" << 0;
    QTest::newRow("landline with its area code, line 12") << "051885551234" << 12;
    QTest::newRow("short number") << "1234X" << 3;
}

// The label of the recording's name shows it whole, within the label, in as many lines as
// it needs: a name of digits and hyphens has no place to break a line by itself, and the
// design's label cut it at its edge ("…-0.wa").
void TestFrmComeing::recordingNameShowsWhole()
{
    QFETCH(QString, number);
    QFETCH(int, line);
    TestHome home;
    const QString wav = QString("261214090000-%1-%2.wav").arg(number).arg(line);
    const qint64 id = home.addCall(QDateTime(QDate(2026, 12, 14), QTime(9, 0)), number, { { "WavFile", wav } });
    frmComeing *w = openById(id);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(w->Label5->text().remove(QChar(0x200B)), QString("录音文件:") + wav);
    const QRect room = w->Label5->contentsRect();
    // Measures the text at the label's own width but with 10000 pixels of height, so the height is
    // what the wrapped text needs, not what it is given. A stretch without a break would come out
    // wider than the room and fail the width check.
    const QRect needs = w->Label5->fontMetrics().boundingRect(
        QRect(0, 0, room.width(), 10000), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, w->Label5->text());
    QVERIFY2(needs.width() <= room.width() && needs.height() <= room.height(),
        qPrintable(QString("needs %1x%2 in %3x%4")
                       .arg(needs.width())
                       .arg(needs.height())
                       .arg(room.width())
                       .arg(room.height())));
    // Inside the window.
    QVERIFY(w->rect().contains(w->Label5->geometry()));
    saveShot(w, "frmComeing-recording-" + QString::number(line));
}

void TestFrmComeing::noteSavedAsTypedIntoItsOwnCall()
{
    TestHome home;
    home.addCustomer("张三", { { "company_tel", "88886666" } });
    // Today by the test's clock, because QmMain lists today's calls and its row is checked at the
    // end.
    const QDateTime t(home.clock->today(), QTime(9, 0));
    const qint64 first = home.addCall(t, "88886666");
    const qint64 second = home.addCall(t.addSecs(60), "88886666");
    countCustomerOpens();
    // Opened before the note is saved, so the note can reach its list only by an update.
    QmMain *calls = qobject_cast<QmMain *>(WindowOpeners::open("QmMain"));
    NoticeLog notices;

    frmComeing *w = openById(first);
    QPointer<frmComeing> alive = w;
    w->Command1->click(); // "→" moves CurrentRecordId to the customer
    QCOMPARE(app().CurrentRecordId, qint32(home.value("select id from company where company_name='张三'").toInt()));
    home.prompts->clear();
    w->Text1->clear();
    // keyClicks can send only plain Latin characters, so the Chinese part is inserted on the next
    // line. The blanks at both ends are there to show that the note is not trimmed.
    QTest::keyClicks(w->Text1, "  2x ");
    w->Text1->insert(QStringLiteral("不要辣，多放葱  "));
    w->image1->click();
    QCOMPARE(home.prompts->texts(), QStringList { "来电内容已加入" });
    QCOMPARE(home.value("select Contant from Tv_Cidlist where id=?", { first }).toString(),
        QString("  2x 不要辣，多放葱  "));
    // The other call has the same number, and its note is still NULL: the save went by id.
    QVERIFY(home.value("select Contant from Tv_Cidlist where id=?", { second }).isNull());
    QApplication::processEvents();
    QVERIFY(!alive);
    // The lists show the note at once.
    QCOMPARE(calls->ListView3->topLevelItem(1)->text(5), QString("  2x 不要辣，多放葱  "));
    QCOMPARE(notices.seen, QStringList { QStringLiteral("callChanged:%1").arg(first) });
}

void TestFrmComeing::noteOfACallDeletedMeanwhile()
{
    TestHome home;
    const qint64 id = home.addCall(QDateTime(QDate(2026, 12, 14), QTime(9, 0)), "88886666");
    frmComeing *w = openById(id);
    QPointer<frmComeing> alive = w;
    home.exec("delete from Tv_Cidlist where id=?", { id });
    w->Text1->setText("迟到的备注");
    w->image1->click();
    QCOMPARE(home.prompts->texts(), QStringList { "找不到记录，可能已经被删除" });
    // The late save finds no row to change and must not bring the deleted call back as a new one.
    QCOMPARE(home.count("Tv_Cidlist"), 0);
    QApplication::processEvents();
    QVERIFY(!alive);
}

void TestFrmComeing::deleteRemovesRecordingAndRow()
{
    TestHome home;
    const QDateTime t(home.clock->today(), QTime(9, 0));
    const QString wav = "261214090000-88886666-0.wav";
    const QString path = QDir(app().RecordingFolder).filePath(wav);
    writeFile(path);
    const qint64 id = home.addCall(t, "88886666", { { "WavFile", wav } });
    const qint64 other = home.addCall(t.addSecs(60), "88886666");
    // The list is open before the delete, so its count going from 2 to 1 shows that it was updated
    // while open.
    QmMain *calls = qobject_cast<QmMain *>(WindowOpeners::open("QmMain"));
    QCOMPARE(calls->ldian->text(), QString("2"));

    frmComeing *w = openById(id);
    QPointer<frmComeing> alive = w;
    // Read after the opening, so that only stops caused by the delete are counted.
    const int stopsBefore = playerOf(home).stops;
    w->image2->click();
    QVERIFY(playerOf(home).stops > stopsBefore); // the player let the file go first
    QCOMPARE(home.prompts->texts(), QStringList { "记录已成功删除" });
    QVERIFY(!QFile::exists(path));
    QCOMPARE(home.count("Tv_Cidlist", "id=?", { id }), 0);
    QCOMPARE(home.count("Tv_Cidlist", "id=?", { other }), 1);
    QApplication::processEvents();
    QVERIFY(!alive);
    QCOMPARE(calls->ldian->text(), QString("1"));
}

void TestFrmComeing::deleteWithRecordingAlreadyGone()
{
    TestHome home;
    // The row names a recording that was never written to disk. The missing file must not hold up
    // the delete: the row goes and the prompt is the usual one.
    const qint64 id = home.addCall(
        QDateTime(QDate(2026, 12, 14), QTime(9, 0)), "88886666", { { "WavFile", "261214090000-88886666-0.wav" } });
    frmComeing *w = openById(id);
    w->image2->click();
    QCOMPARE(home.prompts->texts(), QStringList { "记录已成功删除" });
    QCOMPARE(home.count("Tv_Cidlist"), 0);
}

void TestFrmComeing::deleteOfACallDeletedMeanwhile()
{
    TestHome home;
    const qint64 id = home.addCall(QDateTime(QDate(2026, 12, 14), QTime(9, 0)), "88886666");
    // Same number, different id: a delete that fell back on the number would take this call as
    // well.
    const qint64 other = home.addCall(QDateTime(QDate(2026, 12, 14), QTime(9, 1)), "88886666");
    frmComeing *w = openById(id);
    QPointer<frmComeing> alive = w;
    home.exec("delete from Tv_Cidlist where id=?", { id });
    w->image2->click();
    QCOMPARE(home.prompts->texts(), QStringList { "记录不存在，可能已被删除" });
    QCOMPARE(home.count("Tv_Cidlist", "id=?", { other }), 1);
    QApplication::processEvents();
    // The window closes although it deleted nothing, since its call no longer exists.
    QVERIFY(!alive);
}

void TestFrmComeing::deleteWithoutRightIsHiddenAndRefused()
{
    TestHome home;
    const QString wav = "261214090000-88886666-0.wav";
    writeFile(QDir(app().RecordingFolder).filePath(wav));
    const qint64 id = home.addCall(QDateTime(QDate(2026, 12, 14), QTime(9, 0)), "88886666", { { "WavFile", wav } });
    home.loginAs("clerk", "per=0;Uright=1;e_cust=1;b_work=0;");
    frmComeing *w = openById(id);
    QVERIFY(w->image2->isHidden());
    // The button is hidden, so the method is called directly to show that the right is checked
    // there too. Row, recording and window are all left as they were.
    w->deleteCall(); // reached some other way: refused silently, the window stays
    QVERIFY(!w->image2->isEnabled());
    QVERIFY(home.prompts->asked.isEmpty());
    QCOMPARE(home.count("Tv_Cidlist"), 1);
    QVERIFY(QFile::exists(QDir(app().RecordingFolder).filePath(wav)));
    QVERIFY(w->isVisible());
    // The note can still be saved.
    w->Text1->setText("回电");
    w->image1->click();
    QCOMPARE(home.prompts->texts(), QStringList { "来电内容已加入" });
}

void TestFrmComeing::arrowOpensTheFirstMatchingCustomer_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("customer"); // "" for none
    QTest::newRow("telephone") << "88886666"
                               << "甲";
    // Found in the middle of a longer text, and in company_fax: the search is not limited to the
    // telephone and mobile columns.
    QTest::newRow("second address") << "77775555"
                                    << "乙";
    // 丙 holds it as a mobile and 丁 as a telephone. 丙 was added first, so the lower id decides and
    // not the column.
    QTest::newRow("mobile, lowest id of two") << "13812345678"
                                              << "丙";
    QTest::newRow("padded") << "  13812345678 "
                            << "丙";
    QTest::newRow("unknown") << "99990000"
                             << "";
}

void TestFrmComeing::arrowOpensTheFirstMatchingCustomer()
{
    QFETCH(QString, number);
    QFETCH(QString, customer);
    TestHome home;
    home.addCustomer("甲", { { "company_tel", "020-88886666" } });
    home.addCustomer("乙", { { "company_fax", "东路5号(77775555)" } });
    home.addCustomer("丙", { { "company_mobil", "13812345678" } });
    home.addCustomer("丁", { { "company_tel", "13812345678" } });
    countCustomerOpens();
    // The call's own number belongs to no customer, so a customer can be found only through the
    // text put in the box.
    const qint64 id = home.addCall(QDateTime(QDate(2026, 12, 14), QTime(9, 0)), "55554444");
    frmComeing *w = openById(id);
    w->Text2->setText(number); // the box can be edited; "→" looks up what it holds
    w->Command1->click();
    if (customer.isEmpty()) {
        QCOMPARE(home.prompts->texts(), QStringList { "找不到客户，电话还没加入" });
        QVERIFY(m_customerOpens.isEmpty());
    } else {
        QVERIFY(home.prompts->asked.isEmpty());
        // Comparing the whole list checks two things: the customer window was opened exactly once,
        // and CurrentRecordId already held the customer's id by then.
        QCOMPARE(m_customerOpens,
            QList<qint32> { home.value("select id from company where company_name=?", { customer }).toInt() });
    }
    QCOMPARE(w->callId(), id); // its own call is unchanged
    QVERIFY(w->isVisible());
}

void TestFrmComeing::arrowWithEmptyNumberOpensNothing()
{
    TestHome home;
    // An empty text is contained in every telephone, so a plain search for it would open this
    // customer. Blanks alone come to the same once trimmed.
    home.addCustomer("甲", { { "company_tel", "020-88886666" } });
    countCustomerOpens();
    const qint64 id = home.addCall(QDateTime(QDate(2026, 12, 14), QTime(9, 0)), "88886666");
    frmComeing *w = openById(id);
    for (const QString &text : { QString(), QStringLiteral("   ") }) {
        // Each round then compares only its own prompt.
        home.prompts->clear();
        w->Text2->setText(text);
        w->Command1->click();
        QCOMPARE(home.prompts->texts(), QStringList { "找不到客户，电话还没加入" });
    }
    QVERIFY(m_customerOpens.isEmpty());
}

void TestFrmComeing::closeStopsPlayback()
{
    TestHome home;
    const qint64 id = home.addCall(
        QDateTime(QDate(2026, 12, 14), QTime(9, 0)), "88886666", { { "WavFile", "261214090000-88886666-0.wav" } });
    frmComeing *w = openById(id);
    QCOMPARE(playerOf(home).played.size(), 1);
    // Opening and starting to play stops nothing, so the single stop after the click comes from
    // closing.
    QCOMPARE(playerOf(home).stops, 0);
    w->image3->click();
    QCOMPARE(playerOf(home).stops, 1);
    QVERIFY(home.prompts->asked.isEmpty());
}

QTEST_MAIN(TestFrmComeing)
#include "tst_frmcomeing.moc"
