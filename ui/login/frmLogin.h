#pragma once
// The login window, the program's first window. Its load fixes the connection of the run,
// lists the operators and purges old recordings; a good login opens the main window.

#include "login/OperatorLogin.h"
#include "ui/core/FormSkin.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class frmLogin : public SkinnedWindow
{
    Q_OBJECT
public:
    explicit frmLogin(QWidget *parent = nullptr);

    QComboBox *text1;
    QLineEdit *Text2;
    QPushButton *command1;
    QPushButton *Command3;
    QLabel *Image3;
    QLabel *Label1;
    QLabel *Label2;

    // The login of command1 and of Enter in Text2. True when the operator got in.
    bool logIn();
    // The program-wide values of a session that began: CurrentUserName, UserRights,
    // RecordingFolder.
    static void beginSession(const OperatorLogin::Session &session);

    // True when the start-up check of a database file refused the run.
    bool refused() const { return m_refused; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void load();
    // A database file failed its check: one message naming it, and the program ends
    // without having written anything.
    void refuseStart(const QString &message);
    // No login from this window: its boxes and the login button are disabled.
    void disableLogin();
    // The program ends without a session (after the message that told why).
    void endUnstarted();
    bool m_refused = false;
    bool m_workModePending = false; // the work-mode window opens once this one shows
};
