/*
 * Registers an opener under each window name: one per lookup list, all leading to
 * ReferenceListEditor, and one each for SetJiFen and SetMoneyType, which WindowRegistry opens.
 */
#include "RefDataWindows.h"
#include "ReferenceListEditor.h"
#include "ReferenceLists.h"
#include "SetJiFen.h"
#include "SetMoneyType.h"
#include "core/WindowOpeners.h"
#include "core/WindowRegistry.h"

void registerRefDataWindows()
{
    // The ten lookup lists share one editor, told apart by the list's window name.
    for (const ReferenceList &list : ReferenceLists::all()) {
        // The lambda captures its own copy of the name because it runs after the loop has ended.
        const QString name = list.window;
        WindowOpeners::set(name, [name]() -> QWidget * { return ReferenceListEditor::open(name); });
    }
    WindowOpeners::set(
        QStringLiteral("SetJiFen"), []() -> QWidget * { return WindowRegistry::instance().open<SetJiFen>(); });
    WindowOpeners::set(
        QStringLiteral("SetMoneyType"), []() -> QWidget * { return WindowRegistry::instance().open<SetMoneyType>(); });
}
