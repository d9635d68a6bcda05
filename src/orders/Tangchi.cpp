/*
 * Builds the dine-in order window, fills it with start values and saves the order typed into it.
 * The constructor first creates the line editor and the dish menu and keeps pointers to their
 * widgets, then adds its own boxes, places them and calls load. A save gathers the widgets'
 * contents into one DineInOrder and leaves the storing to DineInSave. Only after a successful save
 * are the boxes updated, the ticket printed if ticked, and the window closed.
 */
#include "Tangchi.h"

#include "DishMenu.h"
#include "OrderButton.h"
#include "OrderLineEditor.h"
#include "OrderNumbering.h"
#include "PendingOrders.h"
#include "TicketPrinter.h"

#include "core/AppState.h"
#include "core/Database.h"
#include "core/Seams.h"
#include "core/SharedHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

using FormSkin::px;

namespace
{

const QString kInvoiceNote = QStringLiteral("要求提供发票");

void place(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(px(left), px(top), px(width), px(height));
}

void label(QWidget *parent, const QString &text, int left, int top)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("background: transparent;"));
    l->adjustSize();
    // The 2 is added after px, so it is a fixed number of pixels and not a layout unit.
    l->move(px(left), px(top) + 2);
}

QLineEdit *box(QWidget *parent, const char *name)
{
    auto *b = new QLineEdit(parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QCheckBox *check(QWidget *parent, const char *name, const QString &caption)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    // Check boxes carry the painted background colour.
    c->setStyleSheet(QStringLiteral("QCheckBox { background: rgb(239, 247, 255); }"));
    return c;
}

}

Tangchi::Tangchi(QWidget *parent)
    : SkinnedWindow(parent)
{
    setObjectName(QStringLiteral("Tangchi"));
    setWindowTitle(QStringLiteral("堂吃开单"));
    // Closing the window also deletes it, so no caller may keep the pointer past close().
    setAttribute(Qt::WA_DeleteOnClose);

    // The line editor has to come first because DishMenu is given it. The public fields set below
    // are second names for the helpers' widgets: saveClicked reads the total through totalMx,
    // which belongs to the editor's set.
    m_lines = new OrderLineEditor(this, OrderWindowKind::DineIn);
    MSFlexGrid1 = m_lines->MSFlexGrid1;
    Text1 = m_lines->Text1;
    combo1 = m_lines->combo1;
    Image5 = m_lines->Image5;
    totalMx = m_lines->totalMx;
    receivemoney = m_lines->receivemoney;
    Allzk = m_lines->Allzk;
    m_menu = new DishMenu(this, OrderWindowKind::DineIn, m_lines);
    datagrid3 = m_menu->datagrid3;
    productNO = m_menu->productNO;
    product = m_menu->product;
    productPrice = m_menu->productPrice;
    Image3 = m_menu->Image3;
    Image4 = m_menu->Image4;
    ListView1 = m_menu->ListView1;
    Text2 = m_menu->Text2;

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

    label(this, QStringLiteral("开单日期"), 120, 360);
    place(salesdate, 960, 360, 2295, 285);
    label(this, QStringLiteral("餐台号"), 3360, 360);
    place(Text3, 3960, 360, 1575, 285);
    label(this, QStringLiteral("流水号"), 3360, 720);
    place(orderno, 3960, 720, 1575, 285);
    place(invoicetype, 5640, 720, 1215, 255);
    label(this, QStringLiteral("备   注"), 120, 1200);
    place(HtContent, 960, 1080, 5295, 375);
    place(ckflag, 240, 7560, 735, 375);
    place(command1, 6240, 7680, 735, 330);

    connect(command1, &QPushButton::clicked, this, &Tangchi::saveClicked);
    // The signal is clicked and not toggled, so setting the box from code leaves the remark alone.
    connect(invoicetype, &QCheckBox::clicked, this, &Tangchi::invoiceClicked);

    setFixedDialog(13125, 8580);
    // This comes last because load writes into widgets of both helpers and of the window itself.
    load();
}

void Tangchi::load()
{
    m_menu->fillCategoryList();
    m_lines->fillRequestList();
    Allzk->setText(QStringLiteral("100"));
    KH_ID->setText(DineInSave::kCustomerKey);
    // This key is application-wide state: opening the window drops whichever customer was current.
    app().CurrentCustomerKey.clear();
    salesdate->setText(isoMoment(appClock().now()));
    const Result<QString> number = OrderNumbering(Db::main(), appClock()).prepare();
    // Without a number the box starts empty and the window still opens.
    orderno->setText(number ? *number : QString());
    m_menu->showAll();
    m_lines->buildEmptyGrid();
}

int Tangchi::CheckStringLength(QString &txt)
{
    return TicketComposer::CheckStringLength(txt);
}

QString Tangchi::changLine(const QString &txt)
{
    return TicketComposer::changLine(txt);
}

// Ticking appends the note straight after the remark, so "少辣" becomes "少辣要求提供发票"; clearing the
// tick takes out every occurrence of the note, including one typed by hand.
void Tangchi::invoiceClicked()
{
    QString remark = HtContent->toPlainText();
    if (invoicetype->isChecked())
        remark += kInvoiceNote;
    else
        remark.remove(kInvoiceNote);
    HtContent->setPlainText(remark);
}

void Tangchi::saveClicked()
{
    DineInOrder order;
    order.shownNumber = orderno->text();
    order.table = Text3->text();
    order.salesDate = salesdate->text();
    order.total = totalMx->text();
    order.received = receivemoney->text();
    order.description = HtContent->toPlainText();
    order.invoice = invoicetype->isChecked();
    order.lines = m_lines->lines();

    const Result<SavedDineIn> saved = DineInSave(Db::main(), appClock()).save(order);
    // A failed save returns before any box is changed, so the window stays open with the
    // operator's input for another try.
    if (!saved) {
        prompts().critical(saved.error(), DineInSave::kTitle);
        return;
    }
    // The boxes take the table and number from the save result, so they are already up to date
    // while the message is shown.
    Text3->setText(saved->table);
    orderno->setText(saved->orderNo);
    prompts().information(DineInSave::kSaved, DineInSave::kTitle);
    if (ckflag->isChecked())
        TicketPrinter().print(TicketForm::DineIn, saved->ticket, saved->settings);
    // The window is on its way to deletion from here on; the lines below use only the local result
    // and application-wide services. The clipboard gets the ticket text whether or not it was
    // printed.
    close();
    PendingOrders::RefreshPendingOrders();
    clipboard().setText(saved->ticket);
}
