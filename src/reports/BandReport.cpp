/*
 * Builds report items and finds sections and items by kind or name. Lookups go through the lists
 * in order and return the first match, so a second section of the same kind is not reached by
 * kind. What they return points into the report's own lists and holds only while those stay
 * unchanged. bindTextBoxes() is the step that ties a finished layout to the fields of a result.
 */
#include "BandReport.h"

// The data field stays empty until bindTextBoxes() sets it; without a font, fontOf() falls back to
// the report's.
ReportItem ReportItem::textBox(const QString &name, int left, int top, int width, int height,
    std::optional<ReportFont> font, Qt::Alignment alignment)
{
    ReportItem i;
    i.name = name;
    i.kind = ReportItemKind::TextBox;
    i.left = left;
    i.top = top;
    i.width = width;
    i.height = height;
    i.font = std::move(font);
    i.alignment = alignment;
    return i;
}

ReportItem ReportItem::label(
    const QString &name, const QString &caption, int left, int top, int width, int height, const ReportFont &font)
{
    ReportItem i;
    i.name = name;
    i.kind = ReportItemKind::Label;
    i.caption = caption;
    i.left = left;
    i.top = top;
    i.width = width;
    i.height = height;
    i.font = font;
    return i;
}

ReportItem ReportItem::line(const QString &name, int left, int top, int width, int height, ReportLineStyle style)
{
    ReportItem i;
    i.name = name;
    i.kind = ReportItemKind::Line;
    i.left = left;
    i.top = top;
    i.width = width;
    i.height = height;
    i.lineStyle = style;
    return i;
}

const ReportItem *ReportSection::item(const QString &itemName) const
{
    for (const ReportItem &i : items)
        if (i.name == itemName)
            return &i;
    return nullptr;
}

const ReportSection *BandReport::section(SectionKind kind) const
{
    const int i = sectionIndex(kind);
    return i < 0 ? nullptr : &sections.at(i);
}

const ReportSection *BandReport::section(const QString &sectionName) const
{
    for (const ReportSection &s : sections)
        if (s.name == sectionName)
            return &s;
    return nullptr;
}

ReportSection *BandReport::section(const QString &sectionName)
{
    for (ReportSection &s : sections)
        if (s.name == sectionName)
            return &s;
    return nullptr;
}

int BandReport::sectionIndex(SectionKind kind) const
{
    for (int i = 0; i < sections.size(); ++i)
        if (sections.at(i).kind == kind)
            return i;
    return -1;
}

int BandReport::height(SectionKind kind) const
{
    const ReportSection *s = section(kind);
    // A missing section and a negative height both count as 0, so callers can add heights up
    // without checking.
    return s ? qMax(0, s->height) : 0;
}

int BandReport::bindTextBoxes(
    const QString &sectionName, const QList<QPair<QString, QString>> &bindings, const QStringList &fields)
{
    // The non-const lookup is needed here, as the items are changed in place.
    ReportSection *s = section(sectionName);
    if (!s)
        return 0;
    int bound = 0;
    for (ReportItem &item : s->items) {
        if (item.kind != ReportItemKind::TextBox)
            continue;
        for (const auto &[control, field] : bindings) {
            if (control != item.name)
                continue;
            // Old files spell some columns differently (company_Address); the result's
            // own spelling is what the rows are keyed by.
            for (const QString &spelled : fields) {
                if (spelled.compare(field, Qt::CaseInsensitive) == 0) {
                    // Reached only on a match, so a box whose field is missing from the result
                    // keeps the data field it had.
                    item.dataField = spelled;
                    ++bound;
                    break;
                }
            }
            // The first binding that names the control decides, even when its field was not found;
            // later ones for the same control are not tried.
            break;
        }
    }
    return bound;
}
