#pragma once
// The seams of the chrome: the pointer and the table of window-less timers. The program uses
// the real ones; tests put doubles in (nullptr puts the real one back).

class MTimer;
class PointerState;

namespace ChromeSeams
{

PointerState &pointer();
void setPointer(PointerState *pointer);

MTimer &timers();
void setTimers(MTimer *timers);

} // namespace ChromeSeams
