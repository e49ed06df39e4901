#include "steps/MainRunList.h"

#include <vector>

#include "base/Text.h"
#include "core/RunContext.h"
#include "definition/DefinitionFileLines.h"
#include "definition/KeyLine.h"
#include "files/CopyIntoPlace.h"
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

// The main definition as the rewrite reads it: its lines without this patch's run lines, in its
// own encoding and with its byte-order mark when it had one.
struct Rewrite {
  MainDefinitionFound found;
  std::vector<std::u16string> lines;
  InputOpened encoding;
};

// Reads the main definition for the rewrite. A file that cannot be read whole as text, or that
// the reader would refuse for want of the program information section, is no definition file.
Rewrite ReadForRewrite(RunContext& run, const std::u16string& mainDefinition) {
  const std::u16string& own = run.question.UninstallSettingsFile;
  Rewrite rewrite;
  DefinitionReading reading;
  UninstallDefinition entries;
  bool whole = true;
  bool inSection = false;
  const int input = FreeFileNumber(run);
  try {
    rewrite.encoding = OpenForInput(run, mainDefinition, input);
    for (bool more = true; more && whole;) {
      LineRead line = ReadLine(run, input);
      more = line.moreFollows;
      whole = !line.undecodable && AddDefinitionFileLine(reading, entries, line.text);
      const std::u16string upper = UpperCase(line.text);
      if (Contains(upper, kSectionStart)) inSection = true;
      if (Contains(upper, kSectionEnd)) inSection = false;
      // Whatever its letter case, as the order check reads it.
      if (inSection && !own.empty() && Contains(upper, UpperCase(own))) {
        ++rewrite.found.ownRunLines;
        continue;
      }
      rewrite.lines.push_back(std::move(line.text));
    }
  } catch (const FileError&) {
    whole = false;
  }
  if (input > 0) CloseFile(run, input);
  const SectionMarkers programInfo = LocateDefinitionSections(reading.DefinitionLines).ProgramInfo;
  rewrite.found.definition = whole && programInfo.Start != 0 && programInfo.End != 0;
  return rewrite;
}

// Writes the rewrite to `temporary`, flushed; false when it could not be written completely
// (the temporary file is then gone).
bool WriteRewrite(RunContext& run, const Rewrite& rewrite, const std::u16string& temporary) {
  int output = 0;
  bool flushed = false;
  try {
    output = FreeFileNumber(run);
    OpenForOutput(run, temporary, output, static_cast<std::int32_t>(rewrite.encoding.encoding),
                  rewrite.encoding.byteOrderMark);
    for (const std::u16string& line : rewrite.lines) WriteText(run, output, line);
    flushed = FlushFile(run, output);
  } catch (const FileError&) {
    flushed = false;
  }
  if (output > 0) CloseFile(run, output);
  if (!flushed) {
    (void)SetAttributes(run, temporary, 0);
    (void)UniRemoveFile(run, temporary);
  }
  return flushed;
}

// Puts the new main definition in place of the old in one rename, with the old one's security.
// The rewrite file lies in the patch's folder; on another drive than the main definition it is
// written again beside that, since a rename cannot cross drives.
bool ReplaceMainDefinition(RunContext& run, const Rewrite& rewrite,
                           const std::u16string& mainDefinition, const std::u16string& temporary) {
  if (PutInPlaceKeepingSecurity(run, temporary, mainDefinition)) return true;
  if (run.files.LastSystemError != kErrorNotSameDevice) return false;
  const std::u16string beside = FolderOf(mainDefinition) + kRewriteName;
  if (EqualsIgnoringCase(beside, temporary)) return false;
  if (!WriteRewrite(run, rewrite, beside)) return false;
  if (PutInPlaceKeepingSecurity(run, beside, mainDefinition)) return true;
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

MainDefinitionFound InspectMainDefinition(RunContext& run,
                                          const std::u16string& mainDefinitionPath) {
  const std::u16string mainDefinition = Trim(mainDefinitionPath);
  if (mainDefinition.empty() || !FileExists(run, mainDefinition)) return {};
  return ReadForRewrite(run, mainDefinition).found;
}

void RemoveFromMainRunList(RunContext& run, const std::u16string& mainDefinitionPath) {
  const std::u16string mainDefinition = Trim(mainDefinitionPath);
  if (mainDefinition.empty() || !FileExists(run, mainDefinition)) return;
  const Rewrite rewrite = ReadForRewrite(run, mainDefinition);
  if (!rewrite.found.definition || rewrite.found.ownRunLines == 0) return;
  const std::u16string temporary = run.question.ActualCurDir + kRewriteName;
  if (!WriteRewrite(run, rewrite, temporary)) return;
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
    // The definition's last write time tells when the installation finished (files/
    // InstallationTime.h): the rewrite keeps it, or the main program's uninstall would take the
    // user's later work for the installation's.
    const std::uint64_t installed = LastWriteTime(run, mainDefinition);
    (void)SetAttributes(run, mainDefinition, 0);
    if (ReplaceMainDefinition(run, rewrite, mainDefinition, temporary) && installed != 0)
      (void)SetLastWriteTime(run, mainDefinition, installed);
    run.port.ui.PumpWaitingMessages();
    (void)SetAttributes(run, mainDefinition, attributes);
  }
  (void)SetAttributes(run, temporary, 0);
  (void)UniRemoveFile(run, temporary);
}

}  // namespace qoz
