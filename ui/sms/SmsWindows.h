#pragma once

// Registers the SMS compose window and the gateway account windows with WindowOpeners, by
// the names the menus use.
void registerSmsWindows();
