#pragma once
// The expected texts of a test, kept in the golden/ folder beside it, byte for byte (line
// ends and blanks included). A golden text may name a day as {yyyy-MM-dd}: it reads as
// that day in the desktop's short date form, the form the program shows days in, so the
// files hold whatever the locale of the run.

#include "core/SharedHelpers.h"

#include <QDate>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>
#include <algorithm>

namespace GoldenDetail
{
inline QString read(const QString &name, const char *file, int line)
{
    QFile f(QTest::qFindTestData(QStringLiteral("golden/") + name, file, line));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing golden text %s", qPrintable(name));
    QString text = QString::fromUtf8(f.readAll());
    static const QRegularExpression day(QStringLiteral("\\{(\\d{4}-\\d{2}-\\d{2})\\}"));
    QRegularExpressionMatch m;
    for (qsizetype at = 0; (at = text.indexOf(day, at, &m)) >= 0;) {
        const QDate d = QDate::fromString(m.captured(1), Qt::ISODate);
        if (!d.isValid()) {
            at += m.capturedLength();
            continue;
        }
        const QString shown = FormatShortDate(d);
        text.replace(at, m.capturedLength(), shown);
        at += shown.size();
    }
    return text;
}

// A .tsv text as a sheet: a row a line, its cells split by tabs. The line end after the
// last row adds no row, so an empty file is an empty sheet.
inline QList<QStringList> sheet(const QString &tsv)
{
    QStringList lines = tsv.split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    QList<QStringList> rows;
    for (const QString &l : lines)
        rows.append(l.split(QLatin1Char('\t')));
    return rows;
}

// Row by row, so that a failure names the first row that differs and shows both.
inline bool compareSheet(
    const QList<QStringList> &actual, const QString &name, const char *actualExpr, const char *file, int line)
{
    const QList<QStringList> expected = sheet(read(name, file, line));
    const QStringList none { QStringLiteral("<no row>") };
    for (qsizetype r = 0; r < std::max(actual.size(), expected.size()); ++r) {
        const QByteArray a = QByteArray("row ") + QByteArray::number(r + 1) + " of " + actualExpr;
        const QByteArray e = QByteArray("row ") + QByteArray::number(r + 1) + " of golden/" + name.toUtf8();
        if (!QTest::qCompare(actual.value(r, none), expected.value(r, none), a.constData(), e.constData(), file, line))
            return false;
    }
    return true;
}
}

// The golden text `name` beside the test that asks for it; the test stops when it is missing.
// (The caller's file comes from the compiler's builtins: clang 14 has no std::source_location.)
inline QString golden(const QString &name, const char *file = __builtin_FILE(), int line = __builtin_LINE())
{
    return GoldenDetail::read(name, file, line);
}

// The golden sheet `name`, a .tsv file: a row a line, its cells split by tabs.
inline QList<QStringList> goldenSheet(
    const QString &name, const char *file = __builtin_FILE(), int line = __builtin_LINE())
{
    return GoldenDetail::sheet(golden(name, file, line));
}

// Compares a sheet (rows of cells, as XlsxReader gives them) with the golden sheet `name`,
// a .tsv file: a row a line, its cells split by tabs.
#define COMPARE_GOLDEN_SHEET(actual, name)                                                                             \
    do {                                                                                                               \
        if (!GoldenDetail::compareSheet(actual, name, #actual, __FILE__, __LINE__))                                    \
            return;                                                                                                    \
    } while (false)
