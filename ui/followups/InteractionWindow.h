#pragma once
// The controls the new and edit interaction windows share, and reading them into a form.

#include "RecordWindowParts.h"
#include "followups/InteractionRecords.h"
#include "ui/core/FormSkin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

class InteractionWindow : public SkinnedWindow
{
    Q_OBJECT
public:
    QLineEdit *ActionTitle;
    QCheckBox *GK;
    CustomerBox *CustName;
    QPushButton *command2 = nullptr; // picker, new window only
    QLineEdit *Action_Connect;
    QComboBox *ActionType;
    QLineEdit *BeginTime;
    QLineEdit *EndTime;
    QComboBox *action_Class;
    QCheckBox *Tixin;
    QLineEdit *alerttime;
    QLineEdit *field1, *field2, *field3, *field4;
    QLabel *field4Label;
    QPlainTextEdit *Action_Discription;
    QPushButton *Command1; // 保存
    QPushButton *Command3; // 关闭
    QLineEdit *KH_ID; // the customer's key, hidden

    InteractionForm form() const;

protected:
    explicit InteractionWindow(bool editing, QWidget *parent);
    // Selects `text` in a pick-only list, or nothing when the list lacks it.
    static void pick(QComboBox *list, const QString &text);
    virtual void save() = 0;
};
