// The simulated process's port::Resources: the resources that the process's executable file
// carries (SimNode::image, put there by SimMachine::PutResource).
#pragma once

#include "platform/Resources.h"

namespace qoz::sim {

class SimProcess;

// The key of a resource in an image's table: "#10" for a number, the upper-cased text
// otherwise, as Windows compares resource names.
std::u16string ResourceKey(const port::ResourceId& id);

class SimResources final : public port::Resources {
 public:
  explicit SimResources(SimProcess& process) : process_(process) {}

  Result<std::vector<std::uint8_t>> LoadModuleResource(const port::ResourceId& type,
                                                       const port::ResourceId& name) override;

 private:
  SimProcess& process_;
};

}  // namespace qoz::sim
