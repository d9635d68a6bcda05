#pragma once

// Registers the caller-ID windows with WindowOpeners, by the names the menus and links use.
void registerCallerIdWindows();
