// The demo program's COM server: a DLL whose registration entry points create and delete its
// class key, HKLM\SOFTWARE\Classes\CLSID\{...} with InprocServer32 naming the DLL itself, as
// regsvr32.exe calls them. The uninstaller must unregister it before it deletes the file.
// Built twice: as the program's own server, and with DEMO_SYSTEM_SERVER as the shared system
// file whose older version the installation backed up (a class of its own).
#include "platform/win32/WindowsHeaders.h"

#ifdef DEMO_SYSTEM_SERVER
#define DEMO_CLASS L"{0C5B8E21-7D3A-4F96-B1E4-2A9C6D8F3E57}"
#define DEMO_CLASS_NAME L"QOZ Demo Shared System Component"
#else
#define DEMO_CLASS L"{6A1F3C52-9D47-4E8B-A0C1-5B2E7D9F4A13}"
#define DEMO_CLASS_NAME L"QOZ Demo App Component"
#endif

namespace {

constexpr wchar_t kClassKey[] = L"SOFTWARE\\Classes\\CLSID\\" DEMO_CLASS;
constexpr wchar_t kServerKey[] = L"SOFTWARE\\Classes\\CLSID\\" DEMO_CLASS L"\\InprocServer32";
constexpr wchar_t kClassName[] = DEMO_CLASS_NAME;

HMODULE g_module = nullptr;

LONG SetText(HKEY key, const wchar_t* name, const wchar_t* text) {
  const DWORD bytes = static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t));
  return ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes);
}

// Creates (or opens) a key below HKLM and sets its default value and, when given, its
// threading model.
bool WriteKey(const wchar_t* path, const wchar_t* defaultValue, const wchar_t* threadingModel) {
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
    return false;
  bool written = SetText(key, nullptr, defaultValue) == ERROR_SUCCESS;
  if (written && threadingModel != nullptr)
    written = SetText(key, L"ThreadingModel", threadingModel) == ERROR_SUCCESS;
  ::RegCloseKey(key);
  return written;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_module = instance;
  return TRUE;
}

extern "C" __declspec(dllexport) HRESULT __stdcall DllRegisterServer() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameW(g_module, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return E_FAIL;
  if (!WriteKey(kClassKey, kClassName, nullptr) || !WriteKey(kServerKey, path, L"Apartment"))
    return E_FAIL;
  return S_OK;
}

extern "C" __declspec(dllexport) HRESULT __stdcall DllUnregisterServer() {
  const LONG result = ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kClassKey);
  return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND ? S_OK : E_FAIL;
}
