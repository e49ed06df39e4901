// Waiting: a plain sleep, and a wait that keeps the windows responsive and can be cut short.
#pragma once

#include "platform/Clock.h"
#include "platform/UserInterface.h"

namespace qoz {

// Sleeps for the seconds, rounded to whole milliseconds (halves to even). Window messages
// do not run meanwhile.
void WaitSeconds(port::Clock& clock, float seconds);

// Waits the seconds while letting window messages run. With `fastPoll` false it sleeps a
// quarter second between polls; a wait of one second or less always polls fast, and says so
// by setting `fastPoll`. Ends at once when a message handler sets `stopFlag`. The clock is
// read as seconds since midnight, so the wait counts the midnights it crosses.
void PumpingWait(port::UserInterface& ui, port::Clock& clock, float seconds, bool& fastPoll,
                 const bool& stopFlag);

}  // namespace qoz
