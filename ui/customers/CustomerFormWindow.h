#pragma once
// The customer form fields that the new-customer and detail windows share: the same
// controls, names and labels; each window places them in its own layout.

#include "core/Result.h"
#include "customers/CustomerForm.h"

#include "ui/core/FormSkin.h"
#include "ui/core/NumberEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

class CustomerFormWindow : public SkinnedWindow
{
    Q_OBJECT
public:
    explicit CustomerFormWindow(QWidget *parent = nullptr, const QString &topHolderName = QStringLiteral("Image1"),
        const QString &bottomHolderName = QStringLiteral("Image2"));

    QLineEdit *companyname;
    QLineEdit *company_address;
    QLineEdit *company_fax;
    QLineEdit *tel;
    QLineEdit *mobil;
    QComboBox *CustType;
    QComboBox *Custhy;
    QComboBox *CustZt;
    QComboBox *custLy;
    QPlainTextEdit *descript;
    QGroupBox *Frame1; // "客户财务信息"
    NumberEdit *ZHYE;
    NumberEdit *income;
    NumberEdit *ZGRS;
    NumberEdit *XYD;
    QCheckBox *GK;

    // The controls as a form (untrimmed texts; a list without a choice gives "").
    CustomerForm readForm() const;
    // Fills the controls; a list entry equal to the value is chosen, else none.
    void fillForm(const CustomerForm &form);

protected:
    // Fills the four classification lists from their tables, nothing chosen; the message to
    // show when any cannot be read.
    [[nodiscard]] Status fillLists();
    // Positions in twips.
    QLabel *addLabel(
        const QString &text, int left, int top, int width = 735, int height = 255, QWidget *parent = nullptr);
    QPushButton *addButton(const QString &name, const QString &caption, int left, int top, int width, int height);
    static void chooseEntry(QComboBox *list, const QString &value);
};
