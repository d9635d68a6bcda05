#include "SMSsend.h"

#include "sms/SmsRecipients.h"

#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "core/JobRunner.h"
#include "core/Rights.h"
#include "core/Seams.h"
#include "customers/CustomerList.h"
#include "followups/FollowUpDates.h"
#include "orders/SmsQueue.h"
#include "orders/TicketComposer.h"
#include "ui/core/ListGrid.h"
#include "ui/core/OnceAction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>

namespace
{
QLabel *caption(const QString &text, QWidget *parent, const QRect &at)
{
    auto *l = new QLabel(text, parent);
    l->setFont(FormSkin::songTi(10.5));
    l->setStyleSheet(QStringLiteral("background: transparent;"));
    l->setGeometry(at);
    return l;
}

template <class W> W *named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}
}

SMSsend::SMSsend(QWidget *parent)
    : SkinnedWindow(parent)
    , m_gather(new JobRunner(this))
{
    setObjectName(QStringLiteral("SMSsend"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("发送短讯"));
    setFixedDialog(13500, 8400);

    Combo1 = named(new QComboBox(this), "Combo1");
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert); // a typed field is used, not added to the list
    Combo1->setGeometry(12, 70, 110, 26);
    Text4 = named(new QLineEdit(this), "Text4");
    Text4->setGeometry(128, 70, 170, 26);
    command5 = named(new QPushButton(this), "command5");
    command5->setIcon(
        QIcon::fromTheme(QStringLiteral("edit-find"), style()->standardIcon(QStyle::SP_FileDialogContentsView)));
    command5->setIconSize(QSize(20, 20));
    command5->setToolTip(QStringLiteral("查询"));
    command5->setGeometry(304, 69, 28, 28);

    DataGrid1 = named(new ListGrid(this), "DataGrid1");
    DataGrid1->setToolTip(QStringLiteral("双击记录把手机号加入右边的手机柩中"));
    DataGrid1->setGeometry(12, 104, 540, 378);

    Command4 = named(new QPushButton(QStringLiteral(">>"), this), "Command4");
    Command4->setGeometry(558, 262, 36, 28);

    const int right = 602;
    const int paneWidth = width() - right - 12;
    caption(QStringLiteral("手机号："), this, QRect(right, 70, 90, 24));
    Check1 = named(new QCheckBox(QStringLiteral("全选"), this), "Check1");
    Check1->setFont(FormSkin::songTi(10.5));
    Check1->setGeometry(right + paneWidth - 64, 70, 64, 24);
    Text1 = named(new QPlainTextEdit(this), "Text1");
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setGeometry(right, 96, paneWidth, 72);

    Label4 = named(caption(QStringLiteral("注：在左边客户的记录上双击，客户的手机号会自动提到右边的手机号里，群发时，"
                                          "手机号之间用 ; 分隔，内容汉字不超过50字，英文不超过110字。"),
                       this, QRect(right, 172, paneWidth, 62)),
        "Label4");
    Label4->setFont(FormSkin::songTi(9));
    Label4->setWordWrap(true);
    Label4->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette hint = Label4->palette();
    // A dark blue: the style's highlight blue is too light to read on the skin.
    hint.setColor(QPalette::WindowText, QColor(0, 70, 140));
    Label4->setPalette(hint);

    caption(QStringLiteral("发送内容"), this, QRect(right, 238, 90, 24));
    Text2 = named(new QPlainTextEdit(this), "Text2");
    Text2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text2->setGeometry(right, 264, paneWidth, 108);
    Label3 = named(caption(QStringLiteral("字数："), this, QRect(right, 374, paneWidth, 22)), "Label3");

    Frame1 = named(new QGroupBox(QStringLiteral("发送选项"), this), "Frame1");
    Frame1->setFont(FormSkin::songTi(10.5));
    Frame1->setGeometry(right, 398, paneWidth, 74);
    Option1 = named(new QRadioButton(QStringLiteral("立即发送"), Frame1), "Option1");
    Option1->setGeometry(10, 20, 96, 22);
    Option1->setChecked(true);
    Option2 = named(new QRadioButton(QStringLiteral("定时发送"), Frame1), "Option2");
    Option2->setGeometry(10, 44, 96, 22);
    Text3 = named(new QLineEdit(Frame1), "Text3");
    Text3->setGeometry(108, 43, paneWidth - 118, 24);

    command1 = named(new QPushButton(QStringLiteral("发送"), this), "command1");
    command3 = named(new QPushButton(QStringLiteral("清空"), this), "command3");
    command2 = named(new QPushButton(QStringLiteral("关闭"), this), "command2");
    int x = right + paneWidth - 3 * 72 - 2 * 8;
    for (QPushButton *b : { command1, command3, command2 }) {
        b->setGeometry(x, 476, 72, 27);
        x += 80;
    }

    connect(command5, &QPushButton::clicked, this, &SMSsend::search);
    connect(Text4, &QLineEdit::returnPressed, this, &SMSsend::search);
    connect(Check1, &QCheckBox::clicked, this, &SMSsend::selectAll);
    connect(Command4, &QPushButton::clicked, this, &SMSsend::addCurrentRow);
    connect(DataGrid1, &QAbstractItemView::doubleClicked, this, &SMSsend::addCurrentRow);
    connect(Option1, &QRadioButton::clicked, this, &SMSsend::sendAtOnceChosen);
    connect(Option2, &QRadioButton::clicked, this, &SMSsend::sendLaterChosen);
    connect(Text2->document(), &QTextDocument::contentsChange, this,
        [this](int position, int, int added) { limitMessage(position, added); });
    connect(Text2, &QPlainTextEdit::textChanged, this, &SMSsend::showWidth);
    OnceAction::connect(command1, [this] { send(); });
    connect(command3, &QPushButton::clicked, this, &SMSsend::clearBoxes);
    connect(command2, &QPushButton::clicked, this, &QWidget::close);
    // The list shows customers: a committed change elsewhere is read again.
    connect(&notices(), &ChangeNotices::customerAdded, this, &SMSsend::refreshList);
    connect(&notices(), &ChangeNotices::customerChanged, this, &SMSsend::refreshList);
    connect(&notices(), &ChangeNotices::customerDeleted, this, &SMSsend::refreshList);

    // Load.
    Text3->hide();
    Combo1->clear();
    Combo1->addItems(SmsRecipients::fieldItems());
    Combo1->setCurrentIndex(-1);
    Combo1->setEditText(QString());
    CompanyList();
    Combo1->setFocus();
}

