#pragma once
// The message box of a prompt: its title (the program's own when the prompt names
// none), icon and buttons, wide enough that the window manager shows the whole title.

#include "core/Seams.h"

#include <QMessageBox>
#include <memory>

namespace PromptBox
{
std::unique_ptr<QMessageBox> build(const PromptRequest &request, QWidget *parent);
// The window a box or dialog belongs to: the active one, else the main window, so that the
// window manager keeps it above the program's windows.
QWidget *ownerWindow();
// The answer of the button that closed the box.
PromptAnswer answerOf(int button);
// The least width that shows `title` whole in a window manager's caption, beside its
// icon and buttons.
int widthForTitle(const QString &title);
}
