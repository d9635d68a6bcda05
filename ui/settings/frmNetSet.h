#pragma once
// How this PC runs: standalone, server, or workstation on a server's share. Edits the
// PC's own settings row; the new mode holds from the next start.

#include "core/OpenedRow.h"
#include "ui/core/FormSkin.h"

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class frmNetSet : public SkinnedWindow
{
    Q_OBJECT
public:
    explicit frmNetSet(QWidget *parent = nullptr);

    QGroupBox *Frame1;
    QRadioButton *Option1; // workstation
    QRadioButton *Option2; // server
    QRadioButton *Option3; // standalone
    QGroupBox *Frame2;
    QLineEdit *Text1; // the share folder: the server's share mounted as a local folder
    QPushButton *cmdBrowse; // 浏览: picks that folder
    QLabel *Label1;
    QPlainTextEdit *Text2; // help
    QPushButton *command1; // connection test
    QPushButton *command2; // save

    // The example share the box shows until a stored one replaces it.
    static QString designShare() { return QStringLiteral("/mnt/tavio"); }

    void testConnection();
    void save();
    void browse();

private:
    void load();
    void optionClicked();
    QString chosenMode() const;

    OpenedRow m_row; // the PC's own settings row as read at load
};
