// The system folders on each simulated Windows release, their fallbacks when Windows gives no
// answer, and the buffer rules of the temporary and SysWOW64 folders.
#include <gtest/gtest.h>

#include "base/Text.h"
#include "core/RunContext.h"
#include "core/SystemFolders.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"

namespace qoz {
namespace {

using sim::SimMachine;
using sim::WindowsRelease;

// The folders a process on `machine` finds.
SystemFolders Find(SimMachine& machine) {
  // Each call makes a fresh process and context on the machine, so changes made to
  // machine.windowsFolders between calls reach the next Find.
  sim::SimProcess& process = machine.CreateProcess(u"C:\\Temp\\qozun.exe", u"qozun.exe");
  RunContext run(process.port());
  IdentifyWindows(run.port.system, run.windows);
  // Find checks this value again after the search, so every test that uses Find also shows that
  // FindSystemFolders leaves ProgramFilesFolder as it found it.
  run.folders.ProgramFilesFolder = u"C:\\Program Files";  // not one of the seven
  FindSystemFolders(run);
  EXPECT_EQ(run.folders.ProgramFilesFolder, u"C:\\Program Files");
  return run.folders;
}

TEST(SystemFolders, EachReleaseReportsItsOwnFolders) {
  struct Case {
    WindowsRelease release;
    bool is64Bit;
    std::u16string windows, system, sysWow64, fonts, commonAppData, localAppData;
  };
  // The profiles root is shared by the XP expectations and by the common application data that NT
  // 4 and Windows 98 fall back to.
  const std::u16string xpProfiles = u"C:\\Documents and Settings";
  const Case cases[] = {
      {WindowsRelease::k10, true, u"C:\\Windows", u"C:\\Windows\\system32",
       u"C:\\Windows\\SysWOW64", u"C:\\Windows\\Fonts", u"C:\\ProgramData",
       u"C:\\Users\\User\\AppData\\Local"},
      {WindowsRelease::k7, false, u"C:\\Windows", u"C:\\Windows\\system32", u"",
       u"C:\\Windows\\Fonts", u"C:\\ProgramData", u"C:\\Users\\User\\AppData\\Local"},
      {WindowsRelease::kXp, false, u"C:\\WINDOWS", u"C:\\WINDOWS\\system32", u"",
       u"C:\\WINDOWS\\Fonts", xpProfiles + u"\\All Users\\Application Data",
       xpProfiles + u"\\User\\Local Settings\\Application Data"},
      // The shells of NT 4 and Windows 98 know neither the Windows nor the System folder: the
      // kernel's answers stand in, application data falls back or stays empty.
      {WindowsRelease::kNt4, false, u"C:\\WINNT", u"C:\\WINNT\\system32", u"", u"C:\\WINNT\\Fonts",
       xpProfiles + u"\\All Users\\Application Data", u""},
      {WindowsRelease::k98, false, u"C:\\WINDOWS", u"C:\\WINDOWS\\SYSTEM", u"",
       u"C:\\WINDOWS\\FONTS", xpProfiles + u"\\All Users\\Application Data", u""},
  };
  // Only the Windows 10 case is 64-bit, so it is the only one expected to report a SysWOW64
  // folder; the others expect empty text.
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.release));
    SimMachine machine(c.release, c.is64Bit);
    const SystemFolders f = Find(machine);
    EXPECT_EQ(f.WindowsFolder, c.windows);
    EXPECT_EQ(f.SystemFolder, c.system);
    EXPECT_EQ(f.SysWow64Folder, c.sysWow64);
    // The same temporary folder is expected on every release, so in the simulation it does not
    // depend on the release.
    EXPECT_EQ(f.TempFolder, u"C:\\Users\\User\\AppData\\Local\\Temp");
    EXPECT_EQ(f.FontsFolder, c.fonts);
    EXPECT_EQ(f.CommonAppDataFolder, c.commonAppData);
    EXPECT_EQ(f.LocalAppDataFolder, c.localAppData);
  }
}

TEST(SystemFolders, FixedFallbacksWhenWindowsGivesNothing) {
  // With all five shell and kernel lookups failing on every call, each folder falls back to fixed
  // text. Only the common application data fallback differs by release: the Documents and Settings
  // path on XP, ProgramData on Vista. Local application data and SysWOW64 have no fallback and
  // stay empty.
  for (const auto& [release, commonAppData] :
       {std::pair{WindowsRelease::kXp, u"C:\\Documents and Settings\\All Users\\Application Data"},
        std::pair{WindowsRelease::kVista, u"C:\\ProgramData"}}) {
    SimMachine machine(release, true);
    // These are every lookup that ScriptedTempPath below overrides, so no answer from Windows
    // reaches the search.
    for (const sim::SimCall call :
         {sim::SimCall::SHGetSpecialFolderLocation, sim::SimCall::GetTempPathW,
          sim::SimCall::GetWindowsDirectoryW, sim::SimCall::GetSystemDirectoryW,
          sim::SimCall::GetSystemWow64DirectoryW})
      machine.Faults().Fail(call, winerr::kAccessDenied, sim::SimFaults::kAlways);
    const SystemFolders f = Find(machine);
    EXPECT_EQ(f.WindowsFolder, u"C:\\WINDOWS");
    EXPECT_EQ(f.SystemFolder, u"C:\\WINDOWS\\SYSTEM");
    EXPECT_EQ(f.TempFolder, u"C:\\WINDOWS\\TEMP");
    EXPECT_EQ(f.FontsFolder, u"C:\\WINDOWS\\Fonts");
    EXPECT_EQ(f.CommonAppDataFolder, commonAppData);
    EXPECT_EQ(f.LocalAppDataFolder, u"");
    EXPECT_EQ(f.SysWow64Folder, u"");
  }
}

