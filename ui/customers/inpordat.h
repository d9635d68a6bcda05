#pragma once
// Import, first step "选择数据库": the source file. It stays loaded, hidden, while the
// second step is open, so that the path is there again when the operator comes back.

#include "ui/core/FormSkin.h"

class QLineEdit;
class QPushButton;

class inpordat : public SkinnedWindow
{
    Q_OBJECT
public:
    explicit inpordat(QWidget *parent = nullptr);

    QLineEdit *Text1; // the source file's path
    QPushButton *Command1; // "浏览"
    QLabel *Label1; // the note on spreadsheets
    QPushButton *command2; // "下一步"
    QPushButton *command3; // "关闭"

    // The path as the steps use it: Text1 trimmed.
    QString sourcePath() const;
    // Only a path ending in ".mdb", in exactly these letters, goes on to the next step.
    static bool acceptedPath(const QString &path);
    static QString notAccessMessage() { return QStringLiteral("您选择的是非Access数据库文件!"); }

    void browse();
    void next();
};
