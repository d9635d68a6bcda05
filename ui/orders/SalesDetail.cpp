/*
 * Shows one stored order in a fixed-size dialog and lets the user change it or hand it over for
 * delivery. openCurrent is the way in: it reuses an open window or builds one, and load fills the
 * boxes, the line grid and the totals from the database row. m_orderId ties the window to that
 * row, 0 meaning nothing is loaded, and m_readFailure separates a failed read from an order that
 * is gone. Saving and dispatching each collect the boxes into a plain request, pass it to
 * OrderEditSave or OrderDispatch, go on to the ticket, and close only after success.
 */
#include "SalesDetail.h"

#include "DishMenu.h"
#include "OrderButton.h"
#include "TicketPrinter.h"
#include "orders/OrderDispatch.h"

#include "core/AppState.h"
#include "core/Database.h"
#include "core/Rights.h"
#include "core/Seams.h"
#include "core/SharedHelpers.h"
#include "ui/core/ListHelpers.h"
#include "ui/core/OnceAction.h"
#include "ui/core/Twips.h"
#include "ui/core/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using Twips::place;

// The constructor does the first load itself, so the creator must check isLoaded before showing
// the window.
SalesDetail::SalesDetail(QWidget *parent)
    : OrderWindow(OrderWindowKind::Detail, parent)
{
    setObjectName(QStringLiteral("SalesDetail"));
    // Qt deletes a closed window later, from the event loop, so a closed one can still exist for a
    // moment; openCurrent allows for that.
    setAttribute(Qt::WA_DeleteOnClose);

    companyname = box(this, "companyname");
    mobil = box(this, "mobil");
    tel = box(this, "tel");
    salesdate = box(this, "salesdate");
    Custadd = combo(this, "Custadd", true);
    industry = combo(this, "industry", false);
    SMStz = check(this, "SMStz", QStringLiteral("短讯通知"));
    orderno = box(this, "orderno");
    orderno->setReadOnly(true);
    invoicetype = check(this, "invoicetype", QStringLiteral("提供发票"));
    HtContent = new QPlainTextEdit(this);
    HtContent->setObjectName(QStringLiteral("HtContent"));
    Combo2 = combo(this, "Combo2", true);
    Combo2->addItems(deliveryTimePhrases());
    // Filling an empty combo box selects its first entry; -1 leaves no phrase chosen.
    Combo2->setCurrentIndex(-1);
    ckflag = check(this, "ckflag", QStringLiteral("打印"));
    ckflag->setChecked(true);
    KH_ID = box(this, "KH_ID");
    KH_ID->hide();
    SelIndex = box(this, "SelIndex");
    SelIndex->setText(QStringLiteral("0"));
    SelIndex->hide();
    command1 = new OrderButton(QStringLiteral("command1"), QStringLiteral("保存"), this);
    Image6 = new OrderButton(QStringLiteral("Image6"), QStringLiteral("立即配送"), this);

    // Customer and delivery fields at the top left, laid out as in the new order window.
    Twips::labelAt(this, QStringLiteral("客户名"), 120, 240);
    place(companyname, 960, 240, 2295, 285);
    Twips::labelAt(this, QStringLiteral("手  机"), 3840, 240);
    place(mobil, 4560, 240, 2775, 285);
    Twips::labelAt(this, QStringLiteral("销售日期"), 120, 600);
    place(salesdate, 960, 600, 2295, 285);
    Twips::labelAt(this, QStringLiteral("电  话"), 3840, 600);
    place(tel, 4560, 600, 2775, 285);
    Twips::labelAt(this, QStringLiteral("送餐地址"), 120, 960);
    place(Custadd, 960, 960, 4575, 300);
    Twips::labelAt(this, QStringLiteral("配送员"), 6000, 960);
    place(industry, 6720, 960, 975, 300);
    FormSkin::fitBox(industry, FormSkin::Usual::Name);
    Twips::labelAt(this, QStringLiteral("流水号"), 3360, 1320);
    place(orderno, 3960, 1320, 1575, 285);
    place(SMStz, 6120, 1320, 1095, 375);
    Twips::labelAt(this, QStringLiteral("备   注"), 120, 1680);
    place(HtContent, 960, 1680, 5295, 375);
    place(Combo2, 6360, 1680, 855, 300);
    // Buttons to the right of the grid, print box, invoice box and dispatch at the bottom left.
    place(command1, 7440, 4200, 735, 330);
    place(ckflag, 240, 8130, 735, 375);
    place(invoicetype, 1080, 8130, 1215, 375);
    place(Image6, 2520, 8130, 1095, 330);

    OnceAction::connect(command1, [this] { saveClicked(); });
    OnceAction::connect(Image6, [this] { dispatchClicked(); });
    connect(Combo2, &QComboBox::activated, this, &SalesDetail::remarkPicked);

    setFixedDialog(13155, 8595);

    // The load: the lists, then the order. An order that cannot be read is told by the
    // opener, and a list that failed beside it failed for the same reason: one message.
    const Status lists
        = FirstListFailure({ m_lines->fillRequestList(), FillListFromTable(QStringLiteral("industry"), industry) });
    industry->setCurrentIndex(-1);
    FollowListTable(QStringLiteral("industry"), industry);
    // load has to stay on the left, because m_readFailure says nothing about this order until it
    // has run. When the row is gone, load returns false with an empty reason, and list failures
    // are still told.
    if (load(app().CurrentRecordId) || m_readFailure.isEmpty())
        TellListFailures({ lists });
}

