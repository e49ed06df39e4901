// Stands in for the user's logon in the demo and the end-to-end tests: Wine's wineboot runs
// the machine's RunOnce values at a restart but never the user's, which Windows runs when the
// user logs on. This program does what Windows does with
// HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\RunOnce: each value's command
// line is started (CreateProcessW without an application name, as the shell starts it) after
// the value is deleted (after it, for a name that begins with "!"), and waited for. It prints
// each command line it starts, one a line in UTF-8, and ends with the number of commands that
// could not be started.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/WindowsHeaders.h"

namespace {

constexpr wchar_t kRunOnce[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

std::string Utf8(const std::wstring& text) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
  return bytes;
}

// The key's text values by name, in the order the registry lists them.
std::vector<std::pair<std::wstring, std::wstring>> Commands(HKEY key) {
  std::vector<std::pair<std::wstring, std::wstring>> commands;
  for (DWORD index = 0;; ++index) {
    wchar_t name[16384];
    DWORD nameChars = 16384;
    DWORD type = 0;
    DWORD bytes = 0;
    if (::RegEnumValueW(key, index, name, &nameChars, nullptr, &type, nullptr, &bytes) !=
        ERROR_SUCCESS)
      break;
    if (type != REG_SZ && type != REG_EXPAND_SZ) continue;
    std::wstring data(bytes / sizeof(wchar_t) + 1, L'\0');
    DWORD size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    if (::RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()),
                           &size) != ERROR_SUCCESS)
      continue;
    data.resize(wcsnlen(data.c_str(), data.size()));
    commands.emplace_back(name, data);
  }
  return commands;
}

bool Start(std::wstring commandLine) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
    return false;
  ::WaitForSingleObject(process.hProcess, INFINITE);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return true;
}

}  // namespace

int wmain() {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, kRunOnce, 0, KEY_READ | KEY_SET_VALUE, &key) !=
      ERROR_SUCCESS)
    return 0;
  int failed = 0;
  for (const auto& [name, command] : Commands(key)) {
    const bool deleteAfter = !name.empty() && name[0] == L'!';
    if (!deleteAfter) ::RegDeleteValueW(key, name.c_str());
    std::printf("%s\n", Utf8(command).c_str());
    if (!Start(command)) ++failed;
    if (deleteAfter) ::RegDeleteValueW(key, name.c_str());
  }
  ::RegCloseKey(key);
  return failed;
}
