// The conformance target of the Windows builds: the Windows port of this very process, with a
// scratch folder beside the test executable.
#include "platform/win32/Win32Port.h"
#include "platform/win32/WindowsHeaders.h"
#include "tests/conformance/Target.h"

// Two entries the library conformance tests start threads at, as at a COM server's entry: one
// returns at once, one never returns.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE QozProbeEntry() { return S_OK; }
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE QozProbeHang() {
  for (;;) ::Sleep(INFINITE);
}

namespace qoz::testing {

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
