#include "AnalysisTextBox.h"

AnalysisTextBox::AnalysisTextBox(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
}

void AnalysisTextBox::setTableText(const QString &text)
{
    m_text = text;
    setPlainText(text);
}
