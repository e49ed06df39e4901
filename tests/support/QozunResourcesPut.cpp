/*
 * Copies every embedded resource of qozun onto the executable at the given path, keeping each type
 * and name as text.
 */
#include "tests/support/QozunResources.h"

namespace qoz::testing {

void PutQozunResources(sim::SimMachine& machine, const std::u16string& imagePath) {
  for (const EmbeddedResource& resource : QozunResources())
    machine.PutResource(imagePath, port::ResourceId::Text(resource.type),
                        port::ResourceId::Text(resource.name), resource.bytes);
}

}  // namespace qoz::testing