TEST(SystemFolders, TheKernelsAnswersReplaceBothWhenOneShellFolderIsMissing) {
  SimMachine machine(WindowsRelease::k10, true);
  // With the shell's System folder missing, the shell's Windows answer C:\ShellWindows is dropped
  // as well, and both folders come from the kernel.
  machine.windowsFolders.special.erase(port::kCsidlSystem);
  machine.windowsFolders.special[port::kCsidlWindows] = u"C:\\ShellWindows";
  machine.windowsFolders.windowsDirectory = u"D:\\Win";
  machine.windowsFolders.systemDirectory = u"D:\\Win\\system32";
  SystemFolders f = Find(machine);
  EXPECT_EQ(f.WindowsFolder, u"D:\\Win");
  EXPECT_EQ(f.SystemFolder, u"D:\\Win\\system32");

  // A blank kernel answer empties its folder, which then falls back.
  machine.windowsFolders.windowsDirectory = u"  ";
  // The blank answer trims to empty, so only WindowsFolder takes the fixed C:\WINDOWS.
  // SystemFolder keeps the kernel's D:\Win\system32: each folder falls back on its own.
  f = Find(machine);
  EXPECT_EQ(f.WindowsFolder, u"C:\\WINDOWS");
  EXPECT_EQ(f.SystemFolder, u"D:\\Win\\system32");

  // With both shell answers the kernel is not asked.
  machine.windowsFolders = sim::WindowsFoldersOf(WindowsRelease::k10, true);
  // The failure, set for every call, changes nothing only because the call is never made; the
  // shell's C:\Windows comes back.
  machine.Faults().Fail(sim::SimCall::GetWindowsDirectoryW, winerr::kAccessDenied,
                        sim::SimFaults::kAlways);
  EXPECT_EQ(Find(machine).WindowsFolder, u"C:\\Windows");
}

TEST(SystemFolders, OneTrailingBackslashIsRemoved) {
  SimMachine machine(WindowsRelease::k10, true);
  machine.windowsFolders.special[port::kCsidlFonts] = u"C:\\Windows\\Fonts\\";
  machine.windowsFolders.special[port::kCsidlLocalAppData] = u"E:\\";
  machine.windowsFolders.special[port::kCsidlCommonAppData] = u"C:\\Data\\\\";
  // The simulated GetTempPathW reads TMP, so the temporary folder follows this variable.
  machine.SetEnvironment(u"TMP", u"D:\\");
  const SystemFolders f = Find(machine);
  EXPECT_EQ(f.FontsFolder, u"C:\\Windows\\Fonts");
  // A drive root loses its backslash too, leaving the bare E:.
  EXPECT_EQ(f.LocalAppDataFolder, u"E:");
  EXPECT_EQ(f.CommonAppDataFolder, u"C:\\Data\\");
  EXPECT_EQ(f.TempFolder, u"D:");  // reported as "D:\"
}

TEST(TempFolderPath, ALongAnswerIsReadAgainWithTheLengthAsked) {
  SimMachine machine;
  sim::SimProcess& process = machine.CreateProcess(u"C:\\Temp\\qozun.exe", u"qozun.exe");
  std::u16string longPath = u"C:\\Temp";
  while (longPath.size() < 1500) longPath += u"\\Sub folder";
  // The loop stops at 1503 characters (7 plus 136 blocks of 11). That is past the 1024-character
  // first buffer, so the full path is only returned by the second read, made with the length
  // reported.
  ASSERT_TRUE(process.port().system.SetEnvironmentVariableW(u"TMP", longPath).ok());
  EXPECT_EQ(TempFolderPath(process.port().folders), longPath);

  // Exactly at the buffer's edge: 1023 characters and the NUL fit the first buffer.
  const std::u16string edge = u"C:\\" + std::u16string(1019, u'x');  // 1022 + "\" = 1023
  ASSERT_TRUE(process.port().system.SetEnvironmentVariableW(u"TMP", edge).ok());
  EXPECT_EQ(TempFolderPath(process.port().folders), edge);

  // A failing call gives empty text.
  machine.Faults().Fail(sim::SimCall::GetTempPathW, winerr::kAccessDenied, 1);
  // The fault covers one call. The first GetTempPathW fails and the result is empty, so no second
  // attempt or fallback follows a failed first call.
  EXPECT_EQ(TempFolderPath(process.port().folders), u"");
}

