#pragma once
// What ties the subsystems together at start-up: every window registered under its name,
// and the few hand-overs between windows of different subsystems.

namespace AppWiring
{
// Registers every subsystem's windows with WindowOpeners (again: the real ones replace
// whatever was registered under their names).
void registerWindows();
}
