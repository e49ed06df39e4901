/*
 * Answers the simulated process's system queries from state held by the process and its machine:
 * version info, WOW64 status and file-system redirection, image path and command line, file
 * version resources, environment, current directory, code-page conversion, random numbers, handles
 * and shutdown requests. Some calls first ask the machine's fault table for an injected error and
 * fail with it; others, such as GetCommandLineW and the conversions, never do. Calls that take a
 * path resolve it through ResolvePath for this process and then locate it in the machine's file
 * system.
 */
#include "platform/sim/SimSystem.h"

#include <array>

#include "base/Text.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimPathResolver.h"
#include "platform/sim/SimProcess.h"

namespace qoz::sim {
namespace {

constexpr std::uint32_t kErrorDirectory = 267;  // ERROR_DIRECTORY

// Code page 1252's characters 0x80..0x9F; 0 marks the five unassigned ones.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Bytes outside 0x80..0x9F map to the code point of the same value.
char16_t Cp1252ToUnicode(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) {
    const char16_t c = kCp1252High[byte - 0x80];
    return c == 0 ? byte : c;  // Windows maps the unassigned bytes to the same C1 control
  }
  return byte;
}

char UnicodeToCp1252(char16_t c) {
  // ASCII and 0xA0..0xFF pass through as the same byte; other units are searched in the table, and
  // any unit not found, a surrogate half included, becomes '?'.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (std::size_t i = 0; i < kCp1252High.size(); ++i)
    if (kCp1252High[i] == c) return static_cast<char>(0x80 + i);
  return '?';
}

}  // namespace

Result<port::OsVersionInfoA> SimSystem::GetVersionExA(port::VersionInfoKind kind) {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::GetVersionExA))
    return Result<port::OsVersionInfoA>::Failure(*error);
  port::OsVersionInfoA info = machine.VersionInfo();
  // An extended request fails with kInsufficientBuffer when the machine's version info has no
  // extended data; a basic request gets service pack, suite and product type zeroed.
  if (kind == port::VersionInfoKind::kExtended) {
    if (!HasExtendedVersionInfo(info))
      return Result<port::OsVersionInfoA>::Failure(winerr::kInsufficientBuffer);
  } else {
    info.servicePackMajor = info.servicePackMinor = info.suiteMask = 0;
    info.productType = 0;
  }
  return Result<port::OsVersionInfoA>::Success(info);
}

Result<bool> SimSystem::IsWow64Process() {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::IsWow64Process))
    return Result<bool>::Failure(*error);
  // Exported from XP SP2 and Server 2003 on.
  if (!machine.IsAtLeast(5, 1, 2)) return Result<bool>::Failure(winerr::kProcNotFound);
  // The answer is the machine's bitness alone.
  return Result<bool>::Success(machine.Is64Bit());
}

Result<port::RedirectionCookie> SimSystem::Wow64DisableWow64FsRedirection() {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::Wow64DisableWow64FsRedirection))
    return Result<port::RedirectionCookie>::Failure(*error);
  // Before version 5.2 the call fails as a missing export; a 32-bit machine has the export but
  // fails with kInvalidFunction.
  if (!machine.IsAtLeast(5, 2))
    return Result<port::RedirectionCookie>::Failure(winerr::kProcNotFound);
  if (!machine.Is64Bit()) return Result<port::RedirectionCookie>::Failure(winerr::kInvalidFunction);
  // The cookie is the previous state, 1 for off: disabling twice returns 0 then 1, so reverting
  // with 1 keeps redirection off and reverting with 0 turns it back on.
  const port::RedirectionCookie previous = process_.redirectionOff ? 1 : 0;
  process_.redirectionOff = true;
  return Result<port::RedirectionCookie>::Success(previous);
}

Status SimSystem::Wow64RevertWow64FsRedirection(port::RedirectionCookie cookie) {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::Wow64RevertWow64FsRedirection))
    return Status::Failure(*error);
  if (!machine.IsAtLeast(5, 2)) return Status::Failure(winerr::kProcNotFound);
  if (!machine.Is64Bit()) return Status::Failure(winerr::kInvalidFunction);
  // Any nonzero cookie leaves redirection off.
  process_.redirectionOff = cookie != 0;
  return Status::Success();
}

Result<std::u16string> SimSystem::GetModuleFileNameW() {
  if (const auto error = process_.machine().Faults().Take(SimCall::GetModuleFileNameW))
    return Result<std::u16string>::Failure(*error);
  return Result<std::u16string>::Success(process_.imagePath);
}

// Same value as GetModuleFileNameW, but with no fault check.
std::u16string SimSystem::GetRuntimeProgramPath() { return process_.imagePath; }

std::u16string SimSystem::GetCommandLineW() { return process_.commandLine; }

Result<port::FixedFileVersion> SimSystem::GetFixedFileVersion(const std::u16string& path) {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::GetFileVersionInfoW))
    return Result<port::FixedFileVersion>::Failure(*error);
  // GetFileVersionInfoW opens the file as any other call does.
  const auto parsed = ResolvePath(process_, path);
  if (!parsed.ok()) return Result<port::FixedFileVersion>::Failure(parsed.error);
  const SimLocation at = machine.Files().Locate(parsed.value);
  // A missing file fails with the locator's error, a folder with kFileNotFound, and a file without
  // a version resource with kResourceDataNotFound.
  if (at.node == nullptr) return Result<port::FixedFileVersion>::Failure(at.error);
  const SimNode* node = at.node;
  if (node->isFolder) return Result<port::FixedFileVersion>::Failure(winerr::kFileNotFound);
  if (!node->versionResource)
    return Result<port::FixedFileVersion>::Failure(winerr::kResourceDataNotFound);
  return Result<port::FixedFileVersion>::Success(*node->versionResource);
}

