#include "frmLogin.h"

#include "callerid/RecordingPurge.h"
#include "core/AppPaths.h"
#include "core/AppState.h"
#include "core/Database.h"
#include "core/ImportRuns.h"
#include "core/IntegrityWatch.h"
#include "core/ProgramExit.h"
#include "core/SchemaFillRun.h"
#include "core/SchemaUpgrade.h"
#include "core/Seams.h"
#include "core/SharedHelpers.h"
#include "login/OperatorLogin.h"
#include "ui/core/ListHelpers.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <utility>

frmLogin::frmLogin(QWidget *parent)
    : SkinnedWindow(parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedDialog(5745, 3060);

    const QString boxStyle = QStringLiteral("background-color: #EFF7FF;");

    Image3 = new QLabel(this);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setPixmap(FormSkin::picture(QStringLiteral("login.bmp")));
    Image3->setScaledContents(true);
    Image3->setGeometry(FormSkin::px(240), FormSkin::px(840), FormSkin::px(1200), FormSkin::px(1680));

    Label1 = new QLabel(QStringLiteral("用户名："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(FormSkin::songTi(10.5));
    Label1->setGeometry(FormSkin::px(1680), FormSkin::px(1020), FormSkin::px(1000), FormSkin::px(330));

    text1 = new QComboBox(this);
    text1->setObjectName(QStringLiteral("text1"));
    text1->setEditable(false);
    text1->setFont(FormSkin::songTi(12));
    // A box's colour of its own would also be its opened list's highlight, under white
    // text: the entry under the pointer keeps the program's highlight.
    text1->setStyleSheet(QStringLiteral(
        "QComboBox { background-color: #EFF7FF; selection-background-color: %1; selection-color: #FFFFFF; }")
                             .arg(FormSkin::highlightColour().name()));
    text1->setGeometry(FormSkin::px(2640), FormSkin::px(960), FormSkin::px(2640), FormSkin::px(390));

    Label2 = new QLabel(QStringLiteral("密  码："), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(FormSkin::songTi(10.5));
    Label2->setGeometry(FormSkin::px(1680), FormSkin::px(1560), FormSkin::px(1000), FormSkin::px(330));

    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setEchoMode(QLineEdit::Password);
    // "#" stands for each typed character, as the shop's operators know it.
    Text2->setStyleSheet(QStringLiteral("QLineEdit { %1 lineedit-password-character: 35; }").arg(boxStyle));
    Text2->setGeometry(FormSkin::px(2640), FormSkin::px(1530), FormSkin::px(2640), FormSkin::px(360));

    command1 = new QPushButton(QStringLiteral("登录"), this);
    command1->setObjectName(QStringLiteral("command1"));
    command1->setGeometry(FormSkin::px(2640), FormSkin::px(2100), FormSkin::px(1200), FormSkin::px(400));

    Command3 = new QPushButton(QStringLiteral("关闭"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setGeometry(FormSkin::px(4080), FormSkin::px(2100), FormSkin::px(1200), FormSkin::px(400));

    connect(command1, &QPushButton::clicked, this, [this] { logIn(); });
    connect(Text2, &QLineEdit::returnPressed, this, [this] { logIn(); });
    connect(Command3, &QPushButton::clicked, this, &QWidget::close);

    setTabOrder(text1, Text2);
    setTabOrder(Text2, command1);
    setTabOrder(command1, Command3);

    load();
}

namespace
{
// The check reads beside the program long after the login at a large shop: what it finds
// is told whichever window is up then, also once this one is gone.
void tellDamageWhenFound()
{
    static QMetaObject::Connection told;
    if (told)
        return;
    told = QObject::connect(&IntegrityWatch::instance(), &IntegrityWatch::damageFound, qApp,
        [](const QString &, const QString &message) { prompts().critical(message); });
}
}

void frmLogin::load()
{
    // Nothing is written to a file before it has passed its check.
    const QString localFile = AppPaths::localMainDatabase();
    // A file that another program holds locked is not damaged: it is checked again when
    // the operator asks, or the program ends.
    bool locked = false;
    Status checked = OperatorLogin::checkDatabase(localFile, &locked);
    while (!checked && locked) {
        if (!prompts().confirm(checked.error(), OperatorLogin::title(), PromptIcon::Warning)) {
            endUnstarted();
            return;
        }
        checked = OperatorLogin::checkDatabase(localFile, &locked);
    }
    if (!checked) {
        refuseStart(checked.error());
        return;
    }
    // The connection of the run: this PC's own file says which database it uses. The
    // work mode is not known while it is read, so the file keeps its journal meanwhile.
    Db::setJournal(Db::Journal::Unchanged);
    QSqlDatabase localDb = Db::connection(localFile);
    Result<OperatorLogin::LocalSettings> readLocal = OperatorLogin::readLocal(localDb);
    // Unread, the work mode is not known: no file and no journal is chosen on a guess (a
    // server's file in WAL mode would lock its workstations out). Read again, or end.
    while (!readLocal) {
        if (!prompts().confirm(OperatorLogin::localSettingsUnreadQuestion(readLocal.error()), OperatorLogin::title(),
                PromptIcon::Warning)) {
            localDb = QSqlDatabase();
            Db::closeAll();
            endUnstarted();
            return;
        }
        // A connection whose open failed opens again at the next call.
        localDb = QSqlDatabase();
        Db::closeAll();
        localDb = Db::connection(localFile);
        readLocal = OperatorLogin::readLocal(localDb);
    }
    OperatorLogin::LocalSettings local = *readLocal;
    // A workstation whose share is gone must not lock the shop out.
    const QString gone = OperatorLogin::unreachableShare(local);
    if (!gone.isEmpty()
        && prompts().confirm(OperatorLogin::shareGoneQuestion(gone), OperatorLogin::title(), PromptIcon::Warning))
        local.workModel = QStringLiteral("3");
    // Nor one whose shared file is there but cannot be used; that file is left untouched.
    // One that another PC holds locked is checked again when the operator asks.
    bool shareLocked = false;
    QString shareQuestion = OperatorLogin::unusableShareQuestion(local, &shareLocked);
    while (shareLocked) {
        if (!prompts().confirm(shareQuestion, OperatorLogin::title(), PromptIcon::Warning)) {
            localDb = QSqlDatabase();
            Db::closeAll();
            endUnstarted();
            return;
        }
        shareQuestion = OperatorLogin::unusableShareQuestion(local, &shareLocked);
    }
    if (const QString question = shareQuestion; !question.isEmpty()) {
        if (!prompts().confirm(question, OperatorLogin::title(), PromptIcon::Warning)) {
            localDb = QSqlDatabase();
            Db::closeAll();
            disableLogin();
            // The work-mode window follows once this window is on the screen (showEvent).
            m_workModePending = true;
            return;
        }
        local.workModel = QStringLiteral("3");
    }
    localDb = QSqlDatabase();
    app().ConnectionString = OperatorLogin::connectionFor(local, localFile);
    // From here every file is opened with the journal of this PC's work mode.
    Db::closeAll();
    Db::setJournal(Db::journalForWorkMode(local.read ? local.workModel : QString()));

    // A file of an earlier version gets what this one adds, once it has passed its check:
    // the tables and triggers here, their fill from the stored orders beside the program.
    // Until that is done (or should this fail: another PC holding the file), the analyses
    // count from the orders and the order lists count with the join.
    if (const Status upgraded = SchemaUpgrade::install(Db::main()); !upgraded)
        qWarning("schema upgrade: %s", qPrintable(upgraded.error()));

    // An import that never finished (its program killed, the power gone) is taken back
    // before anything reads the lists, but what others built on meanwhile; the operator
    // is told, and told what stayed.
    if (const Result<ImportRuns::Undone> undone = ImportRuns::undoUnfinished(Db::main()); !undone)
        qWarning("unfinished import not removed: %s", qPrintable(undone.error()));
    else if (undone->runs > 0)
        prompts().message(ImportRuns::undoneAtStartText(*undone), OperatorLogin::title());

    // An older shop's file gets this program's indexes; one that cannot take them (another
    // PC writing, a read-only share) is read without them, only slower.
    if (const Status up = SchemaUpgrade::bringIndexesUpToDate(Db::main(), QStringLiteral(":/schema/main.sql")); !up)
        qWarning("indexes not brought up to date: %s", qPrintable(up.error()));

    TellListFailures({ FillListFromTable(QStringLiteral("sys_user"), text1) });
    if (text1->count() > 0)
        text1->setCurrentIndex(0);
    // The purge reads the days from this PC's own row and the folder by the login's rule.
    // Nothing of the purge is told at the login: what it did not clear (also all of it, when
    // the folder's setting cannot be read), the next login does.
    if (local.read) {
        // No database in use: nothing to purge.
        const QSqlDatabase db = Db::main();
        if (const Result<QString> folder
            = OperatorLogin::resolveRecordingFolder(db, AppPaths::defaultRecordingFolder()))
            (void)RecordingPurge::run(db, local.delRecDay, *folder, appClock().today());
    }
    setWindowTitle(QStringLiteral("澜柏快餐配送系统(V8.4版)----用户登录"));
    Text2->setFocus();
    // The full check of every file reads them whole: beside the program, not before it.
    tellDamageWhenFound();
    IntegrityWatch::instance().start(OperatorLogin::databaseFiles(localFile));
    SchemaFillRun::instance().start(Db::mainPath());
}

void frmLogin::showEvent(QShowEvent *event)
{
    SkinnedWindow::showEvent(event);
    if (!std::exchange(m_workModePending, false))
        return;
    // Opened before this window showed, it would stand behind it; kept above it, the
    // window manager keeps it in front, and it takes the focus.
    QTimer::singleShot(0, this, [this] {
        const WindowRegistry::KeptAbove above(this);
        WindowOpeners::open(QStringLiteral("frmNetSet"));
    });
}

void frmLogin::disableLogin()
{
    m_refused = true;
    setWindowTitle(QStringLiteral("澜柏快餐配送系统(V8.4版)----用户登录"));
    for (QWidget *w : std::initializer_list<QWidget *> { text1, Text2, command1 })
        w->setEnabled(false);
}

void frmLogin::endUnstarted()
{
    disableLogin();
    // The event loop may not run yet.
    QTimer::singleShot(0, this, [] { ProgramExit::endNow(1); });
}

void frmLogin::refuseStart(const QString &message)
{
    disableLogin();
    prompts().critical(message, OperatorLogin::title());
    // Once the message has been read the program ends.
    endUnstarted();
}

void frmLogin::beginSession(const OperatorLogin::Session &session)
{
    app().CurrentUserName = session.userName;
    app().UserRights = session.rights;
    app().RecordingFolder = session.recordingFolder;
}

bool frmLogin::logIn()
{
    if (m_refused)
        return false;
    // No database to log in to: refused as an unknown name, like a query that cannot run.
    // The login may store the password's hash: its reads wait as a save's do.
    const Result<OperatorLogin::Session> session = [this] {
        const Db::SaveWait saving;
        return OperatorLogin::logIn(
            Db::main(), text1->currentText(), Text2->text(), AppPaths::defaultRecordingFolder());
    }();
    if (!session) {
        prompts().critical(session.error(), OperatorLogin::title());
        return false;
    }
    beginSession(*session);
    // Out of sight first, so the main window is the only one shown; closed after it is
    // there, so the program does not end for lack of a window in between.
    hide();
    WindowOpeners::open(QStringLiteral("frmMain"));
    close();
    return true;
}
