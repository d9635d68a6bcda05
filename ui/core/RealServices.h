#pragma once
// The real implementations of the seams (message boxes, dialogs, printers, clipboard,
// clock, random draws, playback, launcher, per-user settings): the running program's.

#include <memory>

class FileDialogs;

void installRealServices();
// The program's file dialogs alone (a test of the real dialogs keeps its other doubles).
std::shared_ptr<FileDialogs> realFileDialogs();
