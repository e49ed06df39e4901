// The port's view of the machine's processes: opening them, their sessions, the two ways of
// listing them (process enumeration and Toolhelp snapshots), their image paths, and ending
// them. Handles are closed with System::CloseHandle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

namespace qoz::port {

// Process access rights of OpenProcess.
inline constexpr std::uint32_t kProcessTerminate = 0x0001;
inline constexpr std::uint32_t kProcessVmRead = 0x0010;
inline constexpr std::uint32_t kProcessQueryInformation = 0x0400;
inline constexpr std::uint32_t kProcessQueryLimitedInformation = 0x1000;
inline constexpr std::uint32_t kSynchronize = 0x00100000;
inline constexpr std::uint32_t kMaximumAllowed = 0x02000000;

// What WTSGetActiveConsoleSessionId answers when no session is attached to the console.
inline constexpr std::uint32_t kNoConsoleSession = 0xFFFFFFFF;

// A module handle of another process, as EnumProcessModules gives it.
using ModuleHandle = std::uintptr_t;

// One PROCESSENTRY32W of a process snapshot.
struct ProcessEntry {
  std::uint32_t processId = 0;
  std::u16string exeFile;             // szExeFile: the image's file name
  std::uint32_t parentProcessId = 0;  // th32ParentProcessID: the process that started it
};

class Processes {
 public:
  virtual ~Processes() = default;

  // GetCurrentProcessId: the caller's own process ID. Cannot fail.
  virtual std::uint32_t GetCurrentProcessId() = 0;

  // OpenProcess(access, FALSE, processId). ERROR_INVALID_PARAMETER when no such process
  // runs, ERROR_ACCESS_DENIED when the caller may not have that access.
  virtual Result<Handle> OpenProcess(std::uint32_t access, std::uint32_t processId) = 0;

  // ProcessIdToSessionId: the Terminal Services session the process runs in.
  virtual Result<std::uint32_t> ProcessIdToSessionId(std::uint32_t processId) = 0;

  // WTSGetActiveConsoleSessionId; kNoConsoleSession when none is attached.
  virtual std::uint32_t WTSGetActiveConsoleSessionId() = 0;

  // EnumProcesses (psapi, or K32EnumProcesses of kernel32) with a buffer of `bufferBytes`
  // bytes: the process IDs that fit, in the system's order, the idle process (0) and System
  // among them. The caller knows the buffer was too small when it came back full.
  // ERROR_PROC_NOT_FOUND where neither function exists (Windows 9x, NT 4 without psapi).
  virtual Result<std::vector<std::uint32_t>> EnumProcesses(std::uint32_t bufferBytes) = 0;

  // EnumProcessModules: the modules of the opened process, its image first. Needs
  // PROCESS_QUERY_INFORMATION | PROCESS_VM_READ; ERROR_PARTIAL_COPY (299) for a 64-bit
  // process read from a 32-bit one.
  virtual Result<std::vector<ModuleHandle>> EnumProcessModules(Handle process) = 0;

  // GetModuleFileNameExW: the full path of one module of the opened process. Needs
  // PROCESS_QUERY_INFORMATION | PROCESS_VM_READ; ERROR_PARTIAL_COPY across bitness as above.
  virtual Result<std::u16string> GetModuleFileNameExW(Handle process, ModuleHandle module) = 0;

  // CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0) walked with Process32FirstW and
  // Process32NextW: every process of the machine, the idle process (ID 0,
  // "[System Process]") and System included. ERROR_PROC_NOT_FOUND where Toolhelp is missing
  // (NT 4).
  virtual Result<std::vector<ProcessEntry>> SnapshotProcesses() = 0;

  // CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, processId) and
  // Module32FirstW: szExePath of the process's first module. ERROR_ACCESS_DENIED for a
  // process the caller may not read, ERROR_PARTIAL_COPY for a 64-bit process read from a
  // 32-bit one, ERROR_INVALID_PARAMETER when no such process runs.
  virtual Result<std::u16string> SnapshotFirstModulePath(std::uint32_t processId) = 0;

  // QueryFullProcessImageNameW in the Win32 path form, on a handle with
  // PROCESS_QUERY_INFORMATION or PROCESS_QUERY_LIMITED_INFORMATION; it works across bitness.
  // ERROR_PROC_NOT_FOUND before Windows Vista, where the function does not exist.
  virtual Result<std::u16string> QueryFullProcessImageNameW(Handle process) = 0;

  // TerminateProcess on a handle opened with PROCESS_TERMINATE. ERROR_ACCESS_DENIED when the
  // handle lacks that right, the process refuses (a protected process) or has already ended.
  virtual Status TerminateProcess(Handle process, std::uint32_t exitCode) = 0;
};

}  // namespace qoz::port