SMSsend::~SMSsend()
{
    // A reading still running is let go: its end would call into this window.
    delete m_gather;
}

bool SMSsend::gathering() const
{
    return m_gather->busy();
}

void SMSsend::DataGridFresh(const QString &sql, const QVariantList &values)
{
    m_shownSql = sql;
    m_shownValues = values;
    if (BindListGrid(DataGrid1, sql, values, CustomerList::columns()))
        return;
    const QString why = DataGrid1->bindError();
    prompts().message(why.isEmpty() ? QStringLiteral("查询失败") : why);
    DataGrid1->clearRows();
}

void SMSsend::CompanyList()
{
    const ListQuery q = CustomerList::query(Operator::current(), CustomerListForm::All);
    if (!q.allowed) {
        m_shownSql.clear();
        DataGrid1->clearRows();
        return;
    }
    DataGridFresh(q.sql(), q.values);
}

void SMSsend::refreshList()
{
    // The rows of the list shown now; a failure here was already reported when it was shown.
    if (!m_shownSql.isEmpty() && !BindListGrid(DataGrid1, m_shownSql, m_shownValues, CustomerList::columns()))
        DataGrid1->clearRows();
}

void SMSsend::search()
{
    const QString field = Combo1->currentText();
    const SmsCustomerQuery q = SmsRecipients::search(Operator::current(), field, Text4->text());
    switch (q.state) {
    case SmsCustomerQuery::State::NotEnough:
        prompts().message(SmsRecipients::notEnoughMessage());
        return;
    case SmsCustomerQuery::State::UnknownField:
        prompts().message(SmsRecipients::unknownFieldMessage(field));
        m_shownSql.clear();
        DataGrid1->clearRows();
        return;
    case SmsCustomerQuery::State::NoScope:
        m_shownSql.clear();
        DataGrid1->clearRows();
        return;
    case SmsCustomerQuery::State::Ready:
        DataGridFresh(q.list.sql(), q.list.values);
        return;
    }
}

void SMSsend::selectAll()
{
    // Unticking takes nothing out; ticking again adds every number once more.
    if (!Check1->isChecked() || m_gather->busy())
        return;
    // Every customer's number is a long read at a large shop: it is made beside the window,
    // and the box takes no second tick meanwhile (it would add them all twice).
    const Operator op = Operator::current();
    const QString field = Combo1->currentText();
    const QString searched = Text4->text();
    Check1->setEnabled(false);
    // Nor is the message sent meanwhile, to the recipients the box holds before them.
    command1->setEnabled(false);
    setCursor(Qt::BusyCursor);
    const bool started = m_gather->run<QString>(
        Db::mainPath(),
        [op, field, searched](
            const QSqlDatabase &db, JobControl &) { return SmsRecipients::mobileNumbersText(db, op, field, searched); },
        [this](JobEnd<QString> end) { numbersGathered(end.result); });
    Q_ASSERT(started); // nothing else runs: checked above
    Q_UNUSED(started);
}

