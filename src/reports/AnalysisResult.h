#pragma once
// What one sales analysis gives the window: the text table, the two total labels and
// the chart's content. Labels and values travel as pairs, so no text in a label can
// shift one against the other.

#include <QList>
#include <QString>

struct AnalysisChartRow {
    QString label;
    double value = 0;
};

struct [[nodiscard]] AnalysisResult {
    QString text; // lines, each preceded by CR LF; columns separated by TAB
    QString label3; // "总金额：…"
    QString label4; // "总数量：…" or "未付金额：…"
    QString title; // chart title
    QString columnLabel = QStringLiteral("销售额");
    QList<AnalysisChartRow> rows;

    void appendLine(const QString &line)
    {
        text += QStringLiteral("\r\n");
        text += line;
    }
};
