/*
 * Sets up scenarios and runs qozun on the simulated machine. The constructor places qozun at the
 * uninstaller path and marks it owned. Each Install and Define call writes to the machine, records
 * the path in `owned` and returns the Bed for chaining. Run starts a QozunProcess and reports its
 * exit code, the snapshots taken before and after, and only the messages shown during that run.
 */
#include "tests/support/Bed.h"

#include "base/Text.h"

namespace qoz::testing {

ProcessBed::ProcessBed(sim::WindowsRelease release, bool is64Bit, const std::u16string& image)
    : machine(release, is64Bit),
      process(machine.CreateProcess(image, u"qozun.exe")),
      run(process.port()) {
  run.files.LongPathMode = true;
}

Bed::Bed(sim::WindowsRelease release, bool is64Bit) : machine(release, is64Bit) {
  PutQozun(machine, UninstallerPath());
  owned.Owns(UninstallerPath());
}

Bed& Bed::InstallFile(const std::u16string& path, std::string_view content) {
  // Only the part before the last backslash becomes folders: "C:\\A\\B\\f.txt" makes "C:\\A\\B"; a
  // path with no backslash makes no folders.
  const std::size_t separator = path.rfind(u'\\');
  if (separator != std::u16string::npos) machine.Files().MakeFolders(path.substr(0, separator));
  machine.Files().PutText(path, content);
  owned.Owns(path);
  return *this;
}

Bed& Bed::InstallKey(const std::u16string& keyPath) {
  machine.RegistryTree().MakeKey(keyPath);
  owned.Owns(keyPath);
  return *this;
}

Bed& Bed::Define(const DefinitionBuilder& definition, TextFileEncoding encoding) {
  definition.WriteTo(machine, DefinitionPath(), encoding);
  owned.Owns(DefinitionPath());
  return *this;
}

Bed& Bed::Answer(int button) {
  machine.User().AnswerMessageBox(button);
  return *this;
}

std::u16string Bed::DefinitionPath() const {
  return std::u16string(kProgramFolder) + u"\\qozun.dat";
}

std::u16string Bed::UninstallerPath() const {
  return std::u16string(kProgramFolder) + u"\\qozun.exe";
}

Outcome Bed::Run(const std::u16string& arguments) {
  Outcome outcome;
  outcome.before = machine.Snapshot();
  // The user's shown list grows across runs, so its length now marks where this run's messages
  // begin.
  const std::size_t shownBefore = machine.User().shown.size();
  // Each run's process is kept in runs_, so LastRun() can still reach it after Run returns.
  runs_.push_back(
      std::make_unique<QozunProcess>(machine, UninstallerPath(), u"qozun.exe " + arguments));
  outcome.exitCode = runs_.back()->exitCode();
  outcome.after = machine.Snapshot();
  const auto& shown = machine.User().shown;
  outcome.shown.assign(shown.begin() + static_cast<std::ptrdiff_t>(shownBefore), shown.end());
  return outcome;
}

}  // namespace qoz::testing
