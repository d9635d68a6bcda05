/*
 * Holds the one shared MainLink, created on the first call.
 */
#include "MainLink.h"

MainLink &mainLink()
{
    static MainLink link;
    return link;
}
