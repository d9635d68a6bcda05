#pragma once
// The help menu's two links: the help file in the program home and the question-and-answer
// page on the shop's web site (an installation setting).

#include <QString>
#include <QUrl>
#include <optional>

namespace HelpLinks
{
// The help file, "TavioSimple.CHM" in the program home.
QString helpFile();
// The installation's web-site address ("Install/HelpSite" in the home's settings file).
QString site();
// The site address followed by "/artical/hylist.asp"; only an http or https address with
// a host gives a page (anything else handed to the desktop could start a program).
std::optional<QUrl> questionPage(const QString &siteAddress);
}
