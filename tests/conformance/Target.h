// What the conformance suite runs against: a port, and a few facts about the machine behind
// it. The native build supplies the simulated machine, the Windows build the Windows port.
#pragma once

#include <functional>
#include <string>

#include "platform/Port.h"

namespace qoz::testing {

struct ConformanceTarget {
  Port* port = nullptr;
  bool simulated = false;        // the simulated machine
  bool wine = false;             // the Windows port running under Wine
  std::u16string scratchFolder;  // an existing, empty folder the tests may use
  std::u16string scratchFile;    // an existing file inside it
  // Deletes the registry link at a machine path ("HKLM\SOFTWARE\Wow6432Node\X", no view
  // applied) itself: the port has no call that deletes a link rather than what it leads to.
  void (*deleteRegistryLink)(const std::u16string& machinePath) = nullptr;
  // Makes `link` (a new folder) a junction to the folder `target`; false when the machine
  // cannot (Wine 8 implements no junctions).
  std::function<bool(const std::u16string& link, const std::u16string& target)> makeJunction;
};

// The target of this build, made on first use.
ConformanceTarget& Target();

// The 32-bit Windows port under 32-bit Wine, whose Linux half runs here through the i386
// emulator (scripts/i386-emulation.sh). Where it differs from the 64-bit run, the test says so.
inline bool WineX86() { return Target().wine && sizeof(void*) == 4; }

}  // namespace qoz::testing