bool SalesDetail::load(qint64 orderId)
{
    // Three outcomes are possible: an error, a successful read without a row, and a row. Only the
    // error returns before any box is touched.
    const Result<std::optional<StoredOrder>> read = StoredOrder::load(Db::main(), orderId);
    if (!read) {
        // Nothing read, nothing changed: the window keeps the order it shows (none at its
        // load, so it is not shown), and its opener tells why.
        m_readFailure = read.error();
        return false;
    }
    m_readFailure.clear();
    const std::optional<StoredOrder> &order = *read;
    // A missing row sets the id to 0, which isLoaded reports as not loaded, and the default
    // StoredOrder below then overwrites what the boxes held before.
    m_orderId = order ? orderId : 0;
    const StoredOrder o = order.value_or(StoredOrder {});

    KH_ID->setText(o.customer ? o.companyKey : QString());
    const TicketCustomer c = o.customer.value_or(TicketCustomer {});
    setWindowTitle(QStringLiteral("修改") + o.orderNo + QLatin1Char('-') + c.name);
    Custadd->setEditText(c.address);
    companyname->setText(c.name);
    tel->setText(c.tel);
    mobil->setText(c.mobil);

    orderno->setText(o.orderNo);
    // The name must match exactly, including case. A stored name that is not in the list gives -1,
    // so nobody is selected and chosenDeliveryPerson returns nothing.
    industry->setCurrentIndex(industry->findText(o.salesConnect, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    salesdate->setText(shownDateText(o.salesDate)); // read back as ISO on save
    HtContent->setPlainText(o.description);
    invoicetype->setChecked(o.invoice);

    // The lines go in before the totals, so the stored amounts are the last thing written to the
    // total boxes.
    m_lines->setLines(o.lines);
    // The stored totals stand until a line changes.
    totalMx->setText(o.total);
    receivemoney->setText(o.received);
    m_menu->showAll();
    return order.has_value();
}

SalesDetail *SalesDetail::openCurrent()
{
    const qint64 id = app().CurrentRecordId;
    WindowRegistry &registry = WindowRegistry::instance();
    SalesDetail *open = registry.find<SalesDetail>();
    if (open && !open->isVisible())
        open = nullptr; // closed, about to go
    if (open) {
        // The same order is not read again, so unsaved edits survive. With order 12 open, choosing
        // 12 skips load, while choosing 15 loads it over the fields of 12.
        if (open->orderId() != id && !open->load(id)) {
            // An order that could not be read leaves the open one as it stands, edits and all.
            const QString why = open->m_readFailure;
            // An empty reason means the row is gone and load has already cleared the window, so
            // there is nothing left to keep open.
            if (why.isEmpty())
                open->close();
            prompts().critical(why.isEmpty() ? OrderEditSave::kOrderGone : why);
            return nullptr;
        }
        WindowRegistry::bringToFront(open);
        return open;
    }
    auto *w = new SalesDetail;
    if (!w->isLoaded()) {
        // The reason is copied out first because it lives in the window being deleted.
        const QString why = w->m_readFailure;
        delete w;
        prompts().critical(why.isEmpty() ? OrderEditSave::kOrderGone : why);
        return nullptr;
    }
    registry.add(w);
    registry.present(w);
    return w;
}

// Keeps "nobody selected" apart from a selected name: the save passes the missing value on as it
// is, the dispatch turns it into an empty string.
std::optional<QString> SalesDetail::chosenDeliveryPerson() const
{
    if (industry->currentIndex() < 0)
        return std::nullopt;
    return industry->currentText();
}

// Appends the phrase directly to the remark, with no separator: "A" followed by "B" becomes "AB".
// The activated signal also fires when the same entry is picked again, so picking twice appends
// twice.
void SalesDetail::remarkPicked(int)
{
    const QString text = Combo2->currentText();
    if (!text.isEmpty())
        HtContent->setPlainText(HtContent->toPlainText() + text);
}

// Both failure paths return before close, so the window stays open with the user's edits and the
// save can be tried again.
void SalesDetail::saveClicked()
{
    OrderEdit edit;
    edit.orderId = m_orderId;
    edit.deliveryPerson = chosenDeliveryPerson();
    edit.salesDate = salesdate->text();
    edit.total = totalMx->text();
    edit.received = receivemoney->text();
    edit.description = HtContent->toPlainText();
    edit.invoice = invoicetype->isChecked();
    edit.lines = m_lines->lines();

    const QSqlDatabase db = Db::main();
    if (const QString why = Db::openFailure(db); !why.isEmpty()) {
        prompts().critical(why, OrderEditSave::kTitle);
        return;
    }
    const Result<SavedEdit> saved = OrderEditSave(db, appClock()).save(Operator::current(), edit);
    if (!saved) {
        prompts().critical(saved.error(), OrderEditSave::kTitle);
        return;
    }
    prompts().message(OrderEditSave::kSaved);
    // Printing comes after the stored save, so a printing problem does not undo the changes. The
    // ticket comes from the save's result, not from the boxes.
    printTicket(ckflag->isChecked(), TicketForm::Edit, saved->ticket, saved->ticketFailure, saved->settings,
        OrderEditSave::kTitle);
    close();
}

// Sends the lines, total and remark as they stand in the window, so changes not yet saved go along
// with the dispatch. A failure leaves the window open.
void SalesDetail::dispatchClicked()
{
    DispatchRequest request;
    request.orderId = m_orderId;
    request.deliveryPerson = chosenDeliveryPerson().value_or(QString());
    request.lines = m_lines->lines();
    request.total = totalMx->text();
    request.remark = HtContent->toPlainText();

    const QSqlDatabase db = Db::main();
    if (const QString why = Db::openFailure(db); !why.isEmpty()) {
        prompts().critical(why);
        return;
    }
    const Result<Dispatched> done = OrderDispatch(db, appClock()).dispatch(request);
    if (!done) {
        prompts().critical(done.error());
        return;
    }
    prompts().message(OrderEditSave::kSaved);
    printTicket(ckflag->isChecked(), TicketForm::Dispatch, done->ticket, done->ticketFailure, done->settings, {});
    copyTicket(ckflag->isChecked(), done->ticket, done->ticketNotCopied, {});
    close();
}
