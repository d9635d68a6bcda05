/*
 * Works out what the help menu can open and supplies the message for when it cannot. The two
 * "ToOpen" functions check the target first and return either the target or the text to show;
 * nothing is opened here. The web address comes from an installation setting and passes through
 * questionPage() before it is given out.
 */
#include "HelpLinks.h"

#include "core/AppPaths.h"
#include "core/Seams.h"

#include <QDir>
#include <QFileInfo>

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

Result<QString> helpFileToOpen()
{
    const QString file = helpFile();
    // A folder of that name counts as not found too.
    if (!QFileInfo(file).isFile())
        return Result<QString>::failure(QStringLiteral("没有找到帮助文件：\n%1").arg(QDir::toNativeSeparators(file)));
    return file;
}

Result<QUrl> questionPageToOpen()
{
    const QString where = QDir::toNativeSeparators(AppPaths::settingsFile());
    const QString set = site().trimmed();
    // A blank setting gets its own message with an example line, while a filled but unusable one
    // is quoted back below.
    if (set.isEmpty())
        return Result<QUrl>::failure(QStringLiteral("没有设置常见问题解答的网站。\n请在设置文件 %1 的 [Install] "
                                                    "一节写入网站地址，例如：\nHelpSite=http://www.example.com")
                                         .arg(where));
    if (const std::optional<QUrl> page = questionPage(set))
        return *page;
    return Result<QUrl>::failure(
        QStringLiteral("常见问题解答的网站地址“%1”不是 http 或 https 地址。\n请在设置文件 %2 的 [Install] 一节改正 "
                       "HelpSite。")
            .arg(set, where));
}

QString helpNotOpenedText(const QString &file)
{
    return QStringLiteral("没有找到能打开帮助文件的程序：\n%1").arg(QDir::toNativeSeparators(file));
}

QString pageNotOpenedText(const QUrl &page)
{
    return QStringLiteral("没有找到能打开网页的程序：\n%1").arg(page.toString());
}

}
