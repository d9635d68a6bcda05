#pragma once
// A small banded report: margins, sections with their heights, and the items placed in
// each section. Every measure is in twips (1440 to the inch), as the layouts give them.

#include <QList>
#include <QPair>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

struct ReportFont {
    QString family = QStringLiteral("Arial");
    double points = 8.25;
    bool bold = false;
};

enum class ReportItemKind { TextBox, Label, Line };
enum class ReportLineStyle { Solid, Dot };

struct ReportItem {
    QString name; // the control name; text boxes are bound by it
    ReportItemKind kind = ReportItemKind::Label;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    QString caption; // labels
    QString dataField; // text boxes: the field shown, set when the report is bound
    std::optional<ReportFont> font; // none: the report's own font
    Qt::Alignment alignment = Qt::AlignLeft;
    ReportLineStyle lineStyle = ReportLineStyle::Solid;

    QRect rect() const { return QRect(left, top, width, height); }

    static ReportItem textBox(const QString &name, int left, int top, int width, int height,
        std::optional<ReportFont> font = std::nullopt, Qt::Alignment alignment = Qt::AlignLeft);
    static ReportItem label(
        const QString &name, const QString &caption, int left, int top, int width, int height, const ReportFont &font);
    static ReportItem line(
        const QString &name, int left, int top, int width, int height, ReportLineStyle style = ReportLineStyle::Solid);
};

enum class SectionKind { ReportHeader, PageHeader, Detail, PageFooter, ReportFooter };

struct ReportSection {
    QString name;
    SectionKind kind = SectionKind::Detail;
    int height = 0;
    QList<ReportItem> items;

    const ReportItem *item(const QString &name) const;
};

struct ReportMargins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct BandReport {
    QString name; // the report's own name, also its preview window's object name
    QString caption; // the preview window's caption
    QSize clientSize; // the preview window's client area
    int reportWidth = 0;
    ReportMargins margins;
    ReportFont font; // for items without a font of their own
    QList<ReportSection> sections;

    const ReportSection *section(SectionKind kind) const;
    const ReportSection *section(const QString &name) const;
    ReportSection *section(const QString &name);
    int sectionIndex(SectionKind kind) const; // -1 when the report has no such section
    int height(SectionKind kind) const; // 0 when the report has no such section
    const ReportFont &fontOf(const ReportItem &item) const { return item.font ? *item.font : font; }

    // Binds the text boxes of one section by their control names to fields, each spelled as
    // `fields` (the result's own names) spell it, matched without regard to case. Other items,
    // text boxes of other names and fields the result lacks are left alone. Returns how many
    // text boxes were bound.
    int bindTextBoxes(
        const QString &sectionName, const QList<QPair<QString, QString>> &bindings, const QStringList &fields);
};
