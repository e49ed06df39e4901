#include "core/WindowsVersion.h"

namespace qoz {
namespace {

// The build field of a 9x system that calls itself 4.10 although it is Windows Me: 4.90,
// build 3000, packed as 0x04 0x5A 0x0BB8.
constexpr std::uint32_t kMillenniumPackedBuild = 0x045A0BB8;

}  // namespace

void IdentifyWindows(port::System& system, WindowsVersion& version) {
  if (const auto plain = system.GetVersionExA(port::VersionInfoKind::kPlain); plain.ok()) {
    version.MajorVersion = static_cast<std::int32_t>(plain.value.majorVersion);
    version.MinorVersion = static_cast<std::int32_t>(plain.value.minorVersion);
    version.PlatformId = static_cast<std::int32_t>(plain.value.platformId);
    if (plain.value.platformId == port::kPlatformWindows9x && plain.value.majorVersion == 4 &&
        plain.value.minorVersion == 10 && plain.value.buildNumber == kMillenniumPackedBuild)
      version.MinorVersion = 90;
  }
  if (version.MajorVersion > 4) {
    if (const auto extended = system.GetVersionExA(port::VersionInfoKind::kExtended); extended.ok())
      version.ServicePackMajor = static_cast<std::int16_t>(extended.value.servicePackMajor);
  }
  const auto wow64 = system.IsWow64Process();
  version.Is64BitWindows = wow64.ok() && wow64.value;
}

}  // namespace qoz
