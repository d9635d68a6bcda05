/*
 * Defines a registration function whose body is empty, so calling it changes nothing.
 */
#include "core/WindowOpeners.h"
#include "core/WindowRegistry.h"

void registerFollowUpWindows()
{
}
