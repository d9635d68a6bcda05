#pragma once
// The real implementations of the seams (message boxes, dialogs, printers, clipboard,
// clock, random draws, playback, launcher, per-user settings): the running program's.

void installRealServices();
