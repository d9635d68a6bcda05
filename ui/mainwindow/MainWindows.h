#pragma once

// Registers the main window with WindowOpeners, by the names the menus and links use.
void registerMainWindows();
