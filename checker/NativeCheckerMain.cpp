// qozcheck's native entry point: checks a definition file from the Linux file system on a
// simulated Windows machine of the default layout, where the file is put at its Windows path
// ("--at", or C:\Program Files\<program name>\qozun.dat).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/Text.h"
#include "checker/CheckDefinition.h"
#include "checker/CheckerCommandLine.h"
#include "checker/Finding.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"

namespace {

using qoz::checker::CheckerOutput;

// The image path of the simulated checker process, used by both the name probe and the real check.
constexpr char16_t kCheckerImage[] = u"C:\\Tools\\qozcheck.exe";
// A fixed scratch path where the bytes are put only to read the program name, before the real
// Windows path is known.
constexpr char16_t kNameProbePath[] = u"C:\\qozcheck\\qozun.dat";

// A program's name as a folder name: the characters Windows does not allow in a name become
// "_"; no name gives "Program".
std::u16string FolderNameOf(std::u16string name) {
  // Control characters and every character in the list become "_", and trailing dots and spaces
  // are then stripped, so "A/B. " becomes "A_B".
  for (char16_t& c : name)
    if (c < 0x20 || std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos)
      c = u'_';
  while (!name.empty() && (name.back() == u'.' || name.back() == u' ')) name.pop_back();
  return name.empty() ? u"Program" : name;
}

// Makes the drive or share of `path` on the machine, and the file's folder.
void PutOnMachine(qoz::sim::SimMachine& machine, const std::u16string& path,
                  const std::vector<std::uint8_t>& bytes) {
  auto& files = machine.Files();
  // A UNC path gets its share made, and the share ends at the second backslash after the leading
  // two; a path with no backslash after the share name gets no share.
  if (qoz::StartsWith(path, u"\\\\")) {
    const std::size_t server = path.find(u'\\', 2);
    const std::size_t share =
        server == std::u16string::npos ? server : path.find(u'\\', server + 1);
    if (share != std::u16string::npos) files.AddShare(path.substr(0, share));
  } else if (path.size() >= 2 && path[1] == u':' &&
             files.Find(path.substr(0, 2) + u"\\") == nullptr) {
    files.AddDrive(path[0]);
  }
  const std::size_t slash = path.rfind(u'\\');
  // The check slash > 2 keeps a file directly in a drive root ("C:\x", where the slash is at index
  // 2) from asking for folders.
  if (slash != std::u16string::npos && slash > 2) files.MakeFolders(path.substr(0, slash));
  files.PutFile(path, bytes);
}

// Puts the bytes on a throwaway machine at the probe path, reads the program name from there, and
// builds the default path from it; for example, the name "A/B" gives C:\Program
// Files\A_B\qozun.dat.
std::u16string DefaultWindowsPath(const std::vector<std::uint8_t>& bytes) {
  qoz::sim::SimMachine machine;
  PutOnMachine(machine, kNameProbePath, bytes);
  qoz::sim::SimProcess& process = machine.CreateProcess(kCheckerImage, u"qozcheck.exe");
  const std::u16string name = qoz::checker::ProgramNameOf(process.port(), kNameProbePath);
  return u"C:\\Program Files\\" + FolderNameOf(name) + u"\\qozun.dat";
}

CheckerOutput Run(const std::vector<std::u16string>& arguments) {
  const qoz::checker::CheckerArguments parsed = qoz::checker::ParseCheckerArguments(arguments);
  if (parsed.help) return {qoz::checker::CheckerHelpText(), "", qoz::checker::kExitClean};
  if (!parsed.error.empty()) return qoz::checker::ArgumentError(parsed.error);
  // A "--at" value must be a UNC path, or have a colon second and a backslash third; "C:x" is
  // refused before the file is read.
  if (!parsed.windowsPath.empty() && !qoz::StartsWith(parsed.windowsPath, u"\\\\") &&
      (parsed.windowsPath.size() < 3 || parsed.windowsPath[1] != u':' ||
       parsed.windowsPath[2] != u'\\'))
    return qoz::checker::ArgumentError(u"--at needs a full Windows path, \"C:\\...\"");

  std::ifstream file(qoz::ToUtf8(parsed.file), std::ios::binary);
  if (!file)
    return {"", "qozcheck: cannot read " + qoz::ToUtf8(parsed.file) + "\n",
            qoz::checker::kExitErrors};
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                        std::istreambuf_iterator<char>());
  // bad() catches a read error partway through the file; reaching the end of the file alone does
  // not set it.
  if (file.bad())
    return {"", "qozcheck: cannot read " + qoz::ToUtf8(parsed.file) + "\n",
            qoz::checker::kExitErrors};

  const std::u16string windowsPath =
      parsed.windowsPath.empty() ? DefaultWindowsPath(bytes) : parsed.windowsPath;
  // The real check runs on a fresh machine, so nothing the name probe did carries over.
  qoz::sim::SimMachine machine;
  PutOnMachine(machine, windowsPath, bytes);
  qoz::sim::SimProcess& process = machine.CreateProcess(kCheckerImage, u"qozcheck.exe");
  return qoz::checker::RunCheck(process.port(), windowsPath, parsed.file, parsed.json);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::u16string> arguments;
  // argv[0] is skipped, and each argument is converted from UTF-8 to UTF-16.
  for (int i = 1; i < argc; ++i) arguments.push_back(qoz::FromUtf8(argv[i]));
  const CheckerOutput output = Run(arguments);
  std::fputs(output.out.c_str(), stdout);
  std::fputs(output.err.c_str(), stderr);
  return output.exitCode;
}
