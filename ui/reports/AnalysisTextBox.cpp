#include "AnalysisTextBox.h"

#include <QFontMetricsF>
#include <QTextDocument>
#include <QTextOption>

AnalysisTextBox::AnalysisTextBox(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
}

void AnalysisTextBox::setTableText(const QString &text)
{
    m_text = text;
    lineUpColumns();
    setPlainText(text);
}

void AnalysisTextBox::lineUpColumns()
{
    const QFontMetricsF metrics(font());
    QList<qreal> widest; // per column, but the last (nothing follows it)
    for (const QString &line : m_text.split(QStringLiteral("\r\n"))) {
        const QStringList cells = line.split(QLatin1Char('\t'));
        for (qsizetype i = 0; i + 1 < cells.size(); ++i) {
            if (widest.size() <= i)
                widest.append(0);
            widest[i] = qMax(widest[i], metrics.horizontalAdvance(cells.at(i)));
        }
    }
    const qreal gap = metrics.horizontalAdvance(QStringLiteral("0000"));
    QList<QTextOption::Tab> tabs;
    qreal at = 0;
    for (const qreal w : std::as_const(widest)) {
        at += w + gap;
        tabs.append(QTextOption::Tab(at, QTextOption::LeftTab));
    }
    QTextOption option = document()->defaultTextOption();
    option.setTabs(tabs);
    document()->setDefaultTextOption(option);
}
