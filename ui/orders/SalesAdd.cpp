#include "SalesAdd.h"

#include "DishMenu.h"
#include "OrderButton.h"
#include "TicketPrinter.h"
#include "orders/DeliveryOrderSave.h"
#include "orders/OrderNumbering.h"
#include "orders/PeriodDiscount.h"

#include "core/AppState.h"
#include "core/Database.h"
#include "core/Rights.h"
#include "core/Seams.h"
#include "core/SharedHelpers.h"
#include "ui/core/ListHelpers.h"
#include "ui/core/OnceAction.h"
#include "ui/core/Twips.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

using Twips::place;

namespace
{

const QString kNoCustomer = QStringLiteral("找不到客户记录");

// The first line of what the operator reads when the order's customer could not be read.
const QString kCustomerNotRead = QStringLiteral(
    "这张订单的客户资料没有读出，客户名、电话和送餐地址都没有显示。保存时订单仍记在这位客户名下，客户资料不会被改动。");
// The same, for the caller whose customer the intake could not read either.
const QString kCallerNotRead
    = QStringLiteral("客户资料暂时读不出：来电号码 %1 的客户没有显示。保存时订单记在有这个号码的"
                     "客户名下，不会另建客户（没有这样的客户才新建）。");
const QString kDiscountNotRead
    = QStringLiteral("时段折扣没有读出，折扣框显示100（不打折）；如有折扣，请在“时段折扣”框中输入。");

// One message for the reads of the load that failed: each one's line, then each reason
// once (they fail together, for one reason, when the file cannot be read).
QString loadFailures(const QList<std::pair<QString, QString>> &failed)
{
    QStringList lines;
    QStringList reasons;
    for (const auto &[line, reason] : failed) {
        lines.append(line);
        if (!reasons.contains(reason))
            reasons.append(reason);
    }
    return (lines + reasons).join(QLatin1Char('\n'));
}

QToolButton *picture(QWidget *parent, const char *name, const QString &tip, QStyle::StandardPixmap icon)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    b->setIcon(parent->style()->standardIcon(icon));
    return b;
}

}

