// port::Programs over the Windows API: CreateProcessW, CreateProcessWithTokenW (looked up in
// advapi32, which Windows XP lacks), the shell's ShellExecuteExW and ShellExecuteW, the wait on
// a process, its exit code and SHGetFileInfoW's executable type.
#include "platform/win32/Win32Programs.h"

#include <vector>

#include "platform/win32/Win32Handles.h"
#include "platform/win32/WindowsHeaders.h"

// After <windows.h>: the shell's execution and file information calls.
#include <shellapi.h>

namespace qoz::win32 {
namespace {

// CreateProcessW may write into its command line, so it gets a copy of its own.
std::vector<wchar_t> WritableCommandLine(const std::u16string& line) {
  // Copies one element past the text, carrying the terminator along so the copy ends in a null.
  const wchar_t* text = Wide(line);
  return std::vector<wchar_t>(text, text + line.size() + 1);
}

// Windows reads a null pointer here as "not given". For example, CreateProcessW then uses the
// caller's current directory, and ShellExecute uses the default verb.
const wchar_t* OrNull(const std::u16string& text) { return text.empty() ? nullptr : Wide(text); }

// When useShowWindow is not set, dwFlags stays zero and the new process picks its own first show
// state.
STARTUPINFOW StartupInfo(const port::ProcessStart& start) {
  STARTUPINFOW info{};
  info.cb = sizeof(info);
  if (start.useShowWindow) {
    info.dwFlags = STARTF_USESHOWWINDOW;
    info.wShowWindow = static_cast<WORD>(start.showWindow);
  }
  return info;
}

// The process handle goes to the caller; the thread handle is not needed and is closed.
Result<port::StartedProcess> Started(const PROCESS_INFORMATION& info) {
  // Wrapping the thread handle closes it when this function returns. The process handle is not
  // wrapped, so the caller owns it and must close it.
  const UniqueKernelHandle thread(info.hThread);
  return Result<port::StartedProcess>::Success(
      {reinterpret_cast<Handle>(info.hProcess), info.dwProcessId});
}

using CreateProcessWithTokenWFunction = BOOL(WINAPI*)(HANDLE, DWORD, LPCWSTR, LPWSTR, DWORD, LPVOID,
                                                      LPCWSTR, LPSTARTUPINFOW,
                                                      LPPROCESS_INFORMATION);

}  // namespace

// With a null application name, the program to run is the first token of the command line. Handles
// are not inherited, and the child gets the caller's environment.
Result<port::StartedProcess> Win32Programs::CreateProcessW(const port::ProcessStart& start) {
  std::vector<wchar_t> line = WritableCommandLine(start.commandLine);
  STARTUPINFOW startup = StartupInfo(start);
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        OrNull(start.workingFolder), &startup, &info))
    return Result<port::StartedProcess>::Failure(::GetLastError());
  return Started(info);
}

Result<port::StartedProcess> Win32Programs::CreateProcessWithTokenW(
    Handle token, const port::ProcessStart& start) {
  // Resolved once per process at the first call. If advapi32 lacks the function, the null is kept
  // and every call fails with ERROR_PROC_NOT_FOUND without another look-up.
  static const auto createWithToken =
      SystemFunction<CreateProcessWithTokenWFunction>(L"advapi32.dll", "CreateProcessWithTokenW");
  if (createWithToken == nullptr)
    return Result<port::StartedProcess>::Failure(ERROR_PROC_NOT_FOUND);
  std::vector<wchar_t> line = WritableCommandLine(start.commandLine);
  STARTUPINFOW startup = StartupInfo(start);
  PROCESS_INFORMATION info{};
  // Logon flags of zero start the process without loading the token user's profile.
  if (!createWithToken(reinterpret_cast<HANDLE>(token), 0, nullptr, line.data(), 0, nullptr,
                       OrNull(start.workingFolder), &startup, &info))
    return Result<port::StartedProcess>::Failure(::GetLastError());
  return Started(info);
}

Result<Handle> Win32Programs::ShellExecuteExW(const port::ShellExecution& execution) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  // NOCLOSEPROCESS makes the shell return the process handle in hProcess. FLAG_NO_UI keeps error
  // dialogs off, so a failure shows only through GetLastError.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.hwnd = reinterpret_cast<HWND>(execution.owner);
  info.lpVerb = OrNull(execution.verb);
  info.lpFile = Wide(execution.file);
  info.lpParameters = OrNull(execution.parameters);
  info.lpDirectory = OrNull(execution.directory);
  info.nShow = execution.show;
  if (!::ShellExecuteExW(&info)) return Result<Handle>::Failure(::GetLastError());
  // The handle belongs to the caller and can be null on success when the shell handed the file to
  // a program already running.
  return Result<Handle>::Success(reinterpret_cast<Handle>(info.hProcess));
}

std::uintptr_t Win32Programs::ShellExecuteW(const std::u16string& verb, const std::u16string& file,
                                            const std::u16string& parameters,
                                            const std::u16string& directory, int show) {
  // Returns the shell's raw value: 32 or less is an error code, and above 32 means success.
  return reinterpret_cast<std::uintptr_t>(::ShellExecuteW(
      nullptr, OrNull(verb), Wide(file), OrNull(parameters), OrNull(directory), show));
}

std::uint32_t Win32Programs::WaitForSingleObject(Handle process, std::uint32_t milliseconds) {
  // Returns WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED unchanged; no error code is captured on
  // failure.
  return ::WaitForSingleObject(reinterpret_cast<HANDLE>(process), milliseconds);
}

Result<std::uint32_t> Win32Programs::GetExitCodeProcess(Handle process) {
  DWORD code = 0;
  // A process still running succeeds here with STILL_ACTIVE (259) as its code.
  if (!::GetExitCodeProcess(reinterpret_cast<HANDLE>(process), &code))
    return Result<std::uint32_t>::Failure(::GetLastError());
  return Result<std::uint32_t>::Success(code);
}

std::uintptr_t Win32Programs::SHGetFileInfoExeType(const std::u16string& path) {
  // With SHGFI_EXETYPE the result is not a boolean: zero means the file is not an executable or
  // the call failed, and any other value describes the executable.
  return static_cast<std::uintptr_t>(::SHGetFileInfoW(Wide(path), 0, nullptr, 0, SHGFI_EXETYPE));
}

Result<std::u16string> Win32Programs::FindExecutableW(const std::u16string& file) {
  wchar_t program[MAX_PATH] = {};
  const auto answer =
      reinterpret_cast<std::uintptr_t>(::FindExecutableW(Wide(file), nullptr, program));
  // Answers of 32 or less are error codes and become the failure code, e.g. SE_ERR_NOASSOC (31)
  // when no program is associated with the file.
  if (answer <= 32) return Result<std::u16string>::Failure(static_cast<std::uint32_t>(answer));
  // The string is read up to the first null in the MAX_PATH buffer.
  return Result<std::u16string>::Success(FromWide(std::wstring(program)));
}

}  // namespace qoz::win32
