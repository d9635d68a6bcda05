#include "NumberText.h"

#include <QLocale>
#include <cmath>

std::optional<double> ReadNumber(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    double v = QLocale().toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

bool ReadsAsOne(const QString &text)
{
    const std::optional<double> v = ReadNumber(text);
    return v && *v == 1.0;
}
