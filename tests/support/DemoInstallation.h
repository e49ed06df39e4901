// The demo program "QOZ Demo App" installed on a simulated 64-bit Windows 10 as the demo script
// installs it under Wine (tests/demo/demo-app.sh): the same definition lines, files, keys,
// shared counts, font, COM servers, backups of an overwritten file and of a system file, the
// user's files in the program folder, the program of the installation that keeps its plugin
// loaded and the programs outside it that keep a DLL and the system file loaded. On top of
// the demo it carries two stacked patches, "QOZ Demo Fix 1" and the newer "QOZ Demo Fix 2",
// each with a definition of its own beside the program's, a line in the program's run list
// and a line in the patch list "qozpatch.dat": the program's uninstall runs their uninstalls
// first, which rewrite the program's definition and the patch list.
//
//   DemoInstallation demo;
//   const std::optional<std::uint32_t> exitCode = demo.Uninstall();   // as the entry's quiet line
//   demo.machine.Restart();
//   EXPECT_TRUE(demo.owned.OwnedGone(demo.installed, demo.machine.Snapshot()));
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/SimMachine.h"
#include "platform/sim/SimSnapshot.h"
#include "tests/support/Ownership.h"

namespace qoz::testing {

struct DemoInstallation {
  static constexpr char16_t kFolder[] = u"C:\\Program Files\\QOZ Demo App";
  static constexpr char16_t kDefinition[] = u"C:\\Program Files\\QOZ Demo App\\qozun.dat";
  static constexpr char16_t kUninstaller[] = u"C:\\Program Files\\QOZ Demo App\\qozun.exe";
  static constexpr char16_t kPatchList[] = u"C:\\Program Files\\QOZ Demo App\\qozpatch.dat";
  static constexpr char16_t kFix1Definition[] = u"C:\\Program Files\\QOZ Demo App\\qozunfix1.dat";
  static constexpr char16_t kFix2Definition[] = u"C:\\Program Files\\QOZ Demo App\\qozunfix2.dat";
  static constexpr char16_t kCommon[] = u"C:\\Program Files\\Common Files\\QOZ Demo";
  static constexpr char16_t kSharedKept[] =
      u"C:\\Program Files\\Common Files\\QOZ Demo\\shared_kept.dll";
  static constexpr char16_t kSharedCounts[] =
      u"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
  static constexpr char16_t kNotes[] = u"C:\\Program Files\\QOZ Demo App\\Data\\notes.txt";
  static constexpr char16_t kUserNotes[] = u"C:\\Program Files\\QOZ Demo App\\My notes.txt";
  static constexpr char16_t kSharedCfg[] = u"C:\\qozdemo-shared\\settings.cfg";
  static constexpr char16_t kSystemFile[] = u"C:\\Windows\\System32\\qozdemo-sys.dll";
  static constexpr char16_t kInUseRoot[] =
      u"C:\\ProgramData\\QOZ Setup Installer Platform\\InUseProcessing";

  DemoInstallation();
  DemoInstallation(const DemoInstallation&) = delete;
  DemoInstallation& operator=(const DemoInstallation&) = delete;

  // The demo's quiet uninstall, as its entry's QuietUninstallString starts it: the working
  // copy in the temporary folder does the work. The copying run's exit code.
  std::optional<std::uint32_t> Uninstall();

  // The program's definition as installed, and as each patch's uninstall leaves it without
  // the patch's run line.
  static std::string Definition(bool withFix1 = true, bool withFix2 = true);
  // The patch list's text with the lines of the patches given.
  static std::string PatchList(bool withFix1, bool withFix2);

  sim::SimMachine machine;
  // What the demo's installation and its patches own, and what their uninstalls may write.
  Ownership owned;
  // The machine as the installation left it.
  sim::SimSnapshot installed;
};

}  // namespace qoz::testing