// A port whose GetTempPathW answers from a script, to see the calls the folder code makes.
class ScriptedTempPath final : public port::Folders {
 public:
  // These are the lengths passed to each GetTempPathW call, in call order.
  std::vector<std::uint32_t> asked;
  // Answers are handed out one per call from the front, so a test must supply one for every call
  // it causes.
  std::vector<Result<port::BufferAnswer>> answers;

  // Shell lookups fail every time, so only the scripted temporary path can answer.
  Result<std::u16string> SHGetSpecialFolderLocation(std::int32_t) override {
    return Result<std::u16string>::Failure(port::kHresultFail);
  }
  Result<port::BufferAnswer> GetTempPathW(std::uint32_t length) override {
    asked.push_back(length);
    auto answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
  // The kernel directory calls all fail through the shared Fail helper.
  Result<port::BufferAnswer> GetWindowsDirectoryW(std::uint32_t) override { return Fail(); }
  Result<port::BufferAnswer> GetSystemDirectoryW(std::uint32_t) override { return Fail(); }
  Result<port::BufferAnswer> GetSystemWow64DirectoryW(std::uint32_t) override { return Fail(); }
  void NotifyAssociationsChanged() override {}

 private:
  static Result<port::BufferAnswer> Fail() {
    return Result<port::BufferAnswer>::Failure(winerr::kAccessDenied);
  }
};

TEST(TempFolderPath, TheRetryAsksForTheLengthPlusOneAndFailsEmpty) {
  ScriptedTempPath folders;
  // The first answer claims 2000 characters are needed while filling the 1024-character buffer.
  // TempFolderPath then asks for 2001, the length plus one for the NUL, and the scripted failure
  // of that retry yields empty text.
  folders.answers = {Result<port::BufferAnswer>::Success({2000, std::u16string(1024, u'\0')}),
                     Result<port::BufferAnswer>::Failure(winerr::kAccessDenied)};
  EXPECT_EQ(TempFolderPath(folders), u"");
  EXPECT_EQ(folders.asked, (std::vector<std::uint32_t>{1024, 2001}));

  // The text is cut at the first NUL of the buffer.
  folders.asked.clear();
  folders.answers = {Result<port::BufferAnswer>::Success({5, u"C:\\T\\\0junk"})};
  EXPECT_EQ(TempFolderPath(folders), u"C:\\T");
}

// Windows 2000 lacks the function and 32-bit Windows 11 has no SysWOW64; both give empty text.
TEST(SysWow64FolderPath, OnlySixtyFourBitWindowsHasOne) {
  struct Case {
    WindowsRelease release;
    bool is64Bit;
    std::u16string folder;
  };
  const Case cases[] = {
      {WindowsRelease::k11, true, u"C:\\Windows\\SysWOW64"},
      {WindowsRelease::kXp, true, u"C:\\WINDOWS\\SysWOW64"},
      {WindowsRelease::k11, false, u""},
      {WindowsRelease::k2000, false, u""},  // no such function
  };
  for (const Case& c : cases) {
    SimMachine machine(c.release, c.is64Bit);
    sim::SimProcess& process = machine.CreateProcess(u"C:\\Temp\\qozun.exe", u"qozun.exe");
    EXPECT_EQ(SysWow64FolderPath(process.port().folders), c.folder);
  }
}

TEST(KnownFolderPath, EmptyForUnknownFoldersAndFailures) {
  SimMachine machine(WindowsRelease::k10, true);
  sim::SimProcess& process = machine.CreateProcess(u"C:\\Temp\\qozun.exe", u"qozun.exe");
  port::Folders& folders = process.port().folders;
  EXPECT_EQ(KnownFolderPath(folders, port::kCsidlFonts), u"C:\\Windows\\Fonts");
  // An identifier the simulated shell does not know gives empty text.
  EXPECT_EQ(KnownFolderPath(folders, 0x7FFF), u"");
  // The port reads the machine's folders at each call, so this change reaches the process created
  // earlier.
  machine.windowsFolders.special[port::kCsidlFonts] = u"";  // no file-system path
  EXPECT_EQ(KnownFolderPath(folders, port::kCsidlFonts), u"");
  // With no count given, the fault covers a single call: the next lookup fails and the one after
  // it succeeds again.
  machine.Faults().Fail(sim::SimCall::SHGetSpecialFolderLocation, port::kHresultFail);
  EXPECT_EQ(KnownFolderPath(folders, port::kCsidlWindows), u"");
  EXPECT_EQ(KnownFolderPath(folders, port::kCsidlWindows), u"C:\\Windows");
}

}  // namespace
}  // namespace qoz
