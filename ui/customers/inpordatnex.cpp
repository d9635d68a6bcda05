/*
 * Maps the columns of a table in the chosen Access file to customer fields and runs the import.
 * load() lists the tables, tableChosen() the columns; a single picker, combo1, moves over
 * whichever mapping box gains the focus and writes into it through m_covered. startImport()
 * gathers the box texts, has them checked and starts a job, which reports progress back and ends
 * in finishImport(). While that job runs the window refuses to close and cancels the job instead.
 * A source that can no longer be read sends the operator back to the first step.
 */
#include "inpordatnex.h"

#include "core/JobRunner.h"
#include "customers/ImportRun.h"
#include "customers/ImportSource.h"
#include "inpordat.h"

#include "core/AppState.h"
#include "core/Database.h"
#include "core/Seams.h"
#include "ui/core/Twips.h"
#include "ui/core/WindowRegistry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>
#include <limits>

using FormSkin::px;
using Twips::place;

namespace
{
// The window and its mapping boxes (twips). The boxes reach across the window so that a
// long column name reads whole: a spreadsheet's headers, or our own company_client_status;
// the two check boxes have their own line below them.
constexpr int kWidth = 5760;
constexpr int kHeight = 6885;
constexpr int kBoxLeft = 1560;
constexpr int kBoxWidth = 4080;
constexpr int kTableLeft = 2160;
// Makes the table box end where the mapping boxes end: 1560 + 4080 - 2160 = 3480, so both have
// their right edge at 5640.
constexpr int kTableWidth = kBoxLeft + kBoxWidth - kTableLeft;
constexpr int kButtonsTop = 6000;
struct ButtonPlace {
    const char *name;
    const char *caption;
    int left;
    int width;
};
// The order matters: the constructor assigns command1 to command3 by position, and widenBy() reads
// the left edges by the same index.
const ButtonPlace kButtons[] = {
    { "command1", "开始导入", 1320, 1200 },
    { "command2", "上一步", 2760, 1200 },
    { "command3", "关闭", 4200, 735 },
};
constexpr int kBarLeft = 360;
constexpr int kBarWidth = 5055;

// The mapping boxes from top to bottom (twips).
struct BoxPlace {
    const char *box;
    int top;
};
// Each name must equal the box name of an ImportRun field: it finds the caption and, as object
// name, the box itself in preset() and startImport(). A mismatch would leave the label blank and
// the field unmapped.
const BoxPlace kBoxes[] = {
    { "KHKH", 840 },
    { "KHDZ1", 1200 },
    { "KHDZ2", 1560 },
    { "KHFL", 1920 },
    { "KHDH", 2280 },
    { "mobil", 2640 },
    { "PSY", 3000 },
    { "khly", 3360 },
    { "khzt", 3720 },
    { "kyjf", 4080 },
    { "ljjf", 4440 },
    { "ljxf", 4800 },
    { "Text10", 5160 },
};
}

