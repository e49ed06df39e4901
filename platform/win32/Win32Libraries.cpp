/*
 * Wraps module loading, symbol lookup and thread control, handing HMODULE and HANDLE values upward
 * as opaque port values that are cast back on each later call. LoadLibraryW maps the path through
 * Win32System::SeenPath first. CreateThread does not start the entry itself: it starts CallEntry
 * with the entry address as the thread parameter, and the entry's HRESULT becomes the thread's
 * exit code.
 */
#include "platform/win32/Win32Libraries.h"

#include "platform/win32/WindowsHeaders.h"

namespace qoz::win32 {
namespace {

HMODULE AsModule(port::LibraryHandle library) { return reinterpret_cast<HMODULE>(library); }

// The worker thread's routine: calls the entry (STDAPI, no arguments) and ends with its result.
DWORD WINAPI CallEntry(LPVOID entry) {
  using Entry = HRESULT(STDAPICALLTYPE*)();
  // The entry arrives as the thread's data pointer; passing through uintptr_t turns it back into a
  // function pointer.
  const auto call = reinterpret_cast<Entry>(reinterpret_cast<std::uintptr_t>(entry));
  // The HRESULT's bits are kept unchanged in the DWORD exit code, so a failure code such as E_FAIL
  // survives as it is.
  return static_cast<DWORD>(call());
}

}  // namespace

Result<port::LibraryHandle> Win32Libraries::LoadLibraryW(const std::u16string& path) {
  const HMODULE module = ::LoadLibraryW(Wide(system_.SeenPath(path)));
  if (module == nullptr) return Result<port::LibraryHandle>::Failure(::GetLastError());
  return Result<port::LibraryHandle>::Success(reinterpret_cast<port::LibraryHandle>(module));
}

Result<port::EntryAddress> Win32Libraries::GetProcAddress(port::LibraryHandle library,
                                                          const std::string& name) {
  const FARPROC entry = ::GetProcAddress(AsModule(library), name.c_str());
  if (entry == nullptr) return Result<port::EntryAddress>::Failure(::GetLastError());
  return Result<port::EntryAddress>::Success(
      reinterpret_cast<port::EntryAddress>(reinterpret_cast<void*>(entry)));
}

Status Win32Libraries::FreeLibrary(port::LibraryHandle library) {
  if (!::FreeLibrary(AsModule(library))) return Status::Failure(::GetLastError());
  return Status::Success();
}

Result<Handle> Win32Libraries::CreateThread(port::EntryAddress entry) {
  const HANDLE thread =
      ::CreateThread(nullptr, 0, CallEntry, reinterpret_cast<LPVOID>(entry), 0, nullptr);
  if (thread == nullptr) return Result<Handle>::Failure(::GetLastError());
  return Result<Handle>::Success(reinterpret_cast<Handle>(thread));
}

std::uint32_t Win32Libraries::WaitForSingleObject(Handle thread, std::uint32_t milliseconds) {
  return ::WaitForSingleObject(reinterpret_cast<HANDLE>(thread), milliseconds);
}

Status Win32Libraries::TerminateThread(Handle thread, std::uint32_t exitCode) {
  if (!::TerminateThread(reinterpret_cast<HANDLE>(thread), exitCode))
    return Status::Failure(::GetLastError());
  return Status::Success();
}

// Settled at compile time by pointer size: 8 bytes in the 64-bit build and 4 in the 32-bit one.
bool Win32Libraries::Is64BitProcess() { return sizeof(void*) == 8; }

}  // namespace qoz::win32
