/*
 * Finds the running program's folder, base name and version, then the argument text of its command
 * line. GetCommandArguments fills `own` first when the base name is empty, since it needs that
 * name to repair a line that starts with the bare program name.
 */
#include "core/OwnProgram.h"

#include "base/SplitCommandLine.h"
#include "base/Text.h"
#include "core/BuildVersion.h"

namespace qoz {
namespace {

// The name before the first ".exe" in any letter case; the whole name without one.
std::u16string BaseNameOf(const std::u16string& fileName) {
  const auto at = LowerCase(fileName).find(u".exe");
  return at == std::u16string::npos ? fileName : fileName.substr(0, at);
}

}  // namespace

void GetOwnPathAndVersion(port::System& system, OwnProgram& own) {
  const auto module = system.GetModuleFileNameW();
  const std::u16string path = module.ok() ? CutAtNul(module.value) : std::u16string();
  const SplitCommand split = SplitCommandLine(u"\"" + path + u"\"");
  own.OwnFolder = split.folder;
  own.OwnBaseName = BaseNameOf(split.fileName);

  // Only the missing part is taken from the runtime path; a path without a backslash gives a name
  // but no folder.
  if (own.OwnFolder.empty() || own.OwnBaseName.empty()) {
    const std::u16string runtimePath = system.GetRuntimeProgramPath();
    const auto separator = runtimePath.rfind(u'\\');
    if (own.OwnFolder.empty() && separator != std::u16string::npos)
      own.OwnFolder = runtimePath.substr(0, separator);
    if (own.OwnBaseName.empty())
      own.OwnBaseName = BaseNameOf(
          separator == std::u16string::npos ? runtimePath : runtimePath.substr(separator + 1));
  }

  const auto version =
      system.GetFixedFileVersion(own.OwnFolder + u"\\" + own.OwnBaseName + u".exe");
  if (version.ok()) {
    // The high word of fileVersionMS is the major number and the low word the minor: 0x00030002
    // gives major 3, minor 2.
    own.OwnVersionMajor = static_cast<std::uint16_t>(version.value.fileVersionMS >> 16);
    own.OwnVersionMinor = static_cast<std::uint16_t>(version.value.fileVersionMS & 0xFFFF);
  } else {
    own.OwnVersionMajor = kBuildVersionMajor;
    own.OwnVersionMinor = kBuildVersionMinor;
  }
}

std::u16string GetCommandArguments(port::System& system, OwnProgram& own) {
  std::u16string line = CutAtNul(system.GetCommandLineW());
  if (own.OwnBaseName.empty()) GetOwnPathAndVersion(system, own);

  const std::u16string upperLine = UpperCase(line);
  const std::u16string upperBase = UpperCase(own.OwnBaseName);
  // A line such as "qozun x" matches the base name but not "QOZUN.EXE", so it is rewritten to
  // "qozun.exe x" before splitting.
  if (StartsWith(upperLine, upperBase) && !StartsWith(upperLine, upperBase + u".EXE")) {
    const std::u16string rest =
        line.size() > own.OwnBaseName.size() ? line.substr(own.OwnBaseName.size()) : u"";
    line = own.OwnBaseName + u".exe" + rest;
  }
  return SplitCommandLine(line).arguments;
}

}  // namespace qoz