inpordatnex::inpordatnex(inpordat *step1, QWidget *parent)
    : SkinnedWindow(parent)
    , m_step1(step1)
    , m_path(step1 ? step1->sourcePath() : QString())
{
    setObjectName(QStringLiteral("inpordatnex"));
    setWindowTitle(QStringLiteral("字段映射"));
    setFixedDialog(kWidth, kHeight);
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint);

    const QFont song = FormSkin::songTi(10.5);
    Twips::label(this, QStringLiteral("选择数据表"), 840, 390, 1260, 285);
    Combo2 = new QComboBox(this);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Combo2->setEditable(true);
    Combo2->setInsertPolicy(QComboBox::NoInsert);
    QFont sans(QStringLiteral("MS Sans Serif"));
    sans.setPointSizeF(9.75);
    Combo2->setFont(sans);
    place(Combo2, kTableLeft, 360, kTableWidth, 315);

    QHash<QString, QString> captions;
    for (const ImportRun::Field &f : ImportRun::customerFields())
        captions.insert(f.box, f.caption);
    QHash<QString, QLineEdit *> made;
    for (const BoxPlace &b : kBoxes) {
        const QString name = QString::fromLatin1(b.box);
        auto *label = Twips::label(this, captions.value(name));
        label->setFont(song);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        place(label, 120, b.top, 1410, 315);
        auto *box = new QLineEdit(this);
        box->setObjectName(name);
        place(box, kBoxLeft, b.top, kBoxWidth, 315);
        box->installEventFilter(this);
        made.insert(name, box);
    }
    KHKH = made.value(QStringLiteral("KHKH"));
    KHDZ1 = made.value(QStringLiteral("KHDZ1"));
    KHDZ2 = made.value(QStringLiteral("KHDZ2"));
    KHFL = made.value(QStringLiteral("KHFL"));
    KHDH = made.value(QStringLiteral("KHDH"));
    mobil = made.value(QStringLiteral("mobil"));
    PSY = made.value(QStringLiteral("PSY"));
    khly = made.value(QStringLiteral("khly"));
    khzt = made.value(QStringLiteral("khzt"));
    kyjf = made.value(QStringLiteral("kyjf"));
    ljjf = made.value(QStringLiteral("ljjf"));
    ljxf = made.value(QStringLiteral("ljxf"));
    Text10 = made.value(QStringLiteral("Text10"));

    combo1 = new QComboBox(this);
    combo1->setObjectName(QStringLiteral("combo1"));
    combo1->setEditable(true);
    combo1->setInsertPolicy(QComboBox::NoInsert);
    combo1->setFixedSize(px(kBoxWidth), px(300));
    combo1->hide();

    Check2 = new QCheckBox(QStringLiteral("数据库对导"), this);
    Check2->setObjectName(QStringLiteral("Check2"));
    place(Check2, kBoxLeft, 5520, 1935, 315);
    Check1 = new QCheckBox(QStringLiteral("导入销售记录"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setChecked(true);
    place(Check1, 3720, 5520, 1935, 315);

    QList<QPushButton *> buttons;
    for (const ButtonPlace &b : kButtons) {
        auto *button = new QPushButton(QString::fromUtf8(b.caption), this);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setCursor(Qt::PointingHandCursor);
        place(button, b.left, kButtonsTop, b.width, 330);
        buttons.append(button);
    }
    command1 = buttons.at(0);
    command2 = buttons.at(1);
    command3 = buttons.at(2);

    Label15 = Twips::label(this, QString());
    Label15->setObjectName(QStringLiteral("Label15"));
    place(Label15, 0, kButtonsTop + 360, kWidth, 240);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setMinimum(0);
    place(ProgressBar1, kBarLeft, kButtonsTop + 600, kBarWidth, 255);
    ProgressBar1->hide();

    // The activated signal comes only from a choice by the user, so filling the list in load() or
    // setting the text in preset() reads no columns.
    connect(Combo2, qOverload<int>(&QComboBox::activated), this, &inpordatnex::tableChosen);
    // The box the picker covers takes the pick, by the pointer or by the keyboard.
    connect(combo1, &QComboBox::textActivated, this, [this](const QString &text) {
        if (m_covered)
            m_covered->setText(text);
    });
    // Enter takes what the picker shows, and a name typed into it goes to the box under it.
    connect(combo1->lineEdit(), &QLineEdit::returnPressed, this,
        [this] { emit combo1->textActivated(combo1->currentText()); });
    connect(combo1->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_covered)
            m_covered->setText(text);
    });
    connect(Check2, &QCheckBox::clicked, this, &inpordatnex::preset);
    for (QLineEdit *box : boxes())
        connect(box, &QLineEdit::textChanged, this, &inpordatnex::fitBoxesToNames);
    connect(command1, &QPushButton::clicked, this, &inpordatnex::startImport);
    connect(command2, &QPushButton::clicked, this, &inpordatnex::back);
    connect(command3, &QPushButton::clicked, this, &inpordatnex::closeRequested);
}

QList<QLineEdit *> inpordatnex::boxes() const
{
    return { KHKH, KHDZ1, KHDZ2, KHFL, KHDH, mobil, PSY, khly, khzt, kyjf, ljjf, ljxf, Text10 };
}

QString inpordatnex::sourcePath() const
{
    return m_step1 ? m_step1->sourcePath() : m_path;
}

