#pragma once

// Registers the settings windows with WindowOpeners, by the names the menus and links use.
void registerSettingsWindows();
