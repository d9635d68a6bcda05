#pragma once
// The help menu's two links: the help file in the program home and the question-and-answer
// page on the shop's web site (an installation setting).

#include "core/Result.h"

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

// What the two menu items hand to the desktop, or the message that says why there is
// nothing to open (no help file; no site set, or not a web address, and where it is set).
Result<QString> helpFileToOpen();
Result<QUrl> questionPageToOpen();
// When the desktop opens neither.
QString helpNotOpenedText(const QString &file);
QString pageNotOpenedText(const QUrl &page);
}
