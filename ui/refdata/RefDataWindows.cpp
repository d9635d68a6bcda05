/*
 * Stores one opener per window name with WindowOpeners; registering opens nothing, and a window is
 * fetched or built only when its lambda is called.
 */
#include "RefDataWindows.h"
#include "ReferenceListEditor.h"
#include "SetJiFen.h"
#include "SetMoneyType.h"
#include "refdata/ReferenceLists.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"

void registerRefDataWindows()
{
    // The ten lookup lists share one editor, told apart by the list's window name.
    for (const ReferenceList &list : ReferenceLists::all()) {
        // The lambda keeps its own copy, since it runs after this loop has ended.
        const QString name = list.window;
        WindowOpeners::set(name, [name]() -> QWidget * { return ReferenceListEditor::open(name); });
    }
    WindowOpeners::set(
        QStringLiteral("SetJiFen"), []() -> QWidget * { return WindowRegistry::instance().open<SetJiFen>(); });
    WindowOpeners::set(
        QStringLiteral("SetMoneyType"), []() -> QWidget * { return WindowRegistry::instance().open<SetMoneyType>(); });
}
