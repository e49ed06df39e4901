#include "processes/SilentPackage.h"

#include "base/Text.h"
#include "core/SystemFolders.h"
#include "files/FileOperations.h"
#include "files/FolderListing.h"
#include "files/TextFiles.h"
#include "platform/UserInterface.h"
#include "processes/RunProgram.h"

namespace qoz {
namespace {

constexpr int kMaxExtractionFolderNumber = 3000;

// The configuration that makes the unpacked setup silent: no user interface, no completion
// notice, no modal prompts, the licence accepted, never a restart.
constexpr const char16_t* kConfigLines[] = {
    u"<Configuration Product=\"*\">",
    u"<Display Level=\"none\" CompletionNotice=\"no\" SuppressModal=\"yes\" AcceptEula=\"yes\" />",
    u"<Setting Id=\"SETUP_REBOOT\" Value=\"NEVER\" />",
    u"</Configuration>",
};

// A fresh "QOZTFT1-<n>" folder of the temporary folder, made here, for n = 1 to 3000: the
// first that can be created. A folder that exists already is never used, not even the last
// one: it may be a junction to another place or a folder another account planted, and the
// package's files would land there and be deleted from there. Empty when none can be made.
std::u16string ExtractionFolder(RunContext& run, const std::u16string& temp) {
  for (int n = 1; n <= kMaxExtractionFolderNumber; ++n) {
    const std::u16string folder = temp + u"\\QOZTFT1-" + FromUtf8(std::to_string(n));
    if (UniCreateFolder(run, folder)) return folder;
  }
  return {};
}

// config.xml in the system's ANSI code page, without a byte-order mark; whether it exists.
bool WriteConfig(RunContext& run, const std::u16string& path) {
  const int number = FreeFileNumber(run);
  if (number != 0) {
    try {
      OpenForOutput(run, path, number, kEncodingAnsi, false);
      for (const char16_t* line : kConfigLines) WriteText(run, number, line);
    } catch (const FileError&) {
    }
    CloseFile(run, number);
  }
  return FileExists(run, path);
}

SilentPackage Failed(RunContext& run, const std::u16string& folder) {
  (void)DeleteFolderTree(run, folder);
  return {SilentPackage::kFailed, {}, {}};
}

}  // namespace

SilentPackage PrepareSilentPackage(RunContext& run, const std::u16string& commandLine,
                                   const std::u16string& parameters, bool wait) {
  if (!wait) return {};
  std::u16string package;
  if (const std::size_t marker = UpperCase(commandLine).find(kSilentPackageMarker);
      marker != std::u16string::npos) {
    package = Trim(commandLine.substr(0, marker));
  } else if (Contains(UpperCase(parameters), kSilentPackageMarker)) {
    package = commandLine;
  } else {
    return {};
  }

  const std::u16string temp = TempFolderPath(run.port.folders);
  if (temp.empty()) return {};
  const std::u16string folder = ExtractionFolder(run, temp);
  if (folder.empty()) return {SilentPackage::kFailed, {}, {}};

  // The package's own exit code is not judged: setup.exe tells whether it unpacked.
  if (!RunProgram(run, package + u" /extract:\"" + folder + u"\" /quiet", u"", u"", true,
                  port::kSwHide, false, kLaunchCreateProcess, 0))
    return Failed(run, folder);
  const std::u16string setup = folder + u"\\setup.exe";
  if (!FileExists(run, setup)) return Failed(run, folder);
  if (!WriteConfig(run, folder + u"\\config.xml")) return Failed(run, folder);
  return {SilentPackage::kReady, folder, setup};
}

}  // namespace qoz
