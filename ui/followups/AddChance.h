#pragma once
// A points redemption (新建兑换记录): the customer's available points for a gift.

#include "RecordWindowParts.h"
#include "ui/core/FormSkin.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

class AddChance : public SkinnedWindow
{
    Q_OBJECT
public:
    explicit AddChance(QWidget *parent = nullptr);

    QLineEdit *salesdate;
    QCheckBox *GK;
    QLineEdit *Chance_No;
    QLineEdit *chance_title;
    CustomerBox *CustName;
    QPushButton *command3; // picker
    QLineEdit *QtContent;
    QLineEdit *KH_ID;
    QPushButton *Command1; // 保存
    QPushButton *Command2; // 关闭

    void save();
};
