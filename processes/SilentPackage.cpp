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

// The first "QOZTFT1-<n>" of the temporary folder that does not exist; the last number is
// taken even when it does.
std::u16string ExtractionFolder(RunContext& run, const std::u16string& temp) {
  std::u16string folder;
  for (int n = 1; n <= kMaxExtractionFolderNumber; ++n) {
    folder = temp + u"\\QOZTFT1-" + FromUtf8(std::to_string(n));
    if (!FolderExists(run, folder)) break;
  }
  return folder;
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
