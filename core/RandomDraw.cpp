#include "core/RandomDraw.h"

namespace qoz {

double DrawRandomFraction(port::System& system) {
  const auto number = system.RtlGenRandom();
  if (!number.ok()) return 0.0;
  return static_cast<double>(number.value) / 4294967296.0;  // 2 to the 32nd
}

}  // namespace qoz
