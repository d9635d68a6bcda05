/*
 * Lays out a fixed dialog for one call and fills it at the end of construction. The call comes
 * from shared application state: a selected caller number if there is one, otherwise the current
 * record id. Loading leaves the row id in `m_callId` and the outcome of the read in `m_row`, and
 * saving and deleting work from these two, so later changes to the shared state can't redirect
 * them to another call. The customer lookup instead starts from the number as it stands in the
 * text box. Both the delete step and closing the window release the recording first.
 */
#include "frmComeing.h"

#include "CallerIdButton.h"
#include "RecordingPlayerPanel.h"
#include "callerid/CallLog.h"
#include "callerid/CustomerPhoneLookup.h"
#include "core/AppState.h"
#include "core/Database.h"
#include "core/Rights.h"
#include "core/Seams.h"
#include "core/SharedHelpers.h"
#include "ui/core/OnceAction.h"
#include "ui/core/Twips.h"
#include "ui/core/UnreadRow.h"
#include "ui/core/WindowOpeners.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>

using callerid::CaptionButton;
using FormSkin::px;

namespace
{
// These are narrow UTF-8 literals, so each use has to go through `QString::fromUtf8`; another
// conversion could garble the Chinese text.
const char *const kCallGone = "找不到记录，可能已经被删除";
const char *const kCallGoneAtDelete = "记录不存在，可能已被删除";
const char *const kNoCustomer = "找不到客户，电话还没加入";

QFont smallFont()
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(8.25);
    f.setBold(true);
    return f;
}

// Takes the design's coordinates unconverted, because `Twips::label` is given them as they are;
// widgets created directly in the constructor pass through `px` instead. Without a colour the
// label gets no style sheet of its own.
QLabel *label(const QString &text, QWidget *parent, const QString &name, int left, int top, int width, int height,
    const QString &colour = {})
{
    QLabel *l = Twips::label(parent, text, left, top, width, height);
    l->setObjectName(name);
    l->setFont(smallFont());
    if (!colour.isEmpty())
        l->setStyleSheet(QStringLiteral("background: transparent; color: %1;").arg(colour));
    return l;
}

// The size is the same for each button, 735 by 330 in design units, so the left edges 1440, 2280
// and 3120 used below leave gaps of 105 between them.
CaptionButton *pictureButton(const QString &text, QWidget *parent, const QString &name, int left, int top)
{
    auto *b = new CaptionButton(text, CaptionButton::Look::Skin, parent);
    b->setObjectName(name);
    b->setGeometry(px(left), px(top), px(735), px(330));
    return b;
}

// Falls back to the stored text when it doesn't yield a valid date and time, so an odd entry is
// still shown rather than left blank. A valid time is padded to two digits, as in 09:05:07.
QString momentText(const CallRecord &call)
{
    const QDateTime m = call.moment();
    if (!m.isValid())
        return call.dateTime;
    return FormatShortDate(m.date(), true) + QLatin1Char(' ') + m.time().toString(QStringLiteral("HH:mm:ss"));
}
}

