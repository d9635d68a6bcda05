#pragma once
// The expected texts of a test, kept in the golden/ folder beside it.

#include <QFile>
#include <QString>
#include <QTest>
#include <source_location>

// The golden text `name` beside the test that asks for it; the test stops when it is missing.
inline QString golden(const QString &name, std::source_location where = std::source_location::current())
{
    QFile f(QTest::qFindTestData(QStringLiteral("golden/") + name, where.file_name(), int(where.line())));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing golden text %s", qPrintable(name));
    return QString::fromUtf8(f.readAll());
}
