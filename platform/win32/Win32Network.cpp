#include "platform/win32/Win32Network.h"

#include <string>

#include "platform/win32/WindowsHeaders.h"

namespace qoz::win32 {
namespace {

// A function of a system DLL, the DLL loaded by its full path into `library` once (from
// SysWOW64 for the 32-bit build on 64-bit Windows, even while file redirection is off).
template <class Function>
Function LibraryFunction(UniqueLibrary& library, const wchar_t* dll, const char* name) {
  if (!library.ok()) {
    const std::wstring folder = SystemDllFolder();
    if (folder.empty()) return nullptr;
    const std::wstring path = folder + L"\\" + dll;
    library.reset(::LoadLibraryW(path.c_str()));
    if (!library.ok()) return nullptr;
  }
  return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(library.get(), name)));
}

}  // namespace

port::ConnectedState Win32Network::InternetGetConnectedState() {
  using Fn = BOOL(WINAPI*)(DWORD*, DWORD);
  const auto fn = LibraryFunction<Fn>(wininet_, L"wininet.dll", "InternetGetConnectedState");
  if (fn == nullptr) return {};
  DWORD flags = 0;
  const bool connected = fn(&flags, 0) != FALSE;
  return {connected, flags};
}

Result<std::uint32_t> Win32Network::IsNetworkAlive() {
  using Fn = BOOL(WINAPI*)(DWORD*);
  const auto fn = LibraryFunction<Fn>(sensapi_, L"sensapi.dll", "IsNetworkAlive");
  if (fn == nullptr) return Result<std::uint32_t>::Failure(ERROR_PROC_NOT_FOUND);
  DWORD flags = 0;
  if (!fn(&flags)) {
    const DWORD error = ::GetLastError();  // 0 when the call worked and found no network
    return Result<std::uint32_t>::Failure(error != 0 ? error : ERROR_NOT_CONNECTED);
  }
  return Result<std::uint32_t>::Success(flags);
}

}  // namespace qoz::win32
