// The scenario harness: a simulated Windows machine with an installed program, its definition
// file and the uninstaller beside it; then a run of the real Main with a command line and the
// user's scripted answers; then what the run left: its exit code, the machine's differences
// and what the user was shown. A whole uninstall reads in a few lines:
//
//   testing::Bed bed;
//   bed.InstallFile(u"C:\\Program Files\\Sample\\sample.exe")
//       .Define(testing::DefinitionBuilder().Info(u"NAME:Sample").File(u"...\\sample.exe"));
//   const testing::Outcome run = bed.Run(u"\"C:\\Program Files\\Sample\\qozun.dat\" /PP");
//   EXPECT_EQ(run.exitCode, 0u);
//   EXPECT_TRUE(bed.owned.OwnedGone(run.before, run.after));
//
// ProcessBed is the smaller ground for the tests that call the system's functions directly:
// a machine with one process of qozun and its run context.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/RunContext.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"
#include "platform/sim/SimSnapshot.h"
#include "tests/support/DefinitionBuilder.h"
#include "tests/support/Ownership.h"
#include "tests/support/SimRun.h"

namespace qoz::testing {

// A machine with one running process of qozun and its run context, the file layer in
// long-path mode as the program sets it at start.
struct ProcessBed {
  static constexpr char16_t kImage[] = u"C:\\Tools\\qozun.exe";

  explicit ProcessBed(sim::WindowsRelease release = sim::WindowsRelease::k10, bool is64Bit = true,
                      const std::u16string& image = kImage);
  ProcessBed(const ProcessBed&) = delete;
  ProcessBed& operator=(const ProcessBed&) = delete;

  sim::SimMachine machine;
  sim::SimProcess& process;
  RunContext run;

  sim::SimFileSystem& disk() { return machine.Files(); }
  bool Exists(const std::u16string& path) { return disk().Find(path) != nullptr; }
  // The processes this one started, in the order they started.
  std::vector<sim::SimProcess*> Started() { return machine.StartedBy(process.pid()); }
};

// What one run of qozun left.
struct Outcome {
  std::optional<std::uint32_t> exitCode;  // nullopt: the run goes on in its dialog
  sim::SimSnapshot before;                // the machine as the run found it
  sim::SimSnapshot after;                 // and as it left it
  std::vector<sim::SimShown> shown;       // what the user was shown during the run, in order
  std::string Changes() const { return sim::DiffText(sim::Diff(before, after)); }
};

class Bed {
 public:
  static constexpr char16_t kProgramFolder[] = u"C:\\Program Files\\Sample";

  explicit Bed(sim::WindowsRelease release = sim::WindowsRelease::k10, bool is64Bit = true);
  Bed(const Bed&) = delete;
  Bed& operator=(const Bed&) = delete;

  sim::SimMachine machine;
  // What the installation owns: every Install... call and the definition add to it; the
  // uninstaller beside the program is owned from the start.
  Ownership owned;

  // A file the installation put on the machine, with its folders.
  Bed& InstallFile(const std::u16string& path, std::string_view content = "installed");
  // A registry key (with its values) the installation made, by its stored path ("HKLM\...").
  Bed& InstallKey(const std::u16string& keyPath);
  // The definition file, written as qozun.dat in the program folder.
  Bed& Define(const DefinitionBuilder& definition,
              TextFileEncoding encoding = TextFileEncoding::kAnsi);
  // The user's answer to the next message box (IDOK, IDYES, ...), in order; the machine's
  // User() takes every other scripted action.
  Bed& Answer(int button);

  std::u16string DefinitionPath() const;
  std::u16string UninstallerPath() const;

  // Runs the uninstaller beside the program with these arguments ("qozun.exe" and a blank
  // come first, as Windows passes them), through the real Main.
  Outcome Run(const std::u16string& arguments);
  // The process of the last run.
  QozunProcess& LastRun() { return *runs_.back(); }

 private:
  std::vector<std::unique_ptr<QozunProcess>> runs_;
};

}  // namespace qoz::testing
