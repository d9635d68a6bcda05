#pragma once
// The controls the new and edit service feedback windows share.

#include "RecordWindowParts.h"
#include "core/Result.h"
#include "followups/ServiceRecords.h"
#include "ui/core/FormSkin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

class ServiceWindow : public SkinnedWindow
{
    Q_OBJECT
public:
    QLineEdit *service_title;
    CustomerBox *CustName;
    QPushButton *command2 = nullptr; // picker, new window only
    QCheckBox *GK;
    QLineEdit *service_connect;
    QComboBox *service_type;
    QComboBox *service_product;
    QLineEdit *service_Begintime;
    QCheckBox *service_end;
    QLineEdit *service_endtime;
    QLineEdit *field1, *field2, *field3, *field4;
    QLabel *field4Label;
    QPlainTextEdit *description;
    QPushButton *Command1; // 保存
    QPushButton *Command3; // 关闭
    QLineEdit *KH_ID;

    ServiceForm form() const;

protected:
    explicit ServiceWindow(bool editing, QWidget *parent);
    // Fills the kind and dish lists, nothing selected.
    // The service types and the dishes; the first list that could not be read.
    [[nodiscard]] Status fillLists();
    static void pick(QComboBox *list, const QString &text);
    virtual void save() = 0;
};
