#pragma once
// The operators: list, add with rights and record scope, change of rights, delete.
// Names and passwords of existing operators change in the password window.

#include "core/OpenedRow.h"
#include "ui/core/FormSkin.h"

#include <QList>

#include <array>

class ListGrid;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmUserManage : public SkinnedWindow
{
    Q_OBJECT
public:
    explicit frmUserManage(QWidget *parent = nullptr);

    ListGrid *DataGrid1;
    QLineEdit *User_name;
    QLineEdit *User_pwd;
    QGroupBox *Frame2;
    QCheckBox *e_cust, *d_cust, *e_acti, *d_acti, *e_chan, *d_chan, *e_sals, *d_sals, *e_serv, *d_serv, *b_rept,
        *b_work;
    QGroupBox *Frame1;
    // "全部", "本人及公开", "本人": object names Option1_0 .. Option1_2.
    std::array<QRadioButton *, 3> Option1;
    QPushButton *command1; // add
    QPushButton *command3; // change rights
    QPushButton *command4; // delete
    QPushButton *command2; // close

    void DataGridFresh();
    void add();
    void change();
    void remove();
    // Fills the boxes from the operator of the grid's current row (never its password).
    void showCurrentRow();

private:
    QCheckBox *flagBox(const QString &key) const;
    QString chosenScope() const;

    // Marks the boxes as not filled from the database: told, and no save offered.
    void notRead(const OpenedRow &failed, const QList<QWidget *> &saveControls);

    // The read that filled the boxes: the operator list, then the operator of the grid's
    // current row. After a failed one the boxes hold no stored rights (the defaults, or the
    // operator before while the grid points at another), so 修改 is refused until a row is
    // read again.
    OpenedRow m_shown;
};
