#include "base/Text.h"
#include "tests/support/QozunResources.h"

namespace qoz::testing {

void PutQozunResources(sim::SimMachine& machine, const std::u16string& imagePath) {
  auto& module = machine.moduleResources[UpperCase(imagePath)];
  for (const EmbeddedResource& resource : QozunResources())
    module[resource.type][resource.name] = resource.bytes;
}

}  // namespace qoz::testing