SalesAdd::SalesAdd(QWidget *parent, std::optional<QString> customerKey)
    : OrderWindow(OrderWindowKind::NewDelivery, parent)
    , m_handedKey(std::move(customerKey))
{
    setObjectName(QStringLiteral("SalesAdd"));
    setWindowTitle(QStringLiteral("新建订餐记录"));
    setAttribute(Qt::WA_DeleteOnClose);

    companyname = box(this, "companyname");
    Image7 = picture(this, "Image7", QStringLiteral("点击显示客户详细资料"), QStyle::SP_FileDialogInfoView);
    mobil = box(this, "mobil");
    salesdate = box(this, "salesdate");
    tel = box(this, "tel");
    Custadd = combo(this, "Custadd", true);
    Image6 = picture(this, "Image6", QStringLiteral("点此可快选预设地址"), QStyle::SP_ArrowDown);
    industry = combo(this, "industry", false);
    orderno = box(this, "orderno");
    SMStz = check(this, "SMStz", QStringLiteral("短讯通知"));
    setadd = combo(this, "setadd", false);
    setadd->hide();
    setadd->installEventFilter(this);
    HtContent = new QPlainTextEdit(this);
    HtContent->setObjectName(QStringLiteral("HtContent"));
    Combo2 = combo(this, "Combo2", true);
    Combo2->addItems(deliveryTimePhrases());
    Combo2->setCurrentIndex(-1);
    invoicetype = check(this, "invoicetype", QStringLiteral("提供发票"));
    ckflag = check(this, "ckflag", QStringLiteral("打印"));
    ckflag->setChecked(true);
    command1 = new OrderButton(QStringLiteral("command1"), QStringLiteral("保存"), this);

    KH_ID = box(this, "KH_ID");
    KH_ID->hide();
    khid = box(this, "khid");
    khid->setText(QStringLiteral("0"));
    khid->hide();
    SelIndex = box(this, "SelIndex");
    SelIndex->setText(QStringLiteral("0"));
    SelIndex->hide();

    Twips::labelAt(this, QStringLiteral("客户名"), 240, 240);
    place(companyname, 960, 240, 2295, 285);
    place(Image7, 3360, 200, 360, 360);
    Twips::labelAt(this, QStringLiteral("手  机"), 3840, 240);
    place(mobil, 4560, 240, 2775, 285);
    Twips::labelAt(this, QStringLiteral("开单日期"), 120, 600);
    place(salesdate, 960, 600, 2295, 285);
    Twips::labelAt(this, QStringLiteral("电  话"), 3840, 600);
    place(tel, 4560, 600, 2775, 285);
    Twips::labelAt(this, QStringLiteral("送餐地址"), 120, 960);
    place(Custadd, 960, 960, 4575, 300);
    place(Image6, 5600, 1040, 195, 195);
    Twips::labelAt(this, QStringLiteral("配送员"), 5880, 960);
    place(industry, 6720, 960, 975, 300);
    FormSkin::fitBox(industry, FormSkin::Usual::Name);
    Twips::labelAt(this, QStringLiteral("流水号"), 3360, 1320);
    place(orderno, 3960, 1320, 1575, 285);
    place(SMStz, 6120, 1320, 1095, 375);
    place(setadd, 5640, 1320, 1575, 300);
    Twips::labelAt(this, QStringLiteral("备   注"), 120, 1680);
    place(HtContent, 960, 1680, 5295, 375);
    place(Combo2, 6360, 1680, 855, 300);
    place(invoicetype, 840, 6480, 1215, 255);
    place(ckflag, 840, 6960, 735, 255);
    place(command1, 3120, 7080, 735, 330);
    // Raised a little from 8160 so that both of its lines stay inside the window. The save
    // leaves the ticket on the clipboard, and the note says so.
    QLabel *note = Twips::labelAt(this,
        QStringLiteral("注：保存后，订单小票的内容会自动复制到系统剪贴板，用户可直接粘贴到飞信软件或QQ软件里，"
                       "将小票内容免费发送到配送员的手机上"),
        240, 8000);
    note->setObjectName(QStringLiteral("clipboardNote"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("background: transparent; ") + FormSkin::textColourRule(FormSkin::noteColour()));
    place(note, 240, 8000, 7215, 615);

    OnceAction::connect(command1, [this] { saveClicked(); });
    connect(invoicetype, &QCheckBox::clicked, this, &SalesAdd::invoiceClicked);
    connect(Combo2, &QComboBox::activated, this, &SalesAdd::deliveryTimePicked);
    connect(setadd, &QComboBox::activated, this, &SalesAdd::presetAddressPicked);
    connect(Image6, &QToolButton::clicked, setadd, &QWidget::show);
    connect(Image7, &QToolButton::clicked, this, &SalesAdd::customerIconClicked);

    setFixedDialog(13275, 8640);
    load();
}

SalesAdd *SalesAdd::openOrdinary()
{
    WindowRegistry &registry = WindowRegistry::instance();
    for (QWidget *w : registry.windows()) {
        auto *open = qobject_cast<SalesAdd *>(w);
        if (open && open->isOrdinary()) {
            WindowRegistry::bringToFront(open);
            return open;
        }
    }
    SalesAdd *w = registry.openNew<SalesAdd>();
    w->m_ordinary = true;
    return w;
}

SalesAdd *SalesAdd::openForCustomer(const QString &key)
{
    WindowRegistry &registry = WindowRegistry::instance();
    bool ordinaryOpen = false;
    for (QWidget *w : registry.windows()) {
        auto *open = qobject_cast<SalesAdd *>(w);
        if (!open || !open->isVisible())
            continue; // closed, about to go
        if (open->KH_ID->text() == key) {
            WindowRegistry::bringToFront(open);
            return open;
        }
        ordinaryOpen = ordinaryOpen || open->isOrdinary();
    }
    SalesAdd *w = registry.openNew<SalesAdd>(static_cast<QWidget *>(nullptr), std::optional<QString>(key));
    w->m_ordinary = !ordinaryOpen;
    return w;
}

SalesAdd *SalesAdd::openForCall()
{
    SalesAdd *w = WindowRegistry::instance().openNew<SalesAdd>();
    w->m_callInstance = true;
    return w;
}

void SalesAdd::load()
{
    // Lists whose table cannot be read stay empty, and the operator is told.
    const Status lists
        = FirstListFailure({ FillListFromTable(QStringLiteral("industry"), industry), m_menu->fillCategoryList(),
            FillListFromTable(QStringLiteral("chargetype"), setadd), m_lines->fillRequestList() });
    industry->setCurrentIndex(-1);
    FollowListTable(QStringLiteral("industry"), industry);
    setadd->setCurrentIndex(-1);
    FollowListTable(QStringLiteral("chargetype"), setadd);
    // Periods that cannot be read: no discount shown, which the operator may change.
    const Result<QString> discount = PeriodDiscount::CurrentPeriodDiscount(Db::main(), appClock().now().time());
    Allzk->setText(discount ? *discount : PeriodDiscount::noDiscount());

    KH_ID->setText(m_handedKey.value_or(app().CurrentCustomerKey));
    app().CurrentCustomerKey.clear();

    const auto showCustomer = [this](const OrderCustomer &c) {
        setWindowTitle(c.caption());
        companyname->setText(c.name);
        Custadd->addItems(c.addresses);
        Custadd->setEditText(c.address1);
        tel->setText(c.tel);
        mobil->setText(c.mobil);
        industry->setCurrentIndex(industry->findText(c.industry, Qt::MatchExactly | Qt::MatchCaseSensitive));
        khid->setText(QString::number(c.id));
    };
    Result<std::optional<OrderCustomer>> customer { std::nullopt };
    QString customerNotRead = kCustomerNotRead;
    if (!KH_ID->text().isEmpty()) {
        // A customer that cannot be read keeps its key: the save looks the key up in its
        // own transaction, so the empty boxes neither stand for the customer nor change it.
        customer = OrderCustomer::load(Db::main(), KH_ID->text());
        if (customer && *customer)
            showCustomer(**customer);
    } else {
        const QString caller = app().PhoneID;
        // The intake could not read the caller's customer: read by the number now.
        if (const QString unread = app().UnreadCallerNumber; !unread.isEmpty() && !m_handedKey) {
            customer = OrderCustomer::loadByNumber(Db::main(), unread);
            if (customer) {
                app().UnreadCallerNumber.clear(); // taken, as the key would have been
            } else {
                m_unreadCaller = unread;
                customerNotRead = kCallerNotRead.arg(unread);
            }
        }
        if (customer && *customer) {
            KH_ID->setText((*customer)->key);
            showCustomer(**customer);
        } else {
            (caller.size() == 11 ? mobil : tel)->setText(caller);
        }
    }

    salesdate->setText(shownDateText(isoMoment(appClock().now()))); // read back as ISO on save
    // The box stays empty for a counter that cannot be read; the save numbers the order then.
    const Result<QString> number = OrderNumbering(Db::main(), appClock()).prepare();
    orderno->setText(number ? *number : QString());
    m_menu->setCustomerKeySource([this] { return KH_ID->text(); });
    m_menu->showAll();
    m_lines->buildEmptyGrid();

    // One message for all that failed: a failed list alone is told as the other windows tell it.
    QList<std::pair<QString, QString>> failed;
    if (!customer)
        failed.append({ customerNotRead, customer.error() });
    if (!discount)
        failed.append({ kDiscountNotRead, discount.error() });
    if (failed.isEmpty()) {
        TellListFailures({ lists });
        return;
    }
    if (!lists) {
        // The list's message is its line, then its reason, which may be one told already.
        const QString listText = lists.error();
        failed.append({ listText.section(QLatin1Char('\n'), 0, 0), listText.section(QLatin1Char('\n'), 1) });
    }
    m_customerReadFailure = customer ? QString() : loadFailures({ failed.first() });
    prompts().critical(loadFailures(failed), DeliveryOrderSave::kTitle);
}

void SalesAdd::invoiceClicked()
{
    applyInvoiceNote(HtContent, invoicetype->isChecked());
}

void SalesAdd::deliveryTimePicked(int index)
{
    const QString phrase = index >= 0 ? Combo2->itemText(index) : QString();
    if (!phrase.isEmpty())
        HtContent->setPlainText(HtContent->toPlainText() + phrase);
}

void SalesAdd::presetAddressPicked(int index)
{
    if (index >= 0)
        Custadd->setEditText(Custadd->currentText() + setadd->itemText(index));
    setadd->hide();
}

void SalesAdd::takeCustomer(const QString &key, const QString &deliveryPerson)
{
    KH_ID->setText(key);
    m_customerReadFailure.clear(); // another customer now
    m_unreadCaller.clear();
    const int i = industry->findText(deliveryPerson, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i >= 0)
        industry->setCurrentIndex(i);
}

void SalesAdd::customerIconClicked()
{
    if (!m_customerReadFailure.isEmpty()) {
        // Not "no customer": there is one, which could not be read.
        prompts().critical(m_customerReadFailure, DeliveryOrderSave::kTitle);
        return;
    }
    app().CurrentRecordId = khid->text().toInt();
    if (app().CurrentRecordId == 0) {
        prompts().message(kNoCustomer);
        return;
    }
    WindowOpeners::open(QStringLiteral("frmCustDetail"));
}

bool SalesAdd::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the fragment list hides it; opening its own drop-down does not count.
    if (watched == setadd && event->type() == QEvent::FocusOut
        && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
        setadd->hide();
    return SkinnedWindow::eventFilter(watched, event);
}

void SalesAdd::saveClicked()
{
    DeliveryOrderInput order;
    order.customerKey = KH_ID->text();
    order.unreadCaller = m_unreadCaller;
    order.name = companyname->text();
    order.tel = tel->text();
    order.mobil = mobil->text();
    order.address = Custadd->currentText();
    order.shownNumber = orderno->text();
    order.salesDate = salesdate->text();
    order.deliveryPerson = industry->currentText();
    order.total = totalMx->text();
    order.received = receivemoney->text();
    order.remark = HtContent->toPlainText();
    order.invoice = invoicetype->isChecked();
    order.notifyCourier = SMStz->isChecked();
    order.lines = m_lines->lines();

    const QSqlDatabase db = Db::main();
    if (const QString why = Db::openFailure(db); !why.isEmpty()) {
        prompts().critical(DeliveryOrderSave::kFailed + why, DeliveryOrderSave::kTitle);
        return;
    }
    DeliveryOrderSave saver(db, appClock());
    const Operator op = Operator::current();
    const Result<SavedDeliveryOrder> saved = saver.save(op, order);
    if (!saved) {
        prompts().critical(saved.error(), DeliveryOrderSave::kTitle);
        return;
    }
    KH_ID->setText(saved->customerKey);
    orderno->setText(saved->orderNo);
    prompts().information(DeliveryOrderSave::kSaved, DeliveryOrderSave::kTitle);
    printTicket(ckflag->isChecked(), TicketForm::Delivery, saved->ticket, saved->ticketFailure, saved->settings,
        DeliveryOrderSave::kTitle);
    copyTicket(ckflag->isChecked(), saved->ticket, saved->ticketNotCopied, DeliveryOrderSave::kTitle);
    if (saved->notifyCourier) {
        // A file that cannot be opened: the queue reports that it cannot be written.
        const QSqlDatabase smsDb = Db::sms();
        const Status queued = saver.queueNotice(smsDb, op, *saved);
        if (!queued)
            prompts().warning(queued.error(), DeliveryOrderSave::kTitle);
    }
    close();
}
