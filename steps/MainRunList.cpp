#include "steps/MainRunList.h"

#include "base/Text.h"
#include "core/RunContext.h"
#include "definition/KeyLine.h"
#include "files/FileOperations.h"
#include "files/TextFiles.h"
#include "registry/RegistryLayer.h"

namespace qoz {
namespace {

constexpr char16_t kRewriteName[] = u"\\untemp.dat";
constexpr char16_t kSectionStart[] = u"<RUNPROGRAMS>";
constexpr char16_t kSectionEnd[] = u"</RUNPROGRAMS>";
constexpr char16_t kUninstallKey[] = u"SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL";
constexpr std::uint32_t kErrorNotSameDevice = 17;

// The folder part of a path, without its last backslash; empty without one.
std::u16string FolderOf(const std::u16string& path) {
  const std::size_t slash = path.rfind(u'\\');
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

// A run line names a definition after the name of the uninstaller.
bool NamesUninstallerDefinition(const KeyLine& line) {
  const std::size_t uninstaller = line.Find(u"QOZUN");
  return uninstaller != KeyLine::npos && line.Has(u".DAT") &&
         line.Find(u".", uninstaller + 5) != KeyLine::npos;
}

bool IsPatchUninstallLine(const KeyLine& line) {
  return NamesUninstallerDefinition(line) && line.Has(u".EXE") && line.Has(u"/AUTO");
}

// The definition path between the uninstaller's ".EXE" and "/AUTO". Quotation marks around
// either path are not part of it.
std::u16string DefinitionPathOf(const KeyLine& line) {
  std::u16string path = Trim(line.Cut(line.FindEnd(u".EXE"), line.Find(u"/AUTO")));
  if (!path.empty() && path.front() == u'"') path = Trim(path.substr(1));
  if (!path.empty() && path.front() == u'"') path.erase(0, 1);
  if (!path.empty() && path.back() == u'"') path.pop_back();
  return path;
}

struct OtherPatch {
  bool read = false;
  std::u16string name;
  std::u16string versionText;
  bool removableAlone = false;
};

// The name, version and manual-uninstall keys of another patch's definition; a later line
// overrides an earlier one.
OtherPatch ReadOtherPatch(RunContext& run, const std::u16string& path) {
  OtherPatch patch;
  std::u16string manual;
  const int number = FreeFileNumber(run);
  try {
    (void)OpenForInput(run, path, number);
    for (bool more = true; more;) {
      const LineRead read = ReadLine(run, number);
      more = read.moreFollows;
      const KeyLine line(read.text);
      if (auto v = line.ValueOf(u"NAME:")) patch.name = *v;
      if (auto v = line.ValueOf(u"VERSION:"))
        patch.versionText = Trim(*v).empty() ? std::u16string() : u" " + *v;
      if (auto v = line.ValueOf(u"MANUALUNINSTALLSUPPORT:")) manual = *v;
    }
    patch.read = true;
  } catch (const FileError&) {
    // Not read: the blocking patch stays unknown.
  }
  if (number > 0) CloseFile(run, number);
  patch.removableAlone = UpperCase(manual) == u"YES";
  return patch;
}

// This patch's uninstall entry goes when its "UninstallString" runs this patch's definition.
void RemoveOwnUninstallEntry(RunContext& run) {
  const UninstallDefinition& definition = run.definition;
  if (Trim(definition.ProgramName).empty()) return;
  const std::u16string entry = definition.ProgramName + definition.ProgramVersionText;
  const std::u16string key = std::u16string(kUninstallKey) + u"\\" + entry;
  auto uninstallString = [&run](port::RegKey hive, const std::u16string& path) {
    ReadRegValue(run, hive, path, u"UninstallString");
    if (run.registry.LastRegReadStatus != 0) return std::u16string();
    const auto* text = std::get_if<std::u16string>(&run.registry.LastRegReadValue);
    return text == nullptr ? std::u16string() : *text;
  };
  port::RegKey hive = port::kHkeyLocalMachine;
  std::u16string command = uninstallString(hive, key);
  if (command.empty()) {
    hive = port::kHkeyCurrentUser;
    command = uninstallString(hive, key);
  }
  const KeyLine line(command);
  const std::size_t exe = line.FindEnd(u".EXE");
  if (command.empty() || !line.Has(u"QOZUN") || exe == KeyLine::npos) return;
  if (!EqualsIgnoringCase(Trim(line.Cut(exe)), run.question.UninstallSettingsFile)) return;
  (void)DeleteRegValue(run, hive, key, u"UninstallString");
  (void)DeleteRegValue(run, hive, key, u"DisplayName");
  (void)DeleteRegSubkey(run, hive, kUninstallKey, entry);
}

enum class Section { kOutside, kAfterMarker, kInside };

// Writes the main definition without this patch's run lines to `temporary`, flushed; false
// when it could not be read or written completely (the temporary file is then gone).
bool WriteWithoutOwnLines(RunContext& run, const std::u16string& mainDefinition,
                          const std::u16string& temporary) {
  const std::u16string& own = run.question.UninstallSettingsFile;
  int input = 0;
  int output = 0;
  bool flushed = false;
  try {
    input = FreeFileNumber(run);
    const InputOpened opened = OpenForInput(run, mainDefinition, input);
    output = FreeFileNumber(run);
    OpenForOutput(run, temporary, output, static_cast<std::int32_t>(opened.encoding),
                  opened.byteOrderMark);
    bool inSection = false;
    for (bool more = true; more;) {
      const LineRead line = ReadLine(run, input);
      more = line.moreFollows;
      const std::u16string upper = UpperCase(line.text);
      if (Contains(upper, kSectionStart)) inSection = true;
      if (Contains(upper, kSectionEnd)) inSection = false;
      if (inSection && !own.empty() && line.text.find(own) != std::u16string::npos) continue;
      WriteText(run, output, line.text);
    }
    flushed = FlushFile(run, output);
  } catch (const FileError&) {
    flushed = false;
  }
  if (input > 0) CloseFile(run, input);
  if (output > 0) CloseFile(run, output);
  if (!flushed) {
    (void)SetAttributes(run, temporary, 0);
    (void)UniRemoveFile(run, temporary);
  }
  return flushed;
}

// Puts the new main definition in place of the old in one rename. The rewrite file lies in
// the patch's folder; on another drive than the main definition it is written again beside
// that, since a rename cannot cross drives.
bool ReplaceMainDefinition(RunContext& run, const std::u16string& mainDefinition,
                           const std::u16string& temporary) {
  if (ReplaceFileInOneStep(run, temporary, mainDefinition)) return true;
  if (run.files.LastSystemError != kErrorNotSameDevice) return false;
  const std::u16string beside = FolderOf(mainDefinition) + kRewriteName;
  if (EqualsIgnoringCase(beside, temporary)) return false;
  if (!WriteWithoutOwnLines(run, mainDefinition, beside)) return false;
  if (ReplaceFileInOneStep(run, beside, mainDefinition)) return true;
  (void)UniRemoveFile(run, beside);
  return false;
}

}  // namespace

bool CheckPatchRemovalOrder(RunContext& run, const std::u16string& mainDefinitionPath) {
  run.BlockingPatchName.clear();
  const std::u16string mainDefinition = Trim(mainDefinitionPath);
  const std::u16string& own = run.question.UninstallSettingsFile;
  bool mayRemove = false;
  bool removeOwnEntry = false;
  const int number = FreeFileNumber(run);
  try {
    (void)OpenForInput(run, mainDefinition, number);
    Section section = Section::kOutside;
    bool decided = false;
    for (bool more = true; more && !decided;) {
      const LineRead read = ReadLine(run, number);
      more = read.moreFollows;
      const KeyLine line(read.text);
      const bool startMarker = line.Has(kSectionStart);
      if (startMarker) section = Section::kAfterMarker;
      if (line.Has(kSectionEnd)) section = Section::kOutside;
      if (section == Section::kAfterMarker && !startMarker) section = Section::kInside;
      if (section != Section::kInside || line.Trimmed().empty()) continue;

      // The first run line of the section decides.
      section = Section::kOutside;
      if (!own.empty() && Contains(line.Upper(), UpperCase(own))) {
        mayRemove = true;
      } else if (IsPatchUninstallLine(line)) {
        const OtherPatch other = ReadOtherPatch(run, DefinitionPathOf(line));
        if (!other.read) {
          run.BlockingPatchName.clear();
        } else if (!other.removableAlone) {
          run.BlockingPatchName = std::u16string(kPatchNeverRemovable);
          removeOwnEntry = true;
        } else {
          run.BlockingPatchName =
              Trim(other.name).empty() ? std::u16string() : other.name + other.versionText;
        }
      } else if (NamesUninstallerDefinition(line) && !line.Has(u".EXE")) {
        run.BlockingPatchName.clear();
        decided = true;
      }
    }
  } catch (const FileError&) {
    // An unreadable main definition refuses like an empty one.
  }
  if (number > 0) CloseFile(run, number);
  if (removeOwnEntry) RemoveOwnUninstallEntry(run);
  return mayRemove;
}

void RemoveFromMainRunList(RunContext& run, const std::u16string& mainDefinitionPath) {
  const std::u16string mainDefinition = Trim(mainDefinitionPath);
  if (mainDefinition.empty() || !FileExists(run, mainDefinition)) return;
  const std::u16string temporary = run.question.ActualCurDir + kRewriteName;
  if (!WriteWithoutOwnLines(run, mainDefinition, temporary)) return;
  run.port.ui.PumpWaitingMessages();

  std::uint32_t attributes = 0;
  bool known = false;
  try {
    attributes = GetAttr(run, mainDefinition);
    known = true;
  } catch (const FileError&) {
    // Attributes that cannot be read are not cleared: the file stays as it was.
  }
  if (known) {
    (void)SetAttributes(run, mainDefinition, 0);
    (void)ReplaceMainDefinition(run, mainDefinition, temporary);
    run.port.ui.PumpWaitingMessages();
    (void)SetAttributes(run, mainDefinition, attributes);
  }
  (void)SetAttributes(run, temporary, 0);
  (void)UniRemoveFile(run, temporary);
}

}  // namespace qoz
