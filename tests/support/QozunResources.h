// The resources that qozun.exe carries, generated from the same sources by the build, so that
// qozun on the simulated machine reads exactly what the real program reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sim/SimMachine.h"

namespace qoz::testing {

struct EmbeddedResource {
  std::u16string type;  // as sim::ResourceKey writes it: "#10", "WIN7INFO"
  std::u16string name;  // "#20", "#3"
  std::vector<std::uint8_t> bytes;
};

// Every data resource of qozun.exe.
const std::vector<EmbeddedResource>& QozunResources();

// Gives the executable at `imagePath` on the machine qozun's resources.
void PutQozunResources(sim::SimMachine& machine, const std::u16string& imagePath);

}  // namespace qoz::testing
