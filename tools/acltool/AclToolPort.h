// The parts of the port the ACL tool works through: security descriptors and accounts,
// files (folder listings, the log and backup files), the registry (subkey listings) and
// handles. The Windows entry point builds them from the Windows port; a test takes them
// from a process of the simulated machine.
#pragma once

#include "platform/FileSystem.h"
#include "platform/Processes.h"
#include "platform/Registry.h"
#include "platform/Security.h"
#include "platform/System.h"

namespace qoz::acltool {

struct AclToolPort {
  port::Security& security;
  port::FileSystem& files;
  port::Registry& registry;
  port::System& system;
};

}  // namespace qoz::acltool
