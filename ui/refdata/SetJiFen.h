#pragma once
// The points rule window: whether delivery orders earn points and how much money earns one.

#include "core/OpenedRow.h"
#include "ui/core/FormSkin.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class SetJiFen : public SkinnedWindow
{
    Q_OBJECT
public:
    explicit SetJiFen(QWidget *parent = nullptr);

    QCheckBox *Check1;
    QGroupBox *Frame1;
    QLineEdit *Text1;
    QLabel *Label1;
    QPushButton *command1; // 保存
    QPushButton *command4; // 关闭

private:
    void load();
    void save();

    OpenedRow m_row; // the rule as read at load
};
