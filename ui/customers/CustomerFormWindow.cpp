/*
 * Builds the customer controls and moves their values to and from a CustomerForm. The constructor
 * gives them no positions; the deriving window does. A stored customer's form goes in after
 * fillLists, because an entry can be chosen only from a list that holds it and fillLists ends with
 * nothing chosen. Texts are neither checked nor trimmed on the way.
 */
#include "CustomerFormWindow.h"

#include "core/Database.h"
#include "core/SharedHelpers.h"
#include "ui/core/ListHelpers.h"
#include "ui/core/Twips.h"

#include <QLabel>

using Twips::place;

CustomerFormWindow::CustomerFormWindow(QWidget *parent, const QString &topHolderName, const QString &bottomHolderName)
    : SkinnedWindow(parent, topHolderName, bottomHolderName)
{
    auto line = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    auto list = [this](const char *name) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(false);
        return c;
    };
    companyname = line("companyname");
    company_address = line("company_address");
    company_fax = line("company_fax");
    tel = line("tel");
    mobil = line("mobil");
    CustType = list("CustType");
    Custhy = list("Custhy");
    CustZt = list("CustZt");
    custLy = list("custLy");
    descript = new QPlainTextEdit(this);
    descript->setObjectName(QStringLiteral("descript"));
    Frame1 = new QGroupBox(QStringLiteral("客户财务信息"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setStyleSheet(QStringLiteral("QGroupBox { background: transparent; }"));
    // The figures are children of Frame1, so their positions count from the frame's corner, not
    // the window's, and Frame1 must exist before this runs.
    auto figure = [this](const char *name) {
        auto *e = new NumberEdit(Frame1);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    ZHYE = figure("ZHYE");
    income = figure("income");
    ZGRS = figure("ZGRS");
    XYD = figure("XYD");
    GK = new QCheckBox(QStringLiteral("公开"), this);
    GK->setObjectName(QStringLiteral("GK"));
}

CustomerForm CustomerFormWindow::readForm() const
{
    CustomerForm f;
    f.companyname = companyname->text();
    f.company_address = company_address->text();
    f.company_fax = company_fax->text();
    f.tel = tel->text();
    f.mobil = mobil->text();
    // The lists are read through ChosenOrStored, the counterpart of ChooseStored in chooseEntry;
    // currentText alone would lose a stored value that the list does not hold.
    f.CustType = ChosenOrStored(CustType);
    f.Custhy = ChosenOrStored(Custhy);
    f.CustZt = ChosenOrStored(CustZt);
    f.custLy = ChosenOrStored(custLy);
    f.descript = descript->toPlainText();
    // The figures travel as text; nothing is converted to a number here.
    f.ZHYE = ZHYE->text();
    f.income = income->text();
    f.ZGRS = ZGRS->text();
    f.XYD = XYD->text();
    f.GK = GK->isChecked();
    return f;
}

void CustomerFormWindow::fillForm(const CustomerForm &f)
{
    companyname->setText(f.companyname);
    company_address->setText(f.company_address);
    company_fax->setText(f.company_fax);
    tel->setText(f.tel);
    mobil->setText(f.mobil);
    chooseEntry(CustType, f.CustType);
    chooseEntry(Custhy, f.Custhy);
    chooseEntry(CustZt, f.CustZt);
    chooseEntry(custLy, f.custLy);
    descript->setPlainText(f.descript);
    ZHYE->setText(f.ZHYE);
    income->setText(f.income);
    ZGRS->setText(f.ZGRS);
    XYD->setText(f.XYD);
    GK->setChecked(f.GK);
}

Status CustomerFormWindow::fillLists()
{
    // All four lists are read before FirstListFailure looks at the results, so one that fails does
    // not keep the others from being filled.
    const Status read = FirstListFailure({ FillListFromTable(QStringLiteral("client_type"), CustType),
        FillListFromTable(QStringLiteral("industry"), Custhy),
        FillListFromTable(QStringLiteral("clientsource"), custLy),
        FillListFromTable(QStringLiteral("client_status"), CustZt) });
    // A combo box selects its first entry when an empty one is filled. Without this reset that
    // entry would look chosen and be saved.
    for (QComboBox *c : { CustType, Custhy, custLy, CustZt })
        c->setCurrentIndex(-1);
    // Reached even when a read failed, since the failure is only handed back at the end.
    FollowListTable(QStringLiteral("client_type"), CustType);
    FollowListTable(QStringLiteral("industry"), Custhy);
    FollowListTable(QStringLiteral("clientsource"), custLy);
    FollowListTable(QStringLiteral("client_status"), CustZt);
    return read;
}

void CustomerFormWindow::chooseEntry(QComboBox *list, const QString &value)
{
    // Exact text, letter case included; a value the list does not hold leaves no choice
    // and is saved back as it was unless another entry is chosen.
    ChooseStored(list, value);
}

QLabel *CustomerFormWindow::addLabel(const QString &text, int left, int top, int width, int height, QWidget *parent)
{
    // With a parent given, left and top count from that parent, as for the captions inside Frame1.
    return Twips::label(parent ? parent : this, text, left, top, width, height);
}

QPushButton *CustomerFormWindow::addButton(
    const QString &name, const QString &caption, int left, int top, int width, int height)
{
    // The button does nothing until the caller connects it.
    auto *b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    place(b, left, top, width, height);
    return b;
}
