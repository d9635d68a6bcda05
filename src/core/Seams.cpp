/*
 * Holds the one set of services the program shares, shapes the prompt shortcuts into requests for
 * the installed Prompts' ask(), and reads installation settings, storing a fallback where none is
 * set.
 */
#include "Seams.h"

#include "AppPaths.h"

#include <QSettings>

// Built at the first call with every pointer empty, so start-up must fill it before an accessor
// such as prompts() dereferences one.
Services &services()
{
    static Services s;
    return s;
}

void Prompts::message(const QString &text, const QString &title)
{
    ask({ text, title, PromptIcon::None, PromptButtons::Ok });
}

void Prompts::information(const QString &text, const QString &title)
{
    ask({ text, title, PromptIcon::Information, PromptButtons::Ok });
}

void Prompts::warning(const QString &text, const QString &title)
{
    ask({ text, title, PromptIcon::Warning, PromptButtons::Ok });
}

void Prompts::critical(const QString &text, const QString &title)
{
    ask({ text, title, PromptIcon::Critical, PromptButtons::Ok });
}

// Every answer but Yes, Cancel included, counts as a refusal.
bool Prompts::confirm(const QString &text, const QString &title, PromptIcon icon)
{
    return ask({ text, title, icon, PromptButtons::YesNo }) == PromptAnswer::Yes;
}

QString installSetting(const QString &key, const QString &fallback)
{
    // A key that is present but empty is returned as it stands; only a missing key takes the
    // fallback.
    QSettings s(AppPaths::settingsFile(), QSettings::IniFormat);
    const QString path = QStringLiteral("Install/") + key;
    if (!s.contains(path)) {
        s.setValue(path, fallback); // written once so the shop can see and change it
        return fallback;
    }
    return s.value(path).toString();
}