void SMSsend::numbersGathered(const Result<QString> &numbers)
{
    Check1->setEnabled(true);
    command1->setEnabled(true);
    unsetCursor();
    if (!numbers) {
        // Nothing was added: the box is not left ticked as if all were, and a tick tries again.
        Check1->setChecked(false);
        prompts().critical(numbers.error());
        emit gathered();
        return;
    }
    if (!numbers->isEmpty()) {
        // Added at the end, where the box's text may have grown meanwhile; the box lays out
        // only the lines it shows.
        QTextCursor end(Text1->document());
        end.movePosition(QTextCursor::End);
        end.insertText(SmsRecipients::separatorBefore(recipientTail()) + *numbers);
        Text1->moveCursor(QTextCursor::End);
    }
    emit gathered();
}

QString SMSsend::recipientTail() const
{
    const QTextDocument *doc = Text1->document();
    // The last character is the document's own end of paragraph.
    for (int at = doc->characterCount() - 2; at >= 0; --at) {
        if (!doc->characterAt(at).isSpace()) {
            QTextCursor tail(Text1->document());
            tail.setPosition(at);
            tail.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            return tail.selectedText();
        }
    }
    return {};
}

void SMSsend::addCurrentRow()
{
    // Without a current row or a number in it there is nothing to add (not even a ";").
    const QModelIndex at = DataGrid1->currentIndex();
    if (!at.isValid())
        return;
    const QString mobile = DataGrid1->cell(at.row(), 6).toString();
    if (!SmsRecipients::hasNumber(mobile))
        return;
    Text1->setPlainText(SmsRecipients::addNumber(Text1->toPlainText(), mobile.trimmed()));
    Text1->moveCursor(QTextCursor::End);
}

void SMSsend::sendAtOnceChosen()
{
    if (!Option1->isChecked())
        return;
    Option2->setChecked(false);
    Text3->hide();
}

void SMSsend::sendLaterChosen()
{
    Option1->setChecked(false);
    if (!Option2->isChecked())
        return;
    Text3->setEnabled(true);
    Text3->show();
    Text3->setText(FollowUpDates::shown(appClock().now().addSecs(10 * 60)));
}

void SMSsend::send()
{
    if (Text1->toPlainText().trimmed().isEmpty()) {
        prompts().message(QStringLiteral("发送手机号不能为空"));
        return;
    }
    const QString content = Text2->toPlainText();
    if (content.trimmed().isEmpty()) {
        prompts().message(QStringLiteral("发送内容不能为空"));
        return;
    }
    std::optional<QDateTime> sendAt;
    if (Option2->isChecked()) {
        sendAt = FollowUpDates::parse(Text3->text());
        if (!sendAt) {
            prompts().message(QStringLiteral("定时发送时间非法"));
            return;
        }
    }
    // A file that cannot be opened: the queue reports that it cannot be written.
    const QSqlDatabase smsDb = Db::sms();
    const Status queued = SmsQueue::QueueSmsMessage(smsDb, Operator::current().name, appClock().today(),
        SmsQueue::recipientsFromNumberBox(Text1->toPlainText()), content, sendAt);
    // The boxes keep what was typed either way: sent again, or put right and sent.
    prompts().message(queued ? QStringLiteral("信息已发送到短讯列队！") : queued.error());
}

void SMSsend::clearBoxes()
{
    Text1->clear();
    Text2->clear();
}

void SMSsend::limitMessage(int position, int added)
{
    const int excess = int(Text2->document()->characterCount() - 1) - kMessageLimit;
    if (excess <= 0 || added <= 0)
        return;
    // Whatever does not fit is cut from the end of what was just typed or pasted.
    const int end = position + added;
    QTextCursor cut(Text2->document());
    cut.setPosition(std::max(position, end - excess));
    cut.setPosition(end, QTextCursor::KeepAnchor);
    cut.removeSelectedText();
}

void SMSsend::showWidth()
{
    QString copy = Text2->toPlainText();
    Label3->setText(QStringLiteral("字数：") + QString::number(TicketComposer::CheckStringLength(copy)));
}
