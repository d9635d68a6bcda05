#pragma once
// The expected texts of a test, kept in the golden/ folder beside it.

#include <QFile>
#include <QString>
#include <QTest>

// The golden text `name` beside the test that asks for it; the test stops when it is missing.
// (The caller's file comes from the compiler's builtins: clang 14 has no std::source_location.)
inline QString golden(const QString &name, const char *file = __builtin_FILE(), int line = __builtin_LINE())
{
    QFile f(QTest::qFindTestData(QStringLiteral("golden/") + name, file, line));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing golden text %s", qPrintable(name));
    return QString::fromUtf8(f.readAll());
}
