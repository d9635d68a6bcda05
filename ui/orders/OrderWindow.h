#pragma once
// What the three order windows (SalesAdd, SalesDetail, Tangchi) share: the order-line
// editor and the dish menu made for the window's kind, their controls kept as the
// window's members of the same names, the ticket's text routines, and the small
// factories the windows make their own controls with. Each window adds only its own
// controls and rules.

#include "OrderLineEditor.h"
#include "TicketPrinter.h"

#include "ui/core/FormSkin.h"

class DishMenu;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class QTreeWidget;

class OrderWindow : public SkinnedWindow
{
    Q_OBJECT
public:
    // The ticket's text routines, as every order window has them.
    static int CheckStringLength(QString &txt);
    static QString changLine(const QString &txt);

    // Order lines (the line editor's controls)
    QTableWidget *MSFlexGrid1;
    QLineEdit *Text1;
    QComboBox *combo1;
    QPushButton *Image5;
    QLineEdit *totalMx;
    QLineEdit *receivemoney;
    QLineEdit *Allzk; // nullptr in SalesDetail

    // Dish menu (the menu's controls)
    QTableWidget *datagrid3;
    QLineEdit *productNO;
    QLineEdit *product;
    QLineEdit *productPrice;
    QToolButton *Image3;
    QPushButton *Image4;
    QTreeWidget *ListView1; // nullptr in SalesDetail
    QLineEdit *Text2; // nullptr in SalesDetail

    OrderLineEditor *lines() const { return m_lines; }
    DishMenu *menu() const { return m_menu; }

protected:
    // Makes the line editor and the dish menu of `kind` as this window's children.
    explicit OrderWindow(OrderWindowKind kind, QWidget *parent = nullptr);

    // Control factories; positions and sizes in twips (ui/core/Twips.h).
    static QLineEdit *box(QWidget *parent, const char *name);
    // An editable list takes typed text without adding it as an item.
    static QComboBox *combo(QWidget *parent, const char *name, bool editable);
    static QCheckBox *check(QWidget *parent, const char *name, const QString &caption);

    // The remark phrases of the delivery-time list (Combo2).
    static QStringList deliveryTimePhrases();

    // The invoice box: checked adds "要求提供发票" to the remark, unchecked takes it out.
    static void applyInvoiceNote(QPlainTextEdit *remark, bool invoice);

    // After the save's own message, when the operator asked for the ticket (打印 ticked): the
    // ticket printed, or one word why not (`failure`: none could be composed; else no
    // printer, a job that failed). Nothing about a ticket nobody asked for. The save stands
    // either way.
    static void printTicket(bool asked, TicketForm form, const QString &ticket, const QString &failure,
        const TicketSettings &settings, const QString &title);
    // The saved order's ticket onto the clipboard, printed or not. One that could not be
    // composed (`notCopied` says why) leaves the clipboard empty, so that an operator who
    // pastes never sends an earlier order's ticket for this one; printTicket has told that
    // to one who asked for it printed, the others are told here.
    static void copyTicket(bool printAsked, const QString &ticket, const QString &notCopied, const QString &title);

    OrderLineEditor *m_lines;
    DishMenu *m_menu;
};
