#pragma once
// The text table of an analysis. It keeps the text exactly as the analysis wrote it
// (CR LF line ends and TABs), which is also what is printed. On screen each TAB goes to
// the start of its column, set past the widest cell of the column before it, so every
// figure stands under its heading whatever the length of the names.

#include <QPlainTextEdit>

class AnalysisTextBox : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit AnalysisTextBox(QWidget *parent = nullptr);
    void setTableText(const QString &text);
    QString tableText() const { return m_text; }

private:
    void lineUpColumns();

    QString m_text;
};
