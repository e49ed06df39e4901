/*
 * Produces the version structure that each simulated release reports, and decides whether that
 * structure has the extended fields. VersionInfoOf sets the base fields per release through Make,
 * packing the 9x line's build number. It then adds the service pack fields for NT releases only.
 * HasExtendedVersionInfo reads back the platform, major version and service pack that
 * VersionInfoOf set.
 */
#include "platform/sim/SimWindowsVersion.h"

#include <string>

namespace qoz::sim {
namespace {

port::OsVersionInfoA Make(std::uint32_t major, std::uint32_t minor, std::uint32_t build,
                          std::uint32_t platform) {
  port::OsVersionInfoA info;
  info.majorVersion = major;
  info.minorVersion = minor;
  info.buildNumber = build;
  info.platformId = platform;
  // Every release reports a workstation product type; fields not set here keep the structure's
  // defaults.
  info.productType = 1;
  return info;
}

// The 9x line packs major and minor into the build field's high word.
std::uint32_t Packed9xBuild(std::uint32_t major, std::uint32_t minor, std::uint32_t build) {
  // Example: Packed9xBuild(4, 10, 2222) is 0x040A08AE, the 98 build with 4 and 10 in the two high
  // bytes.
  return (major << 24) | (minor << 16) | build;
}

}  // namespace

port::OsVersionInfoA VersionInfoOf(WindowsRelease release, std::uint16_t servicePack,
                                   bool is64Bit) {
  port::OsVersionInfoA info;
  switch (release) {
    case WindowsRelease::k95:
      info = Make(4, 0, Packed9xBuild(4, 0, 950), port::kPlatformWindows9x);
      break;
    case WindowsRelease::k98:
      info = Make(4, 10, Packed9xBuild(4, 10, 2222), port::kPlatformWindows9x);
      break;
    case WindowsRelease::kMe:
      info = Make(4, 90, Packed9xBuild(4, 90, 3000), port::kPlatformWindows9x);
      break;
    case WindowsRelease::kNt4:
      info = Make(4, 0, 1381, port::kPlatformNt);
      break;
    case WindowsRelease::k2000:
      info = Make(5, 0, 2195, port::kPlatformNt);
      break;
    case WindowsRelease::kXp:
      info = is64Bit ? Make(5, 2, 3790, port::kPlatformNt) : Make(5, 1, 2600, port::kPlatformNt);
      break;
    case WindowsRelease::kVista:
      // Vista and 7 raise the build by the service pack, so Vista with SP 2 reports 6002.
      info = Make(6, 0, 6000u + servicePack, port::kPlatformNt);
      break;
    case WindowsRelease::k7:
      info = Make(6, 1, 7600u + servicePack, port::kPlatformNt);
      break;
    case WindowsRelease::k8:
      info = Make(6, 2, 9200, port::kPlatformNt);
      break;
    case WindowsRelease::k81:
      info = Make(6, 3, 9600, port::kPlatformNt);
      break;
    case WindowsRelease::k10:
      info = Make(10, 0, 19045, port::kPlatformNt);
      break;
    case WindowsRelease::k11:
      info = Make(10, 0, 22631, port::kPlatformNt);
      break;
  }
  // A service pack asked for on a 9x release is dropped. On NT, SP 3 sets servicePackMajor to 3
  // and csdVersion to "Service Pack 3".
  if (info.platformId == port::kPlatformNt && servicePack > 0) {
    info.servicePackMajor = servicePack;
    info.csdVersion = "Service Pack " + std::to_string(servicePack);
  }
  return info;
}

bool HasExtendedVersionInfo(const port::OsVersionInfoA& version) {
  if (version.platformId != port::kPlatformNt) return false;
  // NT 4 qualifies only from SP 6: NT 4 with SP 5 gives false, while 2000 and later give true.
  return version.majorVersion > 4 || version.servicePackMajor >= 6;
}

}  // namespace qoz::sim
