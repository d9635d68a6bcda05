#pragma once
// Deleting old orders up to a chosen day, after a confirmation.

#include "ui/core/DateBox.h"
#include "ui/core/FormSkin.h"

class JobRunner;
class QPushButton;

class delData : public SkinnedWindow
{
    Q_OBJECT
public:
    explicit delData(QWidget *parent = nullptr);

    DateBox *Text1; // the day, read as typed
    QPushButton *Command1; // purge
    QPushButton *Command2; // cancel

    void purge();
    // Whether a purge runs now (beside this window; closing the window stops it).
    bool purging() const;

private:
    JobRunner *m_runner;
};
