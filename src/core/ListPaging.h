#pragma once
// Reading a list query a page at a time by key: a page starts after the last row read
// (its sort key and row id), never at a row number, so every page costs an index seek
// however deep it lies, and each read is one short statement.
//
// The query is the list's own text (select list, tables, conditions, order). Its order
// terms become the key; the row id of column 0 is added as the last term when no term is
// unique already, so rows that tie on the sort keys still have one fixed order. Each page
// selects the key values after the shown columns. A query that cannot be read this way
// (grouping, a limit, a compound select, "*", marks in the order) is not pageable, and
// its rows are read in one go instead.

#include <QString>
#include <QStringList>
#include <QVariantList>

class ListPaging
{
public:
    // The parts of `sql` with its bound `values`.
    ListPaging(const QString &sql, const QVariantList &values);

    bool pageable() const { return m_pageable; }
    // Number of key values that each page row carries after its shown columns.
    int keyCount() const { return int(m_terms.size()); }

    struct Statement {
        QString sql;
        QVariantList values;
    };
    // The rows of the query counted (conditions only, no order).
    Statement count() const;

    // `backward` reads in the reversed order (the end of the list first).
    // The statements that together give the rows after `key` (an empty key: from the
    // start), in order; the reader runs them in turn, each with a limit, until it has a page.
    QList<Statement> pageAfter(const QVariantList &key, bool backward) const;
    // The key of the row `offset` rows from the start (or from the end when `backward`):
    // a jump far into the list, reading the keys alone.
    Statement keyAt(qint64 offset, bool backward) const;
    // The keys of every row in the list's order (reversed when `backward`).
    Statement keys(bool backward = false) const;

private:
    struct Term {
        QString expression;
        bool descending = false;
    };
    Statement statement(const QString &extra, const QVariantList &extraValues, bool backward) const;
    QString orderBy(bool backward) const;
    bool descending(int term, bool backward) const { return m_terms.at(term).descending != backward; }
    QString after(int term, const QVariantList &key, bool backward, QVariantList &values) const;

    bool m_pageable = false;
    QString m_select; // the shown columns
    QString m_from; // tables and joins, after "from"
    QString m_where; // the conditions, "" for none
    int m_selectMarks = 0; // bound values in the select list
    QVariantList m_values;
    QList<Term> m_terms; // the order, ending with a unique term
    bool m_firstTermUnique = false; // the first term is the row id: it is never null
};
