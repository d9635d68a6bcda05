#pragma once
// The pop-up of due reminders (系统提醒). Its list is read once, when it opens.

#include "ui/core/FormSkin.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

class sysalert : public SkinnedWindow
{
    Q_OBJECT
public:
    explicit sysalert(QWidget *parent = nullptr);

    QLabel *Label1;
    QPushButton *Command2; // 我知道了,不再提醒
    QPushButton *Command1; // 关  闭
    QLabel *Label3;
    QTableWidget *DataGrid2;

    // Opens the interaction of the current row for editing.
    void openCurrent();

signals:
    // "我知道了,不再提醒": no more checks in this run (whoever runs them stops).
    void checksStopped();
};
