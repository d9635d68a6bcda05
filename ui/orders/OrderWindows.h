#pragma once

// Registers the order and catalogue windows with WindowOpeners, by the names the menus and links use.
void registerOrderWindows();
