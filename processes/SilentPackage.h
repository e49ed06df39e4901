// A self-extracting setup package run silently: a command line marked "*MS-SFX-SILENT*" names
// a package that is unpacked into a fresh folder "QOZTFT1-<n>" of the temporary folder, whose
// setup.exe then runs with a generated config.xml that suppresses every prompt and restart.
// The launcher deletes the folder when it is done.
#pragma once

#include <string>

#include "core/RunContext.h"

namespace qoz {

inline constexpr char16_t kSilentPackageMarker[] = u"*MS-SFX-SILENT*";

struct SilentPackage {
  enum Outcome { kNotMarked, kReady, kFailed };
  Outcome outcome = kNotMarked;
  std::u16string extractionFolder;  // kReady: to be deleted once the setup has run
  std::u16string setupPath;         // kReady: the unpacked setup.exe
};

// For a marked line that is waited for: makes the folder, unpacks the package into it and
// writes config.xml. kFailed when no folder could be made (every number from 1 to 3000 is
// taken; nothing is then deleted), or (the folder already deleted) when the package could not
// be started or left no setup.exe, or config.xml could not be written; kNotMarked for any
// other line, and when there is no temporary folder.
SilentPackage PrepareSilentPackage(RunContext& run, const std::u16string& commandLine,
                                   const std::u16string& parameters, bool wait);

}  // namespace qoz
