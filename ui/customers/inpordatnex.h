#pragma once
// Import, second step "字段映射": the source table of customers and, for thirteen
// customer fields, the source column that feeds each; "开始导入" runs the import on a
// thread of its own, and "关闭" while it runs cancels it.

#include "customers/ImportRun.h"
#include "customers/ImportSource.h"

#include "ui/core/FormSkin.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class JobRunner;
template <class T> struct JobEnd;
class inpordat;

class inpordatnex : public SkinnedWindow
{
    Q_OBJECT
public:
    // `step1` is the first step, hidden while this one is open; its path is the source.
    explicit inpordatnex(inpordat *step1, QWidget *parent = nullptr);

    QComboBox *Combo2; // the source table
    QLineEdit *KHKH;
    QLineEdit *KHDZ1;
    QLineEdit *KHDZ2;
    QLineEdit *KHFL;
    QLineEdit *KHDH;
    QLineEdit *mobil;
    QLineEdit *PSY;
    QLineEdit *khly;
    QLineEdit *khzt;
    QLineEdit *kyjf;
    QLineEdit *ljjf;
    QLineEdit *ljxf;
    QLineEdit *Text10;
    QComboBox *combo1; // the field picker, floated over the mapping box in use
    QCheckBox *Check2; // "数据库对导"
    QCheckBox *Check1; // "导入销售记录"
    QLabel *Label15; // the stage of the run
    QProgressBar *ProgressBar1;
    QPushButton *command1; // "开始导入"
    QPushButton *command2; // "上一步"
    QPushButton *command3; // "关闭"

    // Lists the source's tables. A source that cannot be read gives its message and
    // false; the caller then keeps the first step.
    bool load();
    // The columns of the picked table into the field picker.
    void tableChosen(int index);
    void preset(bool checked);
    void back();
    // Starts the run on its own thread; its end gives the message and closes the window.
    void startImport();
    bool running() const;

    static QString sameDatabaseMessage() { return QStringLiteral("所选文件就是正在使用的数据库，不能从它导入数据。"); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    // Closing while the run goes on cancels it; the window closes once it has stopped.
    void closeEvent(QCloseEvent *event) override;

private:
    QString sourcePath() const;
    Result<std::shared_ptr<ImportSource>> openSource() const;
    QList<QLineEdit *> boxes() const;
    // Floats the field picker over `box`, showing the box's text, with the keyboard.
    void showPickerOver(QLineEdit *box);
    void showCoveredText();
    // Widens the boxes, the picker and the window, as far as the screen allows, until the
    // table's column names and the boxes' texts show whole; back to the design's width
    // when they fit it.
    void fitBoxesToNames();
    void widenBy(int extra);
    // Shows the first step again with its path and closes this one.
    void returnToStep1(const QString &message);
    void finishImport(const JobEnd<ImportRun::Outcome> &end);
    void closeRequested();

    QPointer<inpordat> m_step1;
    QPointer<QLineEdit> m_covered; // the mapping box the picker stands on
    QString m_path; // the path this step was opened with, should the first step be gone
    JobRunner *m_job = nullptr;
    QString m_shownStage; // the stage the label shows, whose count the bar follows
    bool m_closeWhenDone = false;
};
