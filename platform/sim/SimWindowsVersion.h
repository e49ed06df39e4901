// The Windows releases the simulated machine can be, and what each reports.
#pragma once

#include <cstdint>

#include "platform/System.h"

namespace qoz::sim {

enum class WindowsRelease {
  k95,
  k98,
  kMe,
  kNt4,
  k2000,
  kXp,
  kVista,
  k7,
  k8,
  k81,
  k10,
  k11,
};

// What GetVersionExA reports on that release with that service pack, as the extended
// structure; a 64-bit XP is the x64 edition (5.2).
port::OsVersionInfoA VersionInfoOf(WindowsRelease release, std::uint16_t servicePack, bool is64Bit);

// Whether the release has the extended version structure (NT 4 from service pack 6, and
// every NT release after it).
bool HasExtendedVersionInfo(const port::OsVersionInfoA& version);

}  // namespace qoz::sim
