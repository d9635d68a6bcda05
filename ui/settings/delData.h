#pragma once
// Deleting old orders up to a chosen day, after a confirmation.

#include "ui/core/FormSkin.h"

class JobRunner;
class QLineEdit;
class QPushButton;

class delData : public SkinnedWindow
{
    Q_OBJECT
public:
    explicit delData(QWidget *parent = nullptr);

    QLineEdit *Text1; // the day
    QPushButton *Command1; // purge
    QPushButton *Command2; // cancel

    void purge();
    // Whether a purge runs now (beside this window; closing the window stops it).
    bool purging() const;

private:
    JobRunner *m_runner;
};
