#pragma once
// An operator's password change, with an optional new name that the operator's records follow.

#include "ui/core/FormSkin.h"

#include "settings/PasswordChange.h"

class JobRunner;
class QLineEdit;
class QPushButton;

class changePwd : public SkinnedWindow
{
    Q_OBJECT
public:
    explicit changePwd(QWidget *parent = nullptr);

    QLineEdit *Text1; // name
    QLineEdit *Text2; // old password
    QLineEdit *Text5; // new name
    QLineEdit *Text3; // new password
    QLineEdit *Text4; // new password again
    QPushButton *command2; // save
    QPushButton *command3; // close

    void save();
    // Whether a rename's records are being carried over now (beside this window; closing
    // the window stops them between two batches, and they follow at the next start).
    bool carrying() const;

private:
    void tell(const PasswordChange::Outcome &o);

    JobRunner *m_runner;
};
