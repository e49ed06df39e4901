#include "registry/KeyDeletionGuard.h"

#include <algorithm>
#include <string_view>
#include <variant>
#include <vector>

#include "base/Text.h"
#include "core/RunContext.h"
#include "core/UninstallLog.h"
#include "files/DeletionGuard.h"
#include "files/FileOperations.h"
#include "registry/RegistryLayer.h"

namespace qoz {
namespace {

// The marker line after which the file entries name the folders setup created.
constexpr char16_t kSetupCreatedFoldersMarker[] = u"--SETUPCREATEDFOLDERSFLAG--";

// Keys of HKEY_LOCAL_MACHINE and of a user's hive that Windows and other programs share (below
// the hive, in capitals, "Wow6432Node" left out).
constexpr std::u16string_view kSharedKeys[] = {
    u"SOFTWARE\\MICROSOFT",
    u"SOFTWARE\\MICROSOFT\\WINDOWS",
    u"SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION",
    u"SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL",
    u"SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\RUN",
    u"SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\RUNONCE",
    u"SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\APP PATHS",
    u"SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\SHAREDDLLS",
    u"SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\EXPLORER",
    u"SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\POLICIES",
    u"SOFTWARE\\MICROSOFT\\WINDOWS NT",
    u"SOFTWARE\\MICROSOFT\\WINDOWS NT\\CURRENTVERSION",
    u"SOFTWARE\\MICROSOFT\\WINDOWS NT\\CURRENTVERSION\\FONTS",
    u"SOFTWARE\\CLASSES",
    u"SOFTWARE\\POLICIES",
    u"SYSTEM\\CURRENTCONTROLSET",
    u"SYSTEM\\CURRENTCONTROLSET\\SERVICES",
    u"SYSTEM\\CURRENTCONTROLSET\\CONTROL",
};

// The keys Windows keeps directly under HKEY_LOCAL_MACHINE and under a user's hive.
constexpr std::u16string_view kTopKeys[] = {
    u"BCD00000000",     u"COMPONENTS",    u"DRIVERS",     u"HARDWARE",  u"SAM",
    u"SCHEMA",          u"SECURITY",      u"SOFTWARE",    u"SYSTEM",    u"APPEVENTS",
    u"CONSOLE",         u"CONTROL PANEL", u"ENVIRONMENT", u"EUDC",      u"IDENTITIES",
    u"KEYBOARD LAYOUT", u"NETWORK",       u"PRINTERS",    u"UNINSTALL", u"VOLATILE ENVIRONMENT",
};

// Keys directly under the classes root that every program's file types and COM objects share.
constexpr std::u16string_view kSharedClassesKeys[] = {
    u"CLSID",
    u"INTERFACE",
    u"TYPELIB",
    u"APPID",
    u"*",
    u"DIRECTORY",
    u"FOLDER",
    u"DRIVE",
    u"ALLFILESYSTEMOBJECTS",
    u"MIME",
    u"SYSTEMFILEASSOCIATIONS",
    u"APPLICATIONS",
    u"PROTOCOLS",
    u"EXEFILE",
    u"LNKFILE",
    u"TXTFILE",
    u"HTTP",
    u"HTTPS",
    u"WOW6432NODE",
};

std::u16string Joined(const std::vector<std::u16string>& names) {
  std::u16string text;
  for (std::size_t i = 0; i < names.size(); ++i) text += (i > 0 ? u"\\" : u"") + names[i];
  return text;
}

bool IsFullPath(const std::u16string& text) {
  if (StartsWith(text, u"\\\\")) return text.size() > 2;
  return text.size() >= 3 && text[1] == u':' && text[2] == u'\\' &&
         ((text[0] >= u'A' && text[0] <= u'Z') || (text[0] >= u'a' && text[0] <= u'z'));
}

// The path a value's text names: the text itself, or the program a command line starts (quoted,
// or up to its ".exe"); empty when it names no full path.
std::u16string PathNamedBy(const std::u16string& data) {
  std::u16string text = Trim(data);
  if (StartsWith(text, u"\"")) {
    const std::size_t close = text.find(u'"', 1);
    text = text.substr(1, close == std::u16string::npos ? std::u16string::npos : close - 1);
  } else if (const std::size_t exe = UpperCase(text).find(u".EXE "); exe != std::u16string::npos) {
    text.resize(exe + 4);
  }
  return IsFullPath(text) ? text : std::u16string();
}

// The folders the program's own values may name: the program folder and the folders setup
// created, where they lead; a folder of Windows or of a user is nobody's own.
std::vector<std::u16string> OwnFolders(RunContext& run) {
  std::vector<std::u16string> written = {run.question.ActualCurDir};
  const auto& entries = run.definition.FileEntries;
  for (std::size_t i = entries.size(); i-- > 0;) {
    if (EqualsIgnoringCase(Trim(entries[i]), kSetupCreatedFoldersMarker)) {
      written.insert(written.end(), entries.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                     entries.end());
      break;
    }
  }
  const std::vector<std::u16string>& protectedFolders = ProtectedFolders(run);
  std::vector<std::u16string> own;
  for (const std::u16string& folder : written) {
    if (Trim(folder).empty() || HasDotSegments(folder)) continue;
    const std::u16string resolved = ResolvePath(run, folder).path;
    if (!IsProtectedAmong(protectedFolders, resolved)) own.push_back(resolved);
  }
  return own;
}

// A file type ("SOFTWARE\Classes\.txt") names the class of the program that opens it; the
// texts of that class's open command and icon say which program that is.
std::vector<std::u16string> ClassTexts(RunContext& run, port::RegKey hive,
                                       const std::u16string& keyPath) {
  const std::size_t separator = keyPath.rfind(u'\\');
  const std::u16string parent =
      separator == std::u16string::npos ? u"" : keyPath.substr(0, separator);
  const std::u16string name =
      separator == std::u16string::npos ? keyPath : keyPath.substr(separator + 1);
  const bool underClasses = hive == port::kHkeyClassesRoot
                                ? parent.empty()
                                : UpperCase(parent).ends_with(u"SOFTWARE\\CLASSES");
  if (!underClasses || !StartsWith(name, u".")) return {};
  if (!QueryRegValue(run, hive, keyPath, u"")) return {};
  const auto* progId = std::get_if<std::u16string>(&run.registry.LastRegReadValue);
  if (progId == nullptr || Trim(*progId).empty() || Contains(*progId, u"\\")) return {};
  const std::u16string progIdKey = (parent.empty() ? u"" : parent + u"\\") + Trim(*progId);
  std::vector<std::u16string> texts =
      ReadRegTexts(run, hive, progIdKey + u"\\shell\\open\\command");
  for (const std::u16string& text : ReadRegTexts(run, hive, progIdKey + u"\\DefaultIcon"))
    texts.push_back(text);
  return texts;
}

// Whether the definition names the file by itself as one the installation put there (a font in
// the Fonts folder, a shared DLL in another program's folder): the installer's record.
bool NamedAsInstalledFile(RunContext& run, const std::u16string& resolved) {
  const std::u16string wanted = ComparablePath(resolved);
  for (const std::u16string& entry : run.definition.FileEntries) {
    if (Contains(entry, u"*.")) continue;
    const std::u16string path = Trim(entry.substr(0, entry.find(u'<')));  // without its tags
    if (!HasDotSegments(path) && ComparablePath(path) == wanted) return true;
  }
  return false;
}

// Whether one of the texts names a file or folder that is on the machine outside the program's
// own folders: what another program, or Windows, keeps there.
bool NameSomethingElsewhere(RunContext& run, const std::vector<std::u16string>& texts) {
  std::vector<std::u16string> own;
  bool ownKnown = false;
  for (const std::u16string& text : texts) {
    const std::u16string path = PathNamedBy(text);
    if (path.empty()) continue;
    const std::u16string resolved = ResolvePath(run, path).path;
    if (!FileExists(run, resolved)) continue;  // nothing lives there (any more)
    if (!ownKnown) {
      own = OwnFolders(run);
      ownKnown = true;
    }
    if (std::none_of(
            own.begin(), own.end(),
            [&](const std::u16string& folder) { return IsInsideFolder(resolved, folder); }) &&
        !NamedAsInstalledFile(run, resolved))
      return true;
  }
  return false;
}

}  // namespace

std::vector<std::u16string> KeyNames(const std::u16string& keyPath) {
  std::vector<std::u16string> names;
  const std::u16string upper = UpperCase(keyPath);
  std::size_t start = 0;
  while (start <= upper.size()) {
    std::size_t end = upper.find(u'\\', start);
    if (end == std::u16string::npos) end = upper.size();
    std::u16string name = Trim(std::u16string_view(upper).substr(start, end - start));
    if (!name.empty()) names.push_back(std::move(name));
    start = end + 1;
  }
  return names;
}

bool IsSharedKey(port::RegKey hive, const std::u16string& keyPath) {
  std::vector<std::u16string> names = KeyNames(keyPath);
  if (hive == port::kHkeyUsers) return names.size() <= 2;  // a user's hive or its Software
  if (hive == port::kHkeyClassesRoot) names.insert(names.begin(), {u"SOFTWARE", u"CLASSES"});
  if (names.size() >= 2 && names[0] == u"SOFTWARE" && names[1] == u"WOW6432NODE")
    names.erase(names.begin() + 1);
  if (names.empty()) return true;
  if (names.size() == 1)
    return std::find(std::begin(kTopKeys), std::end(kTopKeys), names[0]) != std::end(kTopKeys);
  const std::u16string path = Joined(names);
  for (std::u16string_view shared : kSharedKeys)
    if (path == shared) return true;
  if (names.size() == 3 && names[0] == u"SOFTWARE" && names[1] == u"CLASSES")
    for (std::u16string_view shared : kSharedClassesKeys)
      if (names[2] == shared) return true;
  // The 32-bit classes of 64-bit Windows: SOFTWARE\Classes\Wow6432Node\CLSID and its kind.
  if (names.size() == 4 && names[0] == u"SOFTWARE" && names[1] == u"CLASSES" &&
      names[2] == u"WOW6432NODE")
    for (std::u16string_view shared : kSharedClassesKeys)
      if (names[3] == shared) return true;
  return false;
}

bool MayDeleteKey(RunContext& run, port::RegKey hive, const std::u16string& keyPath,
                  const std::u16string& what) {
  bool allowed = !IsSharedKey(hive, keyPath);
  if (allowed) {
    std::vector<std::u16string> texts = ReadRegTexts(run, hive, keyPath);
    for (const std::u16string& text : ClassTexts(run, hive, keyPath)) texts.push_back(text);
    allowed = !NameSomethingElsewhere(run, texts);
  }
  if (!allowed) NoteInJournal(run, journal::Action::kRefusedByGuard, what);
  return allowed;
}

bool MayDeleteValue(RunContext& run, port::RegKey hive, const std::u16string& keyPath,
                    const std::u16string& valueName, const std::u16string& what) {
  std::vector<std::u16string> texts = {valueName};
  if (QueryRegValue(run, hive, keyPath, valueName))
    if (const auto* text = std::get_if<std::u16string>(&run.registry.LastRegReadValue))
      texts.push_back(*text);
  // In a key of its own (not one that everyone shares), a value goes with the key's owner.
  if (!IsSharedKey(hive, keyPath))
    for (const std::u16string& text : ReadRegTexts(run, hive, keyPath)) texts.push_back(text);
  const bool allowed = !NameSomethingElsewhere(run, texts);
  if (!allowed) NoteInJournal(run, journal::Action::kRefusedByGuard, what);
  return allowed;
}

}  // namespace qoz
