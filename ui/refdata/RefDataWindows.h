#pragma once

// Registers the lookup-list and points-rule windows with WindowOpeners, by the names the menus and links use.
void registerRefDataWindows();
