/*
 * Splits one select statement into select list, tables, conditions and order, and writes from
 * these parts the statements that read it by key. The constructor does the cutting on the
 * positions found by scan(), so words, commas and marks inside quotes, comments or brackets do not
 * mislead it. Wherever it returns early, m_pageable stays false, and a caller must ask pageable()
 * before it uses the paging methods. pageAfter() builds conditions with the help of after(), and
 * statement() puts them into a full query. In each statement the bound values stand in the order
 * of their marks in the text.
 */
#include "ListPaging.h"

#include <QRegularExpression>

namespace
{

// A word of the statement outside quotes and brackets, with where it starts and ends.
struct Word {
    // In lower case, so that keywords compare equal however the query writes them.
    QString lower;
    qsizetype start = 0;
    qsizetype end = 0;
};

struct Scan {
    QList<Word> topWords; // words at bracket depth 0
    QList<qsizetype> topCommas;
    QList<qsizetype> marks; // "?" outside quotes, at any depth
    bool balanced = true;
};

// Walks the text once and notes positions in `sql` itself, so the caller can cut the original text
// with them. For "select a, f(b, ?) from t" it gives the words select, a, f, from and t, one comma
// and one mark: the second comma lies at depth 1 and is left out, but the mark counts at any depth
// because it takes a value.
Scan scan(const QString &sql)
{
    Scan out;
    int depth = 0;
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            qsizetype j = i + 1;
            while (j < sql.size()) {
                if (sql.at(j) == close) {
                    // A doubled quote stays inside the text.
                    if (close != QLatin1Char(']') && j + 1 < sql.size() && sql.at(j + 1) == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // A quote that never closes leaves j at the end of the text; the cut positions would
            // mean nothing, so the query is refused.
            if (j >= sql.size())
                out.balanced = false;
            i = j + 1;
            continue;
        }
        // Comments are skipped whole, since a "?" or a keyword in one is no part of the statement.
        if (c == QLatin1Char('-') && i + 1 < sql.size() && sql.at(i + 1) == QLatin1Char('-')) {
            const qsizetype eol = sql.indexOf(QLatin1Char('\n'), i);
            i = eol < 0 ? sql.size() : eol + 1;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < sql.size() && sql.at(i + 1) == QLatin1Char('*')) {
            const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
            i = close < 0 ? sql.size() : close + 2;
            continue;
        }
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
            // Checked at each closing bracket, because ")(" ends at depth 0 and the test after the
            // loop would miss it.
            if (depth < 0)
                out.balanced = false;
        } else if (c == QLatin1Char('?')) {
            out.marks.append(i);
        } else if (c == QLatin1Char(',') && depth == 0) {
            out.topCommas.append(i);
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            qsizetype j = i;
            while (j < sql.size() && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
                ++j;
            if (depth == 0)
                out.topWords.append({ sql.mid(i, j - i).toLower(), i, j });
            // j is already behind the word, so the common step at the end of the loop must not
            // run.
            i = j;
            continue;
        }
        ++i;
    }
    if (depth != 0)
        out.balanced = false;
    return out;
}

// Counts the marks in the half-open range: one at `from` is in, one at `to` is not.
int marksBetween(const Scan &s, qsizetype from, qsizetype to)
{
    int n = 0;
    for (qsizetype at : s.marks)
        if (at >= from && at < to)
            ++n;
    return n;
}

// The text of a term without spaces and letter case, for comparing two expressions.
QString normalised(const QString &expression)
{
    QString out;
    for (const QChar c : expression)
        if (!c.isSpace())
            out += c.toLower();
    return out;
}

// The row id of a table: unique and never null.
bool isRowId(const QString &expression, const QString &firstColumn)
{
    const QString n = normalised(expression);
    if (n == normalised(firstColumn))
        return true;
    // The part after the last dot decides, so "c.ID" counts as a row id under any table alias.
    const QString bare = n.mid(n.lastIndexOf(QLatin1Char('.')) + 1);
    return bare == QLatin1String("id") || bare == QLatin1String("rowid") || bare == QLatin1String("user_id");
}

}

ListPaging::ListPaging(const QString &rawSql, const QVariantList &values)
    : m_values(values)
{
    // Closing semicolons go first, since conditions, order and limit are written behind these
    // parts.
    QString sql = rawSql.trimmed();
    while (sql.endsWith(QLatin1Char(';')))
        sql = sql.chopped(1).trimmed();
    const Scan s = scan(sql);
    if (!s.balanced || s.topWords.isEmpty() || s.topWords.first().lower != QLatin1String("select")
        || s.topWords.first().start != 0 || s.marks.size() != values.size())
        return;

    qsizetype selectStart = s.topWords.first().end;
    qsizetype fromAt = -1, fromEnd = -1, whereAt = -1, whereEnd = -1, orderAt = -1, orderEnd = -1;
    for (qsizetype i = 1; i < s.topWords.size(); ++i) {
        const Word &w = s.topWords.at(i);
        // At depth 0 these words mean a query whose rows a key condition cannot continue, or whose
        // order differs from what after() expects: "nulls" would move the nulls. Within a
        // bracketed subquery they do no harm and are not seen here.
        static const QStringList refused { QStringLiteral("distinct"), QStringLiteral("group"),
            QStringLiteral("having"), QStringLiteral("limit"), QStringLiteral("union"), QStringLiteral("intersect"),
            QStringLiteral("except"), QStringLiteral("window"), QStringLiteral("offset"), QStringLiteral("nulls") };
        if (refused.contains(w.lower))
            return;
        if (i == 1 && w.lower == QLatin1String("all") && fromAt < 0)
            selectStart = w.end;
        else if (w.lower == QLatin1String("from") && fromAt < 0) {
            // Only the first "from" at depth 0 counts; one in a subquery of the select list lies
            // deeper.
            fromAt = w.start;
            fromEnd = w.end;
        } else if (w.lower == QLatin1String("where") && fromAt >= 0 && whereAt < 0 && orderAt < 0) {
            whereAt = w.start;
            whereEnd = w.end;
        } else if (w.lower == QLatin1String("order") && i + 1 < s.topWords.size()
            && s.topWords.at(i + 1).lower == QLatin1String("by") && fromAt >= 0) {
            // A second "order by" at the same depth leaves no single order to turn into a key.
            if (orderAt >= 0)
                return;
            orderAt = w.start;
            orderEnd = s.topWords.at(i + 1).end;
        }
    }
    if (fromAt < 0)
        return;

    m_select = sql.mid(selectStart, fromAt - selectStart).trimmed();
    // The tables end where the next part begins: at "where", else at "order by", else at the end
    // of the text.
    const qsizetype fromStop = whereAt >= 0 ? whereAt : (orderAt >= 0 ? orderAt : sql.size());
    m_from = sql.mid(fromEnd, fromStop - fromEnd).trimmed();
    if (whereAt >= 0)
        m_where = sql.mid(whereEnd, (orderAt >= 0 ? orderAt : sql.size()) - whereEnd).trimmed();
    // The first m_selectMarks values belong to the select list. count() and keys() leave that list
    // out and must drop just these values.
    m_selectMarks = marksBetween(s, selectStart, fromAt);
    // The order terms are written several times, in the select list, the conditions and the order,
    // so a mark in one would need its value repeated at each place.
    if (orderAt >= 0 && marksBetween(s, orderAt, sql.size()) > 0)
        return;

    // Column 0, the row id: the select list's first item without its name.
    qsizetype firstEnd = fromAt;
    // The first comma at depth 0 ends column 0, so a call such as ifnull(a, b) stays in one piece.
    for (qsizetype comma : s.topCommas)
        if (comma > selectStart && comma < fromAt) {
            firstEnd = comma;
            break;
        }
    // "c.id as Num" becomes "c.id": the expression is needed in conditions, not the name it is
    // shown under.
    QString first = sql.mid(selectStart, firstEnd - selectStart).trimmed();
    static const QRegularExpression named(
        QStringLiteral("^(.*\\S)\\s+as\\s+\\S+$"), QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = named.match(first); m.hasMatch())
        first = m.captured(1).trimmed();
    // A star names no single expression that could serve as the last key term.
    if (first.isEmpty() || first == QLatin1String("*") || first.endsWith(QLatin1String(".*")))
        return;

    // The order terms, up to the first unique one.
    if (orderAt >= 0) {
        qsizetype termStart = orderEnd;
        QList<qsizetype> cuts;
        for (qsizetype comma : s.topCommas)
            if (comma > orderEnd)
                cuts.append(comma);
        // The end of the text closes the last term as a comma closes the others. "a desc, b" gives
        // the cuts for "a desc" and "b".
        cuts.append(sql.size());
        static const QRegularExpression direction(
            QStringLiteral("^(.*\\S)\\s+(asc|desc)$"), QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression position(QStringLiteral("^\\d+$"));
        for (qsizetype cut : cuts) {
            QString text = sql.mid(termStart, cut - termStart).trimmed();
            termStart = cut + 1;
            Term t;
            if (const QRegularExpressionMatch m = direction.match(text); m.hasMatch()) {
                text = m.captured(1).trimmed();
                t.descending = m.captured(2).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
            }
            // In "order by 2" the number means the second column, but in a condition such as "(2)
            // > ?" it would be a plain constant, so such an order is refused.
            if (text.isEmpty() || position.match(text).hasMatch())
                return;
            t.expression = text;
            m_terms.append(t);
            // Once a term is unique no two rows tie on it, so terms behind it cannot change the
            // order and only would lengthen the key.
            if (isRowId(text, first))
                break;
        }
    }
    // The added row id runs in the direction of the term before it, or ascending when the query
    // has no order. "order by day desc" becomes the terms day desc, id desc.
    if (m_terms.isEmpty() || !isRowId(m_terms.last().expression, first))
        m_terms.append({ first, m_terms.isEmpty() ? false : m_terms.last().descending });
    // A single term can only be the row id, as any other would have had the row id added behind
    // it.
    m_firstTermUnique = m_terms.size() == 1;
    m_pageable = true;
}

ListPaging::Statement ListPaging::count() const
{
    Statement out;
    out.sql = QStringLiteral("select count(*) from ") + m_from;
    if (!m_where.isEmpty())
        out.sql += QStringLiteral(" where ") + m_where;
    // The values of the select list's marks come first and are cut off, since that list is
    // replaced by count(*).
    out.values = m_values.mid(m_selectMarks);
    return out;
}

// Going backward turns every term round, not just the first; otherwise ties would not come in the
// exact reverse order. "day desc, id" becomes "day, id desc".
QString ListPaging::orderBy(bool backward) const
{
    QStringList parts;
    for (int i = 0; i < m_terms.size(); ++i)
        parts.append(m_terms.at(i).expression + (descending(i, backward) ? QStringLiteral(" desc") : QString()));
    return parts.join(QStringLiteral(", "));
}

ListPaging::Statement ListPaging::statement(const QString &extra, const QVariantList &extraValues, bool backward) const
{
    QStringList keys;
    for (const Term &t : m_terms)
        keys.append(t.expression);
    Statement out;
    // All three texts go into one arg() call, which fills them in together, so a "%1" inside the
    // query's own text is not taken for a place to fill.
    out.sql = QStringLiteral("select %1, %2 from %3").arg(m_select, keys.join(QStringLiteral(", ")), m_from);
    QStringList conditions;
    // The brackets keep an "or" in the query's conditions from reaching past the "and" that joins
    // the key condition.
    if (!m_where.isEmpty())
        conditions.append(QLatin1Char('(') + m_where + QLatin1Char(')'));
    if (!extra.isEmpty())
        conditions.append(extra);
    if (!conditions.isEmpty())
        out.sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    out.sql += QStringLiteral(" order by ") + orderBy(backward);
    // Fits because `extra` stands behind the query's own select list and conditions, so its marks
    // come last.
    out.values = m_values + extraValues;
    return out;
}

// The rows after `key` on the terms from `term` on, among rows equal on the terms before.
// SQLite sorts nulls first: in a descending order they come last.
QString ListPaging::after(int term, const QVariantList &key, bool backward, QVariantList &values) const
{
    // Brackets keep an expression such as "a + b" whole beside the comparison.
    const QString e = QLatin1Char('(') + m_terms.at(term).expression + QLatin1Char(')');
    // A key with fewer values than terms gives a null here, and the term is then treated as null.
    const QVariant v = key.value(term);
    const bool desc = descending(term, backward);
    const bool last = term == m_terms.size() - 1;
    QString beyond, same;
    QVariantList beyondValues, sameValues;
    // A comparison with null is never true in SQL, so a null key needs its own tests. Ascending,
    // the rows with a value still follow; descending, nothing lies beyond the nulls and only ties
    // are left.
    if (v.isNull()) {
        beyond = desc ? QString() : e + QStringLiteral(" is not null");
        same = e + QStringLiteral(" is null");
    } else {
        // Descending, the nulls come after all values, so they belong to the rows beyond.
        beyond = desc ? QStringLiteral("(%1 < ? or %1 is null)").arg(e) : e + QStringLiteral(" > ?");
        beyondValues = { v };
        same = e + QStringLiteral(" = ?");
        sameValues = { v };
    }
    if (last) {
        values += beyondValues;
        // "0" is a condition that is never true: after a null in a descending last term no row is
        // left.
        return beyond.isEmpty() ? QStringLiteral("0") : beyond;
    }
    QVariantList restValues;
    // Rows equal on this term are settled by the following ones. For ascending terms day, name, id
    // and the key (d, "Li", 7), term 1 gives "((name) > ? or ((name) = ? and ((id) > ?)))" with
    // the values "Li", "Li", 7.
    const QString rest = after(term + 1, key, backward, restValues);
    QString out;
    if (!beyond.isEmpty()) {
        out = beyond + QStringLiteral(" or ");
        values += beyondValues;
    }
    out += QStringLiteral("(%1 and (%2))").arg(same, rest);
    // `same` is written before `rest`, and its value must come first too.
    values += sameValues + restValues;
    return QLatin1Char('(') + out + QLatin1Char(')');
}

QList<ListPaging::Statement> ListPaging::pageAfter(const QVariantList &key, bool backward) const
{
    QList<Statement> out;
    const QString e = QLatin1Char('(') + m_terms.first().expression + QLatin1Char(')');
    const bool desc = descending(0, backward);
    // The row id has neither nulls nor ties, so one comparison finds the rest of the list.
    if (m_firstTermUnique) {
        if (key.isEmpty())
            out.append(statement({}, {}, backward));
        else
            out.append(
                statement(e + (desc ? QStringLiteral(" < ?") : QStringLiteral(" > ?")), { key.first() }, backward));
        return out;
    }
    // The first term's nulls and values are read apart, each by its own index range: the
    // nulls first in an ascending order, last in a descending one.
    const QString nulls = e + QStringLiteral(" is null");
    const QString notNulls = e + QStringLiteral(" is not null");
    const Statement nullPart = statement(nulls, {}, backward);
    const Statement valuePart = statement(notNulls, {}, backward);
    // With no key both parts are read from their start, in the order in which the list shows them.
    if (key.isEmpty()) {
        out << (desc ? valuePart : nullPart) << (desc ? nullPart : valuePart);
        return out;
    }
    QVariantList restValues;
    const QString rest = after(1, key, backward, restValues);
    // The key lies among the nulls: first the remaining nulls, then, only when ascending, the rows
    // with values. Descending, the nulls are the end of the list.
    if (key.first().isNull()) {
        out.append(statement(QStringLiteral("%1 and %2").arg(nulls, rest), restValues, backward));
        if (!desc)
            out.append(valuePart);
    } else {
        const QString op = desc ? QStringLiteral("<") : QStringLiteral(">");
        // Ascending with the key (5, 9) on amount and id this reads "(amount) >= ? and ((amount) >
        // ? or (id) > ?)" with 5, 5, 9. The first comparison gives one plain bound on the term;
        // the bracket then drops the ties already read.
        out.append(statement(QStringLiteral("%1 %2= ? and (%1 %2 ? or %3)").arg(e, op, rest),
            QVariantList { key.first(), key.first() } + restValues, backward));
        if (desc)
            out.append(nullPart);
    }
    return out;
}

// Leaves out the shown columns, and with them the values of their marks.
ListPaging::Statement ListPaging::keys(bool backward) const
{
    QStringList keys;
    for (const Term &t : m_terms)
        keys.append(t.expression);
    Statement out;
    out.sql = QStringLiteral("select %1 from %2").arg(keys.join(QStringLiteral(", ")), m_from);
    if (!m_where.isEmpty())
        out.sql += QStringLiteral(" where ") + m_where;
    out.sql += QStringLiteral(" order by ") + orderBy(backward);
    out.values = m_values.mid(m_selectMarks);
    return out;
}

// Offset 0 is the first row. pageAfter() with the key found starts behind that row, so a page that
// shall begin at row 250 needs the key at offset 249.
ListPaging::Statement ListPaging::keyAt(qint64 offset, bool backward) const
{
    Statement out = keys(backward);
    out.sql += QStringLiteral(" limit 1 offset ?");
    out.values.append(offset);
    return out;
}
