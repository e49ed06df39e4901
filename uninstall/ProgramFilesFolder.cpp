#include "uninstall/ProgramFilesFolder.h"

#include <optional>
#include <string>
#include <variant>

#include "base/Text.h"
#include "core/SystemFolders.h"
#include "files/FileOperations.h"
#include "registry/RegistryLayer.h"

namespace qoz {
namespace {

constexpr char16_t kCurrentVersionKey[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

// The registry's "ProgramFilesDir" in the current view: its text (a number as its decimal
// text), or nullopt when it cannot be read or is empty.
std::optional<std::u16string> RegistryProgramFiles(RunContext& run) {
  ReadRegValue(run, port::kHkeyLocalMachine, kCurrentVersionKey, u"ProgramFilesDir");
  if (run.registry.LastRegReadStatus != 0) return std::nullopt;
  const RegReadValue& value = run.registry.LastRegReadValue;
  std::u16string text;
  if (const auto* number = std::get_if<std::int32_t>(&value))
    text = FromUtf8(std::to_string(*number));
  else if (const auto* read = std::get_if<std::u16string>(&value))
    text = *read;
  if (text.empty()) return std::nullopt;
  return text;
}

// The 64-bit programs folder made from the 32-bit one: the text before "(x86)", trimmed and
// without a trailing backslash; nullopt when the text has no "(x86)".
std::optional<std::u16string> WithoutX86(const std::u16string& folder) {
  const auto at = UpperCase(folder).find(u"(X86)");
  if (at == std::u16string::npos) return std::nullopt;
  std::u16string cut = Trim(std::u16string_view(folder).substr(0, at));
  if (!cut.empty() && cut.back() == u'\\') cut.pop_back();
  return cut;
}

}  // namespace

void FindProgramFilesFolder(RunContext& run) {
  const std::u16string shellFolder = KnownFolderPath(run.port.folders, port::kCsidlProgramFiles);
  std::u16string& folder = run.folders.ProgramFilesFolder;
  folder = shellFolder;

  const int bitness64Mode = run.definition.Bitness64Mode;
  if (bitness64Mode == 1 || bitness64Mode == 2) {
    // A 64-bit installation seen from the 32-bit side of 64-bit Windows.
    if (!Contains(folder, u"86")) return;
    if (const auto registered = RegistryProgramFiles(run))
      folder = FolderExistsStrict(run, *registered) ? *registered : u"";
    if (folder.empty() || Contains(folder, u"86")) {
      const auto cut = WithoutX86(shellFolder);
      if (cut && FolderExistsStrict(run, *cut)) folder = *cut;
    }
    return;
  }

  if (folder.empty()) {
    const auto registered = RegistryProgramFiles(run);
    if (registered && FolderExistsStrict(run, *registered)) folder = *registered;
  }
}

}  // namespace qoz
