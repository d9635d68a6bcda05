#pragma once
// The order ticket's settings: shop name, address and telephone, footer lines, font size
// and copies per printer.

#include "core/OpenedRow.h"
#include "ui/core/FormSkin.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

class CompanySet : public SkinnedWindow
{
    Q_OBJECT
public:
    explicit CompanySet(QWidget *parent = nullptr);

    QGroupBox *Frame1;
    QLineEdit *kh_name;
    QLineEdit *KH_add;
    QLineEdit *kh_tel;
    QLineEdit *des1;
    QLineEdit *des2;
    QLineEdit *Prtfontsize;
    QLineEdit *Serno;
    QPushButton *command2; // save
    QPushButton *command1; // close

    void save();

private:
    void load();

    OpenedRow m_row; // the settings row as read at load
};
