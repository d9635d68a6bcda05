// The window tests' part of every test home: the desktop look, an earlier test's windows
// closed, the program's windows registered, and printed documents recorded with their text.
#include "TestDoubles.h"
#include "TestHome.h"

#include "AppWiring.h"
#include "ui/core/DesktopSetup.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"

#include <QApplication>
#include <QPointer>
#include <QTextDocument>

namespace
{
void closeWindows()
{
    WindowRegistry::instance().deleteAllNewestFirst();
    QApplication::processEvents();
}

void registerWindows()
{
    // A test registers its stand-ins after this.
    WindowOpeners::clear();
    AppWiring::registerWindows();
}

const bool installed = [] {
    TestHome::windowHooks() = { &DesktopSetup::install, &closeWindows, &registerWindows };
    RecordingPrinters::documentJob = [](const QString &printerName, QTextDocument &document) {
        return PrintedJob { printerName, document.metaInformation(QTextDocument::DocumentTitle), document.toPlainText(),
            {}, 0 };
    };
    return true;
}();
}
