// The objects a command line names: the registry path and file path forms the security
// calls take, and the objects below a folder or key that recursion reaches.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "tools/acltool/AclRequest.h"
#include "tools/acltool/AclToolPort.h"

namespace qoz::acltool {

// A registry path taken apart: "HKLM\Software\X" gives the root key HKEY_LOCAL_MACHINE,
// the subkey "Software\X" and the name "MACHINE\Software\X" of the named-security calls
// (the root in capitals: Wine knows the roots only so).
struct RegistryPath {
  int exitCode = 0;  // 0, or 20 for an unknown root, 21 for another computer's registry
  port::RegKey root = 0;
  std::u16string subKey;
  std::u16string securityName;
};
RegistryPath ParseRegistryPath(const std::u16string& path);

// A file path in the long form: "X:\..." becomes "\\?\X:\...", "\\server\share..." becomes
// "\\?\UNC\server\share..."; paths already in that form, relative paths and a bare drive
// ("X:") stay as they are.
std::u16string LongFilePath(const std::u16string& path);

// One object a pass visits.
struct AclObject {
  std::u16string name;  // the name for the security calls and the messages
  bool container = false;
};

// The objects a pass over `start` reaches, in order (the start first when it takes part).
// `childrenOnly`: only what lies below the start, every folder and file or every subkey
// (the rstchldrn pass). Returns 0, or the exit code of a failure: 16 when a folder cannot be
// listed (or the start is no folder although folders are asked for), 22/23 when the start
// key cannot be opened or listed.
struct ObjectWalk {
  int exitCode = 0;
  std::uint32_t error = 0;  // the Windows error behind a failure
  std::vector<AclObject> objects;
};
ObjectWalk WalkObjects(AclToolPort& port, const AclRequest& request, const std::u16string& start,
                       bool childrenOnly);

}  // namespace qoz::acltool
