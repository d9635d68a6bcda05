/*
 * Supplies the follow-up windows with their shared controls and customer handling. A customer
 * travels as a pair of boxes, name and key: takeOpenCustomer or pickCustomer fills both, and
 * OpenCustomerDetail uses the key to find the record. Messages go through prompts().
 */
#include "RecordWindowParts.h"

#include "core/AppState.h"
#include "core/Database.h"
#include "core/Seams.h"
#include "customers/CustomerRecords.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"
#include "ui/customers/frmCustDetail.h"
#include "ui/customers/frmSelectKH.h"

#include <QApplication>
#include <QStyle>

void CustomerBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base class handles the click first, so its word selection is done before a receiver of
    // the signal opens another window.
    QLineEdit::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

namespace RecordWindowParts
{

QPushButton *pictureButton(const QString &objectName, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(objectName);
    b->setCursor(Qt::PointingHandCursor);
    // The order of the rules counts: a pressed button is usually hovered too, and of equally
    // specific rules the later one wins.
    b->setStyleSheet(QStringLiteral(
        "QPushButton { border: 1px solid #7A9CC6; border-radius: 3px; color: #173A6B;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFFFFF, stop:1 #C9DCF5); }"
        "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFFFFF, stop:1 #A9C8F0); }"
        "QPushButton:pressed { background: #A9C8F0; }"
        "QPushButton:disabled { color: #909090; border-color: #B8B8B8; background: #E8E8E8; }"));
    return b;
}

QPushButton *pickerButton(const QString &objectName, QWidget *parent)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(objectName);
    b->setIcon(QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView));
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QLabel *label(const QString &text, QWidget *parent, int x, int y, int w)
{
    auto *l = new QLabel(text, parent);
    // Centres the caption roughly on a box 22 high: for y = 36 the label covers 39 to 57, the box
    // 36 to 58.
    l->setGeometry(x, y + 3, w, 18);
    l->setAttribute(Qt::WA_TranslucentBackground);
    return l;
}

void takeOpenCustomer(QLineEdit *key, QLineEdit *name)
{
    frmCustDetail *detail = WindowRegistry::instance().find<frmCustDetail>();
    // A customer window that exists but is hidden counts as not open.
    if (!detail || !detail->isVisible())
        return;
    key->setText(detail->customerKey());
    name->setText(detail->customerName());
}

void pickCustomer(QWidget *window, QLineEdit *key, QLineEdit *name)
{
    // The boxes are captured as plain pointers, so they must still exist when the customer is
    // picked.
    frmSelectKH::openFor(window, [key, name](const PickedCustomer &customer) {
        name->setText(customer.address);
        key->setText(customer.key);
    });
}

void tell(const FollowUpOutcome &outcome)
{
    if (!outcome.message.isEmpty())
        prompts().ask(PromptRequest { outcome.message, outcome.title, outcome.icon, PromptButtons::Ok });
}
}

void OpenCustomerDetail(const QString &custName, const QString &key)
{
    if (custName.trimmed().isEmpty())
        return;
    // Three results are told apart: a failed read, a read that found no customer, and an id.
    const Result<std::optional<qint64>> id = CustomerRecords::findId(Db::main(), key);
    if (!id) {
        // Not "no such customer": there is one, which could not be read now.
        prompts().critical(CustomerRecords::notReadMessage(id.error()));
        return;
    }
    if (!*id) {
        prompts().message(QStringLiteral("找不到客户记录"));
        return;
    }
    // Set before the opening, since record windows take their row from CurrentRecordId, as
    // ActionDetal does in its constructor. An ActionDetal already open is not affected, because it
    // keeps its own id.
    app().CurrentRecordId = int(**id);
    WindowOpeners::open(QStringLiteral("frmCustDetail"));
}
