#pragma once
// The reminder settings (系统提醒设置): checks on or off and their period in minutes.

#include "core/OpenedRow.h"
#include "ui/core/FormSkin.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class systx : public SkinnedWindow
{
    Q_OBJECT
public:
    explicit systx(QWidget *parent = nullptr);

    QCheckBox *Sys_alert;
    QLineEdit *alertpl;
    QLabel *Label1;
    QPushButton *command1; // 保存
    QPushButton *command2; // 关闭

    void save();

private:
    // The settings as read at opening; unread, nothing is saved over them.
    OpenedRow m_row;
};
