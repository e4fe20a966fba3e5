/*
 * Hands out the one shared event object, built on first call.
 */
#include "platform/WindowEvents.h"

WindowEvents &WindowEvents::instance()
{
    static WindowEvents events;
    return events;
}
