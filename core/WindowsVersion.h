// The Windows version the program runs on, read once at start and again when the
// confirmation dialog loads. Dialog looks, fonts, task handling, redirection and the
// process functions all depend on it.
#pragma once

#include <cstdint>

#include "platform/System.h"

namespace qoz {

// WindowsVersion::PlatformId of the NT platform (every release from NT 4 on).
inline constexpr std::int32_t kPlatformNt = 2;

struct WindowsVersion {
  std::int32_t MajorVersion = 0;      // 5 = 2000/XP/2003, 6 = Vista to 8.1, 10 = 10 and 11
  std::int32_t MinorVersion = 0;      // 6.0 Vista, 6.1 7, 6.2 8, 6.3 8.1; 5.1 XP
  std::int32_t PlatformId = 0;        // 2 = the NT platform
  std::int16_t ServicePackMajor = 0;  // 0 when no service pack is installed
  bool Is64BitWindows = false;        // the program runs on 64-bit Windows

  // Known once a version has been read: major version 0 means nothing was read.
  bool IsKnown() const { return MajorVersion != 0; }
  bool IsVistaOrLater() const { return MajorVersion >= 6; }
};

// Fills `version`; a step that fails leaves its fields as they were.
void IdentifyWindows(port::System& system, WindowsVersion& version);

}  // namespace qoz
