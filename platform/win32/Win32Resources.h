// port::Resources over the Windows API: the resources of the running executable.
#pragma once

#include "platform/Resources.h"

namespace qoz::win32 {

class Win32Resources final : public port::Resources {
 public:
  Result<std::vector<std::uint8_t>> LoadModuleResource(const port::ResourceId& type,
                                                       const port::ResourceId& name) override;
};

}  // namespace qoz::win32
