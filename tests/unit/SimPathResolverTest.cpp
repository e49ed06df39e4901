// Every call of the simulated port reads a path the same way: the "\\?\" and UNC forms, the
// machine's administrative shares, drive-relative and relative paths, "." and "..", forward
// slashes.
#include <gtest/gtest.h>

#include <string>

#include "base/Text.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"

namespace qoz::sim {
namespace {

struct PathBed {
  SimMachine machine;
  SimProcess& process = machine.CreateProcess(u"C:\\App\\app.exe", u"app.exe");

  PathBed() {
    machine.Files().AddDrive(u'D');
    machine.Files().PutExecutable(u"C:\\App\\tool.exe", 2, 5);
    machine.Files().PutExecutable(u"D:\\Work\\d.exe", 4, 0);
    process.environment[u"=D:"] = {u"=D:", u"D:\\Work"};  // the process's folder on D:
  }
};

TEST(SimPathResolver, TheVersionIsReadThroughEveryFormOfThePath) {
  struct Case {
    const char16_t* path;
    std::uint32_t versionMs;  // 0: fails with `error`
    std::uint32_t error;
  };
  const Case cases[] = {
      {u"C:\\App\\tool.exe", 0x00020005, 0},
      {u"\\\\?\\C:\\App\\tool.exe", 0x00020005, 0},
      {u"\\\\?\\UNC\\localhost\\C$\\App\\tool.exe", 0x00020005, 0},
      {u"\\\\localhost\\c$\\App\\tool.exe", 0x00020005, 0},
      {u"\\\\PC\\C$\\App\\tool.exe", 0x00020005, 0},  // the machine's own name
      {u"\\\\127.0.0.1\\C$\\App\\tool.exe", 0x00020005, 0},
      {u"c:/App/./Sub/../TOOL.EXE", 0x00020005, 0},
      {u"tool.exe", 0x00020005, 0},  // the working folder C:\App
      {u"..\\App\\tool.exe", 0x00020005, 0},
      {u"\\App\\tool.exe", 0x00020005, 0},
      {u"C:tool.exe", 0x00020005, 0},                             // the working folder's drive
      {u"D:d.exe", 0x00040000, 0},                                // the process's folder on D:
      {u"\\\\?\\C:\\App\\.\\tool.exe", 0, winerr::kInvalidName},  // taken literally
      {u"\\\\OTHER\\C$\\App\\tool.exe", 0, port::fileerr::kBadNetPath},
      {u"C:\\App\\missing.exe", 0, winerr::kFileNotFound},
      {u"C:\\Nowhere\\tool.exe", 0, winerr::kPathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.path));
    PathBed bed;
    const auto version = bed.process.port().system.GetFixedFileVersion(c.path);
    if (c.versionMs != 0) {
      ASSERT_TRUE(version.ok()) << version.error;
      EXPECT_EQ(version.value.fileVersionMS, c.versionMs);
    } else {
      EXPECT_EQ(version.error, c.error);
    }
  }
}

TEST(SimPathResolver, FilesWorkingFolderAndProgramsShareTheRules) {
  PathBed bed;
  Port& port = bed.process.port();
  // A file made through the administrative share is on drive C:.
  const auto made = port.files.CreateFileW(u"\\\\localhost\\C$\\App\\new.txt", port::kGenericWrite,
                                           0, port::kCreateNew, 0);
  ASSERT_TRUE(made.ok()) << made.error;
  ASSERT_TRUE(port.system.CloseHandle(made.value).ok());
  EXPECT_TRUE(bed.machine.Files().FileExists(u"C:\\App\\new.txt"));

  // The working folder, set through the "\\?\" form, is kept in full and serves relative paths.
  ASSERT_TRUE(port.system.SetCurrentDirectoryW(u"\\\\?\\D:\\Work").ok());
  EXPECT_EQ(port.system.GetCurrentDirectoryW(), u"D:\\Work");
  EXPECT_EQ(port.files.GetFileAttributesW(u"d.exe").ok(), true);
  EXPECT_EQ(port.system.SetCurrentDirectoryW(u"D:\\Work\\d.exe").error, 267u);  // ERROR_DIRECTORY

  // A program named by a UNC path starts from drive C:.
  port::ProcessStart start;
  start.commandLine = u"\\\\localhost\\C$\\App\\tool.exe /x";
  const auto started = port.programs.CreateProcessW(start);
  ASSERT_TRUE(started.ok()) << started.error;
  EXPECT_EQ(bed.machine.FindProcess(started.value.processId)->imagePath, u"C:\\App\\tool.exe");
}

// On 64-bit Windows the System folder of a 32-bit program is SysWOW64 until it switches the
// redirection off; a 64-bit program sees System32 itself.
TEST(SimPathResolver, OnlyA32BitProgramHasItsSystemFolderRedirected) {
  PathBed bed;  // 64-bit Windows
  bed.machine.Files().PutText(u"C:\\Windows\\System32\\which.txt", "System32");
  bed.machine.Files().PutText(u"C:\\Windows\\SysWOW64\\which.txt", "SysWOW64");
  auto read = [](SimProcess& process) {
    auto& files = process.port().files;
    const auto file = files.CreateFileW(u"C:\\Windows\\System32\\which.txt", port::kGenericRead,
                                        port::kFileShareRead, port::kOpenExisting, 0);
    EXPECT_TRUE(file.ok());
    std::uint8_t buffer[16] = {};
    const auto count = files.ReadFile(file.value, buffer, sizeof buffer);
    (void)process.port().system.CloseHandle(file.value);
    return std::string(reinterpret_cast<const char*>(buffer), count.ok() ? count.value : 0);
  };
  EXPECT_EQ(read(bed.process), "SysWOW64");
  bed.process.redirectionOff = true;
  EXPECT_EQ(read(bed.process), "System32");
  SimProcess& native = bed.machine.CreateProcess(u"C:\\App\\tool64.exe", u"tool64.exe");
  native.is64BitImage = true;
  EXPECT_EQ(read(native), "System32");
}

}  // namespace
}  // namespace qoz::sim
