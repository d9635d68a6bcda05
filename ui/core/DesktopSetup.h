#pragma once
// What every window of the program inherits from the start-up, whatever the PC's own
// settings: the Chinese (China) locale for dates and numbers, Qt's own Chinese texts
// (message-box buttons, file and folder dialogs), the design font, drop-down lists as wide
// as their longest entry, and double clicks that act only in the window they began in.
// The program calls it once before its first window; the test fixture does the same, so
// tests see what the shop sees.

class QTranslator;

namespace DesktopSetup
{
// Safe to call more than once; only the first call does the work.
void install();

// True when Qt's Chinese translations were found and loaded (Debian: qt6-translations-l10n).
bool translationsLoaded();
}
