#pragma once
// Recording and outside-line settings of the settings row in use.

#include "core/OpenedRow.h"
#include "ui/core/FormSkin.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

class sysOther : public SkinnedWindow
{
    Q_OBJECT
public:
    explicit sysOther(QWidget *parent = nullptr);

    QLineEdit *Text1; // OutLine
    QLineEdit *Text2; // FlterChar
    QGroupBox *Frame1;
    QCheckBox *Check1; // RecordFlag
    QLineEdit *Text3; // DelRecDay
    QLineEdit *Text4; // RecPath
    QPushButton *Command3; // browse
    QPushButton *command1; // save
    QPushButton *command2; // close

    void browse();
    void save();

private:
    void load();

    OpenedRow m_row; // the settings row as read at load
};
