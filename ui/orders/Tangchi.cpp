/*
 * Takes a dine-in order from an empty form to a stored order with its ticket. The constructor
 * builds the boxes and then calls load, which fills the lists, sets the starting values and
 * proposes an order number. On save the boxes are collected into a DineInOrder and given to
 * DineInSave; the table and number it returns are shown before the ticket is printed and copied.
 * The window closes only when the save succeeded.
 */
#include "Tangchi.h"

#include "DishMenu.h"
#include "OrderButton.h"
#include "TicketPrinter.h"
#include "orders/OrderNumbering.h"

#include "core/AppState.h"
#include "core/Database.h"
#include "core/Rights.h"
#include "core/Seams.h"
#include "core/SharedHelpers.h"
#include "ui/core/ListHelpers.h"
#include "ui/core/OnceAction.h"
#include "ui/core/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using Twips::place;

Tangchi::Tangchi(QWidget *parent)
    : OrderWindow(OrderWindowKind::DineIn, parent)
{
    setObjectName(QStringLiteral("Tangchi"));
    setWindowTitle(QStringLiteral("堂吃开单"));
    setAttribute(Qt::WA_DeleteOnClose);

    salesdate = box(this, "salesdate");
    Text3 = box(this, "Text3");
    Text3->setAlignment(Qt::AlignCenter);
    orderno = box(this, "orderno");
    invoicetype = check(this, "invoicetype", QStringLiteral("提供发票"));
    HtContent = new QPlainTextEdit(this);
    HtContent->setObjectName(QStringLiteral("HtContent"));
    ckflag = check(this, "ckflag", QStringLiteral("打印"));
    ckflag->setChecked(true);
    command1 = new OrderButton(QStringLiteral("command1"), QStringLiteral("保存"), this);
    KH_ID = box(this, "KH_ID");
    KH_ID->hide();

    Twips::labelAt(this, QStringLiteral("开单日期"), 120, 360);
    place(salesdate, 960, 360, 2295, 285);
    Twips::labelAt(this, QStringLiteral("餐台号"), 3360, 360);
    place(Text3, 3960, 360, 1575, 285);
    Twips::labelAt(this, QStringLiteral("流水号"), 3360, 720);
    place(orderno, 3960, 720, 1575, 285);
    place(invoicetype, 5640, 720, 1215, 255);
    Twips::labelAt(this, QStringLiteral("备   注"), 120, 1200);
    place(HtContent, 960, 1080, 5295, 375);
    place(ckflag, 240, 7560, 735, 375);
    place(command1, 6240, 7680, 735, 330);

    OnceAction::connect(command1, [this] { saveClicked(); });
    // clicked fires for the user's own clicks only, not when code calls setChecked.
    connect(invoicetype, &QCheckBox::clicked, this, &Tangchi::invoiceClicked);

    setFixedDialog(13125, 8580);
    // Comes last because load writes into the boxes created above.
    load();
}

void Tangchi::load()
{
    TellListFailures({ m_menu->fillCategoryList(), m_lines->fillRequestList() });
    Allzk->setText(QStringLiteral("100"));
    KH_ID->setText(DineInSave::kCustomerKey);
    // Drops a customer still waiting for an order window, so that the next delivery order opened
    // without a customer does not pick up that key.
    app().CurrentCustomerKey.clear();
    salesdate->setText(shownDateText(isoMoment(appClock().now()))); // read back as ISO on save
    // The box stays empty for a counter that cannot be read; the save numbers the order then.
    const Result<QString> number = OrderNumbering(Db::main(), appClock()).prepare();
    orderno->setText(number ? *number : QString());
    m_menu->showAll();
    m_lines->buildEmptyGrid();
}

void Tangchi::invoiceClicked()
{
    applyInvoiceNote(HtContent, invoicetype->isChecked());
}

// The connection check and the save both return early on failure, leaving the form filled for
// another attempt.
void Tangchi::saveClicked()
{
    DineInOrder order;
    // This is only the number on screen and may be empty when load could not prepare one. The
    // number that counts is the one the save returns.
    order.shownNumber = orderno->text();
    order.table = Text3->text();
    order.salesDate = salesdate->text();
    order.total = totalMx->text();
    order.received = receivemoney->text();
    order.description = HtContent->toPlainText();
    order.invoice = invoicetype->isChecked();
    order.lines = m_lines->lines();

    const QSqlDatabase db = Db::main();
    if (const QString why = Db::openFailure(db); !why.isEmpty()) {
        prompts().critical(why, DineInSave::kTitle);
        return;
    }
    const Result<SavedDineIn> saved = DineInSave(db, appClock()).save(Operator::current(), order);
    if (!saved) {
        prompts().critical(saved.error(), DineInSave::kTitle);
        return;
    }
    // The boxes take over the table and number as stored, which can differ from what was typed or
    // proposed, before the success message appears over them.
    Text3->setText(saved->table);
    orderno->setText(saved->orderNo);
    prompts().information(DineInSave::kSaved, DineInSave::kTitle);
    // The order is already stored here, so a ticket that cannot be printed does not cost the
    // order.
    printTicket(ckflag->isChecked(), TicketForm::DineIn, saved->ticket, saved->ticketFailure, saved->settings,
        DineInSave::kTitle);
    copyTicket(ckflag->isChecked(), saved->ticket, saved->ticketNotCopied, DineInSave::kTitle);
    close();
}
