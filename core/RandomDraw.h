// Random draws for the few choices the program leaves to chance, from the system's random
// number source.
#pragma once

#include "platform/System.h"

namespace qoz {

// A uniform fraction in [0, 1). When the system gives no random number the fraction is 0.
double DrawRandomFraction(port::System& system);

}  // namespace qoz
