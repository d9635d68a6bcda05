#include "HelpLinks.h"

#include "core/AppPaths.h"
#include "core/Seams.h"

namespace HelpLinks
{

QString helpFile()
{
    return AppPaths::join(AppPaths::programFolder(), QStringLiteral("TavioSimple.CHM"));
}

QString site()
{
    return installSetting(QStringLiteral("HelpSite"), QString());
}

std::optional<QUrl> questionPage(const QString &siteAddress)
{
    // "http://site/" and "http://site" name the same site.
    QString base = siteAddress.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl url(base + QStringLiteral("/artical/hylist.asp"), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return std::nullopt;
    return url;
}

}
