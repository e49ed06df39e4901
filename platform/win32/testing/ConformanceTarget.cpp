// The conformance target of the Windows builds: the Windows port of this very process, with a
// scratch folder beside the test executable.
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/Win32Port.h"
#include "platform/win32/WindowsHeaders.h"
#include "tests/conformance/Target.h"

// After <windows.h>: the reparse-point control code.
#include <winioctl.h>

// Two entries the library conformance tests start threads at, as at a COM server's entry: one
// returns at once, one never returns.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE QozProbeEntry() { return S_OK; }
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE QozProbeHang() {
  for (;;) ::Sleep(INFINITE);
}

namespace qoz::testing {
namespace {

// A junction: a new folder with a mount-point reparse point that names the target folder
// ("\??\C:\target" as substitute name, "C:\target" as print name).
bool MakeJunction(const std::u16string& link, const std::u16string& target) {
  if (!::CreateDirectoryW(win32::Wide(link), nullptr)) return false;
  HANDLE folder = ::CreateFileW(win32::Wide(link), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return false;
  const std::wstring substitute = L"\\??\\" + std::wstring(win32::Wide(target));
  const std::wstring print = win32::Wide(target);
  const auto bytes = [](const std::wstring& text) {
    return static_cast<WORD>(text.size() * sizeof(wchar_t));
  };
  // REPARSE_DATA_BUFFER's mount-point form: tag, data length, reserved, then four offsets and
  // lengths and the two names, each followed by a NUL.
  std::vector<BYTE> buffer(8 + 8 + bytes(substitute) + bytes(print) + 2 * sizeof(wchar_t), 0);
  auto put16 = [&](std::size_t at, WORD value) { std::memcpy(&buffer[at], &value, 2); };
  const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
  std::memcpy(&buffer[0], &tag, 4);
  put16(4, static_cast<WORD>(buffer.size() - 8));
  put16(8, 0);
  put16(10, bytes(substitute));
  put16(12, static_cast<WORD>(bytes(substitute) + sizeof(wchar_t)));
  put16(14, bytes(print));
  std::memcpy(&buffer[16], substitute.data(), bytes(substitute));
  std::memcpy(&buffer[16 + bytes(substitute) + sizeof(wchar_t)], print.data(), bytes(print));
  DWORD returned = 0;
  const BOOL made =
      ::DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, buffer.data(),
                        static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr);
  ::CloseHandle(folder);
  if (!made) ::RemoveDirectoryW(win32::Wide(link));
  return made != FALSE;
}

}  // namespace

ConformanceTarget& Target() {
  static auto* port = new win32::Win32Port();
  static ConformanceTarget target = [] {
    ConformanceTarget t;
    t.port = &port->port();
    t.wine = win32::SystemFunction<void*>(L"ntdll.dll", "wine_get_version") != nullptr;
    wchar_t module[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::u16string folder = win32::FromWide(module, length);
    folder = folder.substr(0, folder.rfind(u'\\'));
    t.scratchFolder = folder + u"\\scratch";
    t.scratchFile = t.scratchFolder + u"\\file.txt";
    t.makeJunction = MakeJunction;
    ::CreateDirectoryW(win32::Wide(t.scratchFolder), nullptr);
    HANDLE file = ::CreateFileW(win32::Wide(t.scratchFile), GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
    // A link is deleted by NtDeleteKey on the link itself, opened with REG_OPTION_OPEN_LINK.
    t.deleteRegistryLink = [](const std::u16string& machinePath) {
      using DeleteKeyFn = LONG(NTAPI*)(HANDLE);
      const auto deleteKey = win32::SystemFunction<DeleteKeyFn>(L"ntdll.dll", "NtDeleteKey");
      const std::size_t slash = machinePath.find(u'\\');
      const HKEY root = machinePath.substr(0, slash) == u"HKU" ? HKEY_USERS : HKEY_LOCAL_MACHINE;
      HKEY key = nullptr;
      if (deleteKey == nullptr ||
          ::RegOpenKeyExW(root, win32::Wide(machinePath.substr(slash + 1)), REG_OPTION_OPEN_LINK,
                          DELETE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
        return;
      (void)deleteKey(key);
      ::RegCloseKey(key);
    };
    return t;
  }();
  return target;
}

}  // namespace qoz::testing
