#pragma once
// "发送短讯": writes a text message to one or many customers and puts it in the SMS queue
// for the companion sender, at once or at a set time. The customers of the operator's
// scope are listed and searched; their mobile numbers go to the recipient box one at a
// time or all at once.

#include "core/Result.h"
#include "ui/core/FormSkin.h"

#include <QVariantList>

class JobRunner;
class ListGrid;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class SMSsend : public SkinnedWindow
{
    Q_OBJECT
public:
    explicit SMSsend(QWidget *parent = nullptr);
    ~SMSsend() override;

    static constexpr int kMessageLimit = 140;

    // Shows a customer query in the grid; a query that cannot run is reported and
    // leaves the grid empty.
    void DataGridFresh(const QString &sql, const QVariantList &values);
    // The customers of the operator's scope, newest first.
    void CompanyList();
    // True while the select-all gathers its numbers beside the window.
    bool gathering() const;

    QComboBox *Combo1;
    QLineEdit *Text4;
    QPushButton *command5; // search
    ListGrid *DataGrid1;
    QPushButton *Command4; // ">>"
    QCheckBox *Check1; // "全选"
    QPlainTextEdit *Text1; // recipients
    QLabel *Label4; // hint
    QPlainTextEdit *Text2; // message
    QLabel *Label3; // "字数："
    QGroupBox *Frame1;
    QRadioButton *Option1; // "立即发送"
    QRadioButton *Option2; // "定时发送"
    QLineEdit *Text3; // the set time
    QPushButton *command1; // "发送"
    QPushButton *command3; // "清空"
    QPushButton *command2; // "关闭"

signals:
    // The select-all's numbers are in the box, or why not was told.
    void gathered();

private:
    void search();
    void selectAll();
    void numbersGathered(const Result<QString> &numbers);
    // The box's text from its last character that is not blank ("" for a blank box).
    QString recipientTail() const;
    void addCurrentRow();
    void sendAtOnceChosen();
    void sendLaterChosen();
    void send();
    void clearBoxes();
    void limitMessage(int position, int added);
    void showWidth();
    void refreshList();

    // The query of the rows shown, read again when customers change; "" while none is shown.
    QString m_shownSql;
    QVariantList m_shownValues;
    // Reads the select-all's numbers: every customer's, at a large shop a long read.
    JobRunner *m_gather;
};
