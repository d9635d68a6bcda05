/*
 * Sets up what the order windows have in common and handles the ticket and invoice steps around a
 * save. The constructor builds the line editor, then the dish menu on top of it, and copies their
 * widget pointers into the window's members, so both names reach the same widget. After a save, a
 * window such as SalesAdd calls printTicket and then copyTicket, which share out the failure
 * messages between them.
 */
#include "OrderWindow.h"

#include "DishMenu.h"
#include "orders/TicketComposer.h"
#include "ui/core/Twips.h"

#include "core/Seams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace
{
// Adding and removing the note both use this one text; the removal finds only an exact match.
const QString kInvoiceNote = QStringLiteral("要求提供发票");
}

OrderWindow::OrderWindow(OrderWindowKind kind, QWidget *parent)
    : SkinnedWindow(parent)
{
    m_lines = new OrderLineEditor(this, kind);
    MSFlexGrid1 = m_lines->MSFlexGrid1;
    Text1 = m_lines->Text1;
    combo1 = m_lines->combo1;
    Image5 = m_lines->Image5;
    totalMx = m_lines->totalMx;
    receivemoney = m_lines->receivemoney;
    Allzk = m_lines->Allzk;
    // The menu is handed m_lines, so the editor must be made before it.
    m_menu = new DishMenu(this, kind, m_lines);
    datagrid3 = m_menu->datagrid3;
    productNO = m_menu->productNO;
    product = m_menu->product;
    productPrice = m_menu->productPrice;
    Image3 = m_menu->Image3;
    Image4 = m_menu->Image4;
    ListView1 = m_menu->ListView1;
    Text2 = m_menu->Text2;
}

int OrderWindow::CheckStringLength(QString &txt)
{
    return TicketComposer::CheckStringLength(txt);
}

QString OrderWindow::changLine(const QString &txt)
{
    return TicketComposer::changLine(txt);
}

QLineEdit *OrderWindow::box(QWidget *parent, const char *name)
{
    auto *b = new QLineEdit(parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QComboBox *OrderWindow::combo(QWidget *parent, const char *name, bool editable)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(editable);
    if (editable)
        c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

QCheckBox *OrderWindow::check(QWidget *parent, const char *name, const QString &caption)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    // Check boxes carry the painted background colour.
    c->setStyleSheet(QStringLiteral("QCheckBox { background: rgb(239, 247, 255); }"));
    return c;
}

QStringList OrderWindow::deliveryTimePhrases()
{
    return { QStringLiteral("11点送到"), QStringLiteral("11:30点送到"), QStringLiteral("12点送到"),
        QStringLiteral("12:30点送到"), QStringLiteral("13点送到") };
}

void OrderWindow::printTicket(bool asked, TicketForm form, const QString &ticket, const QString &failure,
    const TicketSettings &settings, const QString &title)
{
    if (!asked)
        return;
    if (!failure.isEmpty()) {
        prompts().warning(failure, title);
        return;
    }
    // An empty problem text means the ticket was printed, and nothing is shown.
    const QString problem = TicketPrinter().print(form, ticket, settings).problem();
    if (!problem.isEmpty())
        prompts().warning(problem, title);
}

void OrderWindow::copyTicket(bool printAsked, const QString &ticket, const QString &notCopied, const QString &title)
{
    // Set in both cases, so whatever the clipboard held before is replaced.
    clipboard().setText(notCopied.isEmpty() ? ticket : QString());
    if (!notCopied.isEmpty() && !printAsked)
        prompts().warning(notCopied, title);
}

// Unchecking removes every occurrence of the note, wherever it stands: "少辣要求提供发票" becomes "少辣"
// again. Each checked call appends once more, so call it once per change of the box.
void OrderWindow::applyInvoiceNote(QPlainTextEdit *remark, bool invoice)
{
    QString text = remark->toPlainText();
    if (invoice)
        text += kInvoiceNote;
    else
        text.remove(kInvoiceNote);
    remark->setPlainText(text);
}