frmComeing::frmComeing(QWidget *parent)
    : SkinnedWindow(parent, QStringLiteral("Image5"), QStringLiteral("Image4"))
{
    setObjectName(QStringLiteral("frmComeing"));
    setWindowTitle(QStringLiteral("来电内容"));
    QFont wf(QStringLiteral("MS Sans Serif"));
    wf.setPointSizeF(9.75);
    wf.setBold(true);
    setFont(wf);
    setFixedDialog(4605, 4695);
    setWindowFlag(Qt::Tool, true); // not shown in the taskbar

    Label1 = label(QStringLiteral("来电号码："), this, QStringLiteral("Label1"), 240, 360, 1095, 255);
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setGeometry(px(1080), px(360), px(2415), px(255));
    Text2->setFrame(false);
    Text2->setStyleSheet(QStringLiteral("QLineEdit { background: #EFF7FF; %1 border: none; }")
                             .arg(FormSkin::textColourRule(FormSkin::alertColour())));
    Command1 = new QPushButton(QStringLiteral("→"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(px(3600), px(360), px(495), px(255));

    Label2 = label(QStringLiteral("来电时间："), this, QStringLiteral("Label2"), 240, 840, 975, 255);
    Label4 = label(QString(), this, QStringLiteral("Label4"), 1320, 840, 3135, 255, FormSkin::alertColour().name());
    Label52 = label(QStringLiteral("来电内容："), this, QStringLiteral("Label52"), 240, 1200, 975, 255);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(px(240), px(1440), px(3975), px(735));
    Text1->setFont(smallFont());

    WindowsMediaPlayer1 = new callerid::RecordingPlayerPanel(this);
    WindowsMediaPlayer1->setObjectName(QStringLiteral("WindowsMediaPlayer1"));
    WindowsMediaPlayer1->setGeometry(px(480), px(2280), px(3735), px(675));
    Label5 = new QLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    // Within the window (the design's width runs past its right edge and cut the file name),
    // and three lines high: a long name takes two below its caption.
    Label5->setGeometry(px(480), px(3000), px(3885), px(780));
    Label5->setWordWrap(true);
    Label5->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label5->setStyleSheet(QStringLiteral("background: transparent; color: #0000FF;"));

    image1 = pictureButton(QStringLiteral("保存"), this, QStringLiteral("image1"), 1440, 3840);
    image2 = pictureButton(QStringLiteral("删除"), this, QStringLiteral("image2"), 2280, 3840);
    image3 = pictureButton(QStringLiteral("关闭"), this, QStringLiteral("image3"), 3120, 3840);

    OnceAction::connect(image1, [this] { saveNote(); });
    OnceAction::connect(image2, [this] { deleteCall(); });
    connect(image3, &QAbstractButton::clicked, this, &QWidget::close);
    connect(Command1, &QPushButton::clicked, this, &frmComeing::openCustomer);

    // Has to come last: loading writes to the text boxes, the player and the buttons, which must
    // all exist by then.
    load();
}

// Each early return leaves a usable but partly filled window. The order matters: the call's id and
// texts are set first, then the right is checked, and the recording is looked at after that.
void frmComeing::load()
{
    // A selected number takes precedence and picks that caller's newest call; the record id counts
    // only when the number is empty.
    const bool byNumber = !app().SelectedCallerNumber.isEmpty();
    const QSqlDatabase db = Db::main();
    const Result<std::optional<CallRecord>> read = byNumber ? CallLog::newestCallOf(db, app().SelectedCallerNumber)
                                                            : CallLog::callById(db, app().CurrentRecordId);
    // The id is 0 both when the read failed and when it found no row. `read` is tested before
    // `*read`, because a failed result holds no value to look into.
    m_row = OpenedRow::after(read && *read ? (*read)->id : 0, read);
    if (!read) {
        // Unreadable: the window opens empty, like a call that is gone, says why and
        // offers nothing that would act on the call.
        offerNoSaveOverUnreadRow(m_row, windowTitle(), { image1, image2 });
        return;
    }
    const std::optional<CallRecord> &call = read.value();
    if (!call) {
        prompts().message(QString::fromUtf8(kCallGone));
        return;
    }
    m_callId = call->id;
    // The number is used up here, so the next window opened without a new selection goes by
    // `CurrentRecordId` instead of showing this caller again.
    app().SelectedCallerNumber.clear();
    Text2->setText(call->callerId);
    Label4->setText(momentText(*call));
    // A null note in the database shows as an empty box.
    Text1->setText(call->contant.isNull() ? QString() : call->contant.toString());

    if (!HasRight(QStringLiteral("b_work"))) {
        // Without the right the recording is neither named nor played.
        image2->hide();
        return;
    }
    image2->show();
    const QString wav = call->wavFile.isNull() ? QString() : call->wavFile.toString();
    // A call without a recording keeps its delete button, but the player is disabled and no file
    // name is shown.
    if (wav.isEmpty()) {
        WindowsMediaPlayer1->setEnabled(false);
        Label5->setText(QString());
        return;
    }
    // The name may break after the caption and at its own hyphens: never cut at the edge.
    Label5->setText(QStringLiteral("录音文件:") + QChar(0x200B) + FormSkin::breakableName(wav));
    const QString path = CallLog::recordingPath(app().RecordingFolder, wav);
    if (path.isEmpty()) {
        // A stored name that is not a bare file name is never opened.
        WindowsMediaPlayer1->setEnabled(false);
        return;
    }
    WindowsMediaPlayer1->setEnabled(true);
    WindowsMediaPlayer1->setURL(path);
}

// Stores the text of `Text1` in the row that was loaded; edits to the number in `Text2` are not
// part of it. A row that was not read is refused before the database is touched, so an empty box
// can't replace a note nobody saw. The window closes after success and when the row is gone, but
// stays open after an error.
void frmComeing::saveNote()
{
    if (!m_row.wasRead()) {
        prompts().critical(m_row.refusal());
        return;
    }
    const Result<CallLog::NoteOutcome> outcome = CallLog::saveNote(Db::main(), m_callId, Text1->text());
    if (!outcome) {
        // Nothing was stored: the window stays open with the typed note.
        prompts().critical(QStringLiteral("来电内容没有保存：%1").arg(outcome.error()));
        return;
    }
    if (outcome.value() == CallLog::NoteOutcome::NotFound) {
        prompts().message(QString::fromUtf8(kCallGone));
        close();
        return;
    }
    prompts().message(QStringLiteral("来电内容已加入"));
    close();
}

void frmComeing::deleteCall()
{
    // Checked again at the click, since the right may have changed after `load` decided whether to
    // show the button. `CallLog::deleteCall` can also answer `Denied`, which is handled the same
    // way: the button is disabled and the window stays open.
    if (!HasRight(QStringLiteral("b_work"))) {
        image2->setEnabled(false);
        return;
    }
    // The player lets the file go before the file is removed.
    WindowsMediaPlayer1->closeMedia();
    const Result<CallLog::DeleteResult> deleted
        = CallLog::deleteCall(Db::main(), Operator::current(), app().RecordingFolder, m_callId);
    if (!deleted) {
        prompts().critical(QStringLiteral("来电记录没有删除：%1").arg(deleted.error()));
        return;
    }
    const CallLog::DeleteResult &result = deleted.value();
    if (result.outcome == CallLog::DeleteOutcome::Denied) {
        image2->setEnabled(false);
        return;
    }
    // A row that is already gone and a row just deleted differ in the message alone; in both cases
    // there is nothing left to show, so the window closes.
    if (result.outcome == CallLog::DeleteOutcome::NotFound) {
        prompts().message(QString::fromUtf8(kCallGoneAtDelete));
    } else {
        prompts().message(QStringLiteral("记录已成功删除"));
    }
    close();
}

// Searches by what the box holds now, without surrounding spaces, so a corrected number can be
// looked up. An empty number skips the query and ends in the same message as a number without a
// customer.
void frmComeing::openCustomer()
{
    const QString number = Text2->text().trimmed();
    std::optional<PhoneMatch> match;
    if (!number.isEmpty()) {
        const Result<std::optional<PhoneMatch>> found
            = CustomerPhoneLookup(Db::main(), CustomerPhoneLookup::Columns::TelSecondAddressAndMobile).find(number);
        if (!found) {
            // Not "no customer": the customers could not be read.
            prompts().message(found.error());
            return;
        }
        match = found.value();
    }
    if (!match) {
        prompts().message(QString::fromUtf8(kNoCustomer));
        return;
    }
    // The shared id now names a customer, not a call. It is set before the detail window is
    // opened, so that it is in place when that window starts. This window is unaffected, as it
    // keeps its own `m_callId`.
    app().CurrentRecordId = static_cast<qint32>(match->id);
    WindowOpeners::open(QStringLiteral("frmCustDetail"));
}

// The close button and the `close()` calls after saving or deleting all come through here, so
// playback doesn't outlast the window.
void frmComeing::closeEvent(QCloseEvent *event)
{
    WindowsMediaPlayer1->closeMedia();
    SkinnedWindow::closeEvent(event);
}