Result<std::shared_ptr<ImportSource>> inpordatnex::openSource() const
{
    // Reading the database in use while the run writes it would read half-written pages.
    const QString canonical = QFileInfo(sourcePath()).canonicalFilePath();
    // Canonical paths make two spellings of one file compare equal. A missing file gives an empty
    // string, which is left to ImportSource::open() instead of being compared.
    if (!canonical.isEmpty() && canonical == QFileInfo(Db::mainPath()).canonicalFilePath())
        return Result<std::shared_ptr<ImportSource>>::failure(sameDatabaseMessage());
    return ImportSource::open(sourcePath());
}

bool inpordatnex::load()
{
    const auto source = openSource();
    if (!source) {
        prompts().message(source.error(), ImportRun::title());
        return false;
    }
    Combo2->clear();
    Combo2->addItems((*source)->tables());
    Combo2->setCurrentIndex(-1);
    combo1->hide();
    return true;
}

void inpordatnex::tableChosen(int index)
{
    const QString table = Combo2->itemText(index);
    const auto source = openSource();
    if (!source) {
        returnToStep1(source.error());
        return;
    }
    const auto columns = (*source)->columns(table);
    if (!columns) {
        returnToStep1(ImportSource::unreadableTableMessage(table));
        return;
    }
    // The mapping boxes keep their texts; only the picker's list changes.
    combo1->clear();
    combo1->addItems(*columns);
    combo1->setCurrentIndex(-1); // nothing picked yet: the picker shows no column over a box
    fitBoxesToNames();
}

void inpordatnex::fitBoxesToNames()
{
    QStringList names;
    for (int i = 0; i < combo1->count(); ++i)
        names.append(combo1->itemText(i));
    for (const QLineEdit *box : boxes())
        names.append(box->text());
    // What a box and the picker over it keep beside their text.
    const int boxChrome = KHKH->width() - FormSkin::textRoom(KHKH);
    const int pickerChrome = combo1->width() - FormSkin::textRoom(combo1);
    const QFontMetricsF boxFont(KHKH->font());
    const QFontMetricsF pickerFont(combo1->font());
    // The design width is the lower limit. Were it 272 pixels, a name 300 wide with 10 of chrome
    // would ask for 310, and widenBy() would get 38.
    int width = px(kBoxWidth);
    for (const QString &name : std::as_const(names)) {
        width = std::max(width, int(std::ceil(boxFont.horizontalAdvance(name))) + boxChrome);
        width = std::max(width, int(std::ceil(pickerFont.horizontalAdvance(name))) + pickerChrome);
    }
    // No wider than the screen: a name longer than that scrolls in its box.
    if (const QScreen *shown = screen()) {
        const int frame = frameGeometry().width() - geometry().width();
        // The window is wider than a box by px(kWidth) - px(kBoxWidth), and the frame comes on
        // top. Taking kWidth as 384 pixels, kBoxWidth as 272 and the frame as 16 on a 1920 screen,
        // a box may reach 1920 - 16 - 384 + 272 = 1792; the framed window then just fills the
        // screen.
        width = std::min(width, shown->availableGeometry().width() - frame - px(kWidth) + px(kBoxWidth));
    }
    widenBy(std::max(0, width - px(kBoxWidth)));
}

// Widths and button positions are worked out from the design values plus extra, not from the
// current ones, so repeated calls do not add up and 0 restores the design layout.
void inpordatnex::widenBy(int extra)
{
    const int was = this->width();
    for (QLineEdit *box : boxes())
        box->resize(px(kBoxWidth) + extra, box->height());
    combo1->setFixedWidth(px(kBoxWidth) + extra);
    Combo2->resize(px(kTableWidth) + extra, Combo2->height());
    // The buttons and the progress stay centred under the boxes.
    const QList<QPushButton *> buttons { command1, command2, command3 };
    for (int i = 0; i < buttons.size(); ++i)
        buttons.at(i)->move(px(kButtons[i].left) + extra / 2, buttons.at(i)->y());
    Label15->resize(px(kWidth) + extra, Label15->height());
    ProgressBar1->resize(px(kBarWidth) + extra, ProgressBar1->height());
    setFixedWidth(px(kWidth) + extra);
    if (this->width() == was || !isVisible())
        return;
    // Grown or shrunk about its middle, and kept on the screen.
    QRect frame = frameGeometry();
    // Half the difference goes to each side: from 400 to 500 wide the left edge moves 50 to the
    // left, and back from 500 to 400 it moves 50 to the right.
    frame.moveLeft(frame.left() - (this->width() - was) / 2);
    if (const QScreen *shown = screen()) {
        const QRect avail = shown->availableGeometry();
        // QRect::right() is left + width - 1, hence the + 1: a 600 wide frame on a screen from 0
        // to 1919 may start at 1320 at most. The inner max serves a frame wider than the screen,
        // where the upper limit would fall below the lower one, which std::clamp does not allow.
        frame.moveLeft(
            std::clamp(frame.left(), avail.left(), std::max(avail.left(), avail.right() + 1 - frame.width())));
    }
    move(frame.topLeft());
}