Result<std::u16string> SimSystem::GetEnvironmentVariableW(const std::u16string& name) {
  // Names are looked up upper-cased, so lookups ignore case; each entry keeps the name as written
  // and, in second.second, the value.
  const auto it = process_.environment.find(UpperCase(name));
  if (it == process_.environment.end())
    return Result<std::u16string>::Failure(winerr::kEnvvarNotFound);
  return Result<std::u16string>::Success(it->second.second);
}

Status SimSystem::SetEnvironmentVariableW(const std::u16string& name, const std::u16string& value) {
  // A name may begin with "=": the runtime keeps a process's folder on each drive as "=C:".
  if (name.empty() || name.find(u'=', 1) != std::u16string::npos)
    return Status::Failure(winerr::kInvalidParameter);
  process_.environment[UpperCase(name)] = {name, value};
  return Status::Success();
}

Status SimSystem::SetCurrentDirectoryW(const std::u16string& path) {
  if (path.empty()) return Status::Failure(winerr::kInvalidParameter);
  const auto parsed = ResolvePath(process_, path);
  if (!parsed.ok()) return Status::Failure(parsed.error);
  const SimLocation at = process_.machine().Files().Locate(parsed.value);
  if (at.node == nullptr) return Status::Failure(at.error);
  // The path must name an existing folder; its full form, not the text given, becomes the current
  // directory.
  if (!at.node->isFolder) return Status::Failure(kErrorDirectory);
  process_.currentDirectory = FullPath(parsed.value);
  return Status::Success();
}

std::u16string SimSystem::GetCurrentDirectoryW() { return process_.currentDirectory; }

std::uint32_t SimSystem::GetACP() { return process_.machine().ansiCodePage; }

std::uint16_t SimSystem::GetSystemDefaultLangID() { return process_.machine().systemDefaultLangId; }

std::uint16_t SimSystem::GetUserDefaultUILanguage() {
  return process_.machine().userDefaultUiLanguage;
}

Result<std::string> SimSystem::WideCharToMultiByte(std::uint32_t codePage,
                                                   const std::u16string& text) {
  // The ANSI code page stands for the machine's ansiCodePage; after that only UTF-8 and 1252 are
  // handled, and any other fails with kInvalidParameter. Conversion to 1252 never fails: each
  // UTF-16 unit gives one byte.
  if (codePage == port::kCodePageAnsi) codePage = GetACP();
  if (codePage == port::kCodePageUtf8) return Result<std::string>::Success(ToUtf8(text));
  if (codePage != 1252) return Result<std::string>::Failure(winerr::kInvalidParameter);
  std::string out;
  out.reserve(text.size());
  for (const char16_t c : text) out.push_back(UnicodeToCp1252(c));
  return Result<std::string>::Success(out);
}

Result<std::u16string> SimSystem::MultiByteToWideChar(std::uint32_t codePage,
                                                      const std::string& bytes) {
  if (codePage == port::kCodePageAnsi) codePage = GetACP();
  if (codePage == port::kCodePageUtf8) return Result<std::u16string>::Success(FromUtf8(bytes));
  if (codePage != 1252) return Result<std::u16string>::Failure(winerr::kInvalidParameter);
  std::u16string out;
  out.reserve(bytes.size());
  // One UTF-16 unit per byte, so the output is exactly as long as the input.
  for (const char b : bytes) out.push_back(Cp1252ToUnicode(static_cast<unsigned char>(b)));
  return Result<std::u16string>::Success(out);
}

Result<std::uint32_t> SimSystem::RtlGenRandom() {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::RtlGenRandom))
    return Result<std::uint32_t>::Failure(*error);
  return Result<std::uint32_t>::Success(machine.NextRandom());
}

Status SimSystem::CloseHandle(Handle handle) {
  // Fails only when the process's own table reports no such handle.
  return process_.CloseHandle(handle) ? Status::Success() : Status::Failure(winerr::kInvalidHandle);
}

Status SimSystem::ExitWindowsEx(std::uint32_t flags, std::uint32_t reason) {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::ExitWindowsEx))
    return Status::Failure(*error);
  // Ending the session of the caller needs no privilege; a shutdown or restart of the NT
  // platform needs SeShutdownPrivilege enabled.
  constexpr std::uint32_t kEndsWindows = port::kEwxShutdown | port::kEwxReboot | port::kEwxPowerOff;
  if ((flags & kEndsWindows) != 0 && machine.VersionInfo().platformId == port::kPlatformNt &&
      process_.enabledPrivileges.count("SeShutdownPrivilege") == 0)
    return Status::Failure(winerr::kPrivilegeNotHeld);
  // A request that passes is only recorded, with the caller's pid, flags and reason; nothing shuts
  // down here.
  machine.exitWindowsRequests.push_back({process_.pid(), flags, reason});
  return Status::Success();
}

// Ends the simulated process by throwing SimProcessExit with the exit code, so the call never
// returns and no code after it in the caller runs.
void SimSystem::ExitProcess(std::uint32_t exitCode) { throw SimProcessExit{exitCode}; }

}  // namespace qoz::sim
