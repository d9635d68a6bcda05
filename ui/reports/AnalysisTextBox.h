#pragma once
// The text table of an analysis. It keeps the text exactly as the analysis wrote it
// (CR LF line ends and TABs), which is also what is printed.

#include <QPlainTextEdit>

class AnalysisTextBox : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit AnalysisTextBox(QWidget *parent = nullptr);
    void setTableText(const QString &text);
    QString tableText() const { return m_text; }

private:
    QString m_text;
};
