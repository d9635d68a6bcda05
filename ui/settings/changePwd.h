#pragma once
// An operator's password change, with an optional new name that the operator's records follow.

#include "ui/core/FormSkin.h"

#include "settings/PasswordChange.h"

class QLineEdit;
class QPushButton;
class QProgressDialog;
class QThread;

class changePwd : public SkinnedWindow
{
    Q_OBJECT
public:
    explicit changePwd(QWidget *parent = nullptr);
    // Waits for records still being carried over (the window is closing).
    ~changePwd() override;

    QLineEdit *Text1; // name
    QLineEdit *Text2; // old password
    QLineEdit *Text5; // new name
    QLineEdit *Text3; // new password
    QLineEdit *Text4; // new password again
    QPushButton *command2; // save
    QPushButton *command3; // close

    void save();
    // Whether a rename's records are being carried over now.
    bool carrying() const { return m_carrying != nullptr; }

private:
    void tell(const PasswordChange::Outcome &o);

    QThread *m_carrying = nullptr;
    QProgressDialog *m_progress = nullptr;
};
