/*
 * Builds an exception from a numeric code by looking up its fixed text and working out the
 * program's name at the moment of the throw. The text is stored twice: for `what()` and as a
 * `QString`.
 */
#include "ChromeError.h"

#include <QCoreApplication>
#include <QFileInfo>

ChromeError::ChromeError(int code)
    : std::runtime_error(descriptionFor(code).toStdString())
    , m_code(code)
    , m_source(errorSource())
    , m_description(descriptionFor(code))
{
}

// An unlisted code gives an empty description, but the exception still carries the code.
QString ChromeError::descriptionFor(int code)
{
    switch (code) {
    case CantSubclassWindow:
        return QStringLiteral("Can't subclass window");
    case MessageAlreadyHandled:
        return QStringLiteral("Message already handled by another class");
    case InvalidWindow:
        return QStringLiteral("Invalid window");
    case CantModifyExternalWindow:
        return QStringLiteral("Can't modify external window");
    case TooManyTimers:
        return QStringLiteral("No more than 10 timers allowed per class");
    case CantCreateSystemTimer:
        return QStringLiteral("Can't create system timer");
    default:
        return QString();
    }
}

QString ChromeError::errorSource()
{
    QString name;
    // The file path needs an application object. An executable called "phone.exe" gives
    // "phone.WindowProc"; the application name is the fallback.
    if (QCoreApplication::instance())
        name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (name.isEmpty())
        name = QCoreApplication::applicationName();
    return name + QStringLiteral(".WindowProc");
}

void raiseChromeError(int code)
{
    throw ChromeError(code);
}