// Checked, it fills in the table name and our own column names; unchecked, it empties the same
// boxes, names typed by hand included.
void inpordatnex::preset(bool checked)
{
    // Setting the table's name here is no table choice: the picker's list stays.
    Combo2->setEditText(checked ? QStringLiteral("company") : QString());
    for (const ImportRun::Field &f : ImportRun::customerFields())
        if (auto *box = findChild<QLineEdit *>(f.box))
            box->setText(checked ? f.column : QString());
    // The picker has its own text, so it must be refreshed after the box under it changed.
    showCoveredText();
}

bool inpordatnex::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (auto *box = qobject_cast<QLineEdit *>(watched); box && boxes().contains(box))
            showPickerOver(box);
    }
    return SkinnedWindow::eventFilter(watched, event);
}

void inpordatnex::showPickerOver(QLineEdit *box)
{
    m_covered = box;
    combo1->move(box->pos());
    showCoveredText();
    combo1->show();
    combo1->raise();
    // The box is hidden under the picker: keys go to the picker, once the box has its focus.
    QMetaObject::invokeMethod(
        this,
        [this, box] {
            // By the time this queued call runs, the focus may have moved on; the picker must not
            // pull it back then.
            if (m_covered == box && box->hasFocus())
                combo1->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

void inpordatnex::showCoveredText()
{
    if (!m_covered)
        return;
    // The picker shows the value of the box it stands on, and Up and Down go on from it.
    const QString text = m_covered->text();
    const QSignalBlocker quiet(combo1);
    // A text that matches no listed column, compared by exact case, gives index -1, which empties
    // the edit field; the text is therefore set afterwards.
    combo1->setCurrentIndex(combo1->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    combo1->setEditText(text);
}

bool inpordatnex::focusNextPrevChild(bool next)
{
    // The picker stands for the box under it: Tab and Shift+Tab go on from that box.
    if (m_covered && combo1->hasFocus()) {
        // combo1 was created after the mapping boxes and stands behind them in the focus chain, so
        // a default step from it would leave the boxes. The walk starts at the covered box instead
        // and ends after one full round.
        QWidget *w = m_covered;
        for (;;) {
            w = next ? w->nextInFocusChain() : w->previousInFocusChain();
            if (w == m_covered)
                break;
            // Skips the picker and its inner edit field, widgets outside this window, and those
            // hidden, disabled or closed to Tab. Focus given to a mapping box brings the picker
            // along through eventFilter().
            if (w != combo1 && !combo1->isAncestorOf(w) && isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled()
                && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) {
                w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        }
    }
    return SkinnedWindow::focusNextPrevChild(next);
}

void inpordatnex::back()
{
    if (m_step1)
        WindowRegistry::bringToFront(m_step1);
    // While an import runs, closeEvent() refuses this close: the job is cancelled and the window
    // closes when it ends.
    close();
}

void inpordatnex::returnToStep1(const QString &message)
{
    prompts().message(message, ImportRun::title());
    back();
}

void inpordatnex::startImport()
{
    if (running())
        return;
    command1->setEnabled(false);
    ImportRun::Request request;
    request.table = Combo2->currentText();
    // One entry for each field, in customerFields() order and empty where the box is blank, so
    // that positions match the field list.
    for (const ImportRun::Field &f : ImportRun::customerFields()) {
        const auto *box = findChild<QLineEdit *>(f.box);
        request.sourceColumns.append(box ? box->text().trimmed() : QString());
    }
    request.withOrders = Check1->isChecked();
    request.owner = app().CurrentUserName;

    const auto source = openSource();
    if (!source) {
        returnToStep1(source.error());
        return;
    }
    // An unreadable source sends the operator back to choose a file; other refusals can be
    // corrected here, so the button is enabled again.
    if (const auto refused = ImportRun::check(**source, request)) {
        if (refused->sourceUnreadable) {
            returnToStep1(refused->message);
            return;
        }
        prompts().message(refused->message, ImportRun::title());
        command1->setEnabled(true);
        return;
    }

    Label15->setText(ImportRun::stageText(ImportRun::Stage::Customers));
    ProgressBar1->setValue(0);
    ProgressBar1->show();

    // The run goes on its own thread; the window's thread serves the telephone meanwhile.
    if (!m_job) {
        m_job = new JobRunner(this);
        connect(m_job, &JobRunner::progressed, this, [this](qint64 done, qint64 total, const QString &stage) {
            // The bar counts in int: a total of 3,000,000,000 is cut to 2,147,483,647, and done is
            // cut to the same limit below. A total of 0 gives the range 0 to 0, which Qt draws as
            // a busy bar.
            const int maximum = int(qBound(qint64(0), total, qint64(std::numeric_limits<int>::max())));
            if (m_shownStage != stage) {
                m_shownStage = stage;
                Label15->setText(stage);
                ProgressBar1->setMaximum(maximum);
            }
            ProgressBar1->setValue(int(qMin<qint64>(done, maximum)));
        });
    }
    // Cleared between runs, or a second attempt beginning with the stage shown last would keep the
    // old maximum.
    m_shownStage.clear();
    const bool started = m_job->run<ImportRun::Outcome>(
        Db::mainPath(),
        [path = sourcePath(), request](const QSqlDatabase &db, JobControl &job) -> Result<ImportRun::Outcome> {
            // The job opens the file itself and works on copies of the path and the request, so it
            // shares neither the source opened above nor the widgets.
            const auto source = ImportSource::open(path);
            if (!source)
                return Result<ImportRun::Outcome>::failure(source.error());
            ImportRun::Control control;
            control.job = &job;
            return ImportRun::run(
                db, **source, request,
                [&job](ImportRun::Stage stage, qint64 done, qint64 total) {
                    job.report(done, total, ImportRun::stageText(stage));
                },
                control);
        },
        [this](JobEnd<ImportRun::Outcome> end) { finishImport(end); });
    Q_ASSERT(started); // nothing else runs: checked above
    Q_UNUSED(started);
}

void inpordatnex::finishImport(const JobEnd<ImportRun::Outcome> &end)
{
    const Result<ImportRun::Outcome> &done = end.result;
    // After a failure or a cancel the mapping stays in place and the import can be started again,
    // unless a close was asked for meanwhile.
    if (!done) {
        Label15->clear();
        ProgressBar1->hide();
        command1->setEnabled(true);
        if (end.cancelled)
            prompts().message(done.error(), ImportRun::title());
        else
            prompts().critical(done.error(), ImportRun::title());
        if (m_closeWhenDone)
            close();
        return;
    }
    prompts().message(ImportRun::doneMessage(*done));
    // The close goes through only if the job is no longer busy when it calls this, since
    // closeEvent() refuses it otherwise.
    close();
}

bool inpordatnex::running() const
{
    return m_job && m_job->busy();
}

void inpordatnex::closeRequested()
{
    // While the run goes on, "关闭" stops it; the window stays to say so.
    if (running()) {
        // Unlike closeEvent(), this leaves m_closeWhenDone as it is, so the button alone does not
        // close the window after a cancelled run.
        m_job->cancel();
        return;
    }
    close();
}

void inpordatnex::closeEvent(QCloseEvent *event)
{
    if (running()) {
        // The close is put off, not dropped: the job must end first, and finishImport() then
        // closes the window.
        m_closeWhenDone = true;
        m_job->cancel();
        event->ignore();
        return;
    }
    SkinnedWindow::closeEvent(event);
}
