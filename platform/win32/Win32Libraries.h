// port::Libraries over the Windows API. The 64-bit build loads a library where a 32-bit
// process would reach it (Win32System::SeenPath).
#pragma once

#include "platform/Libraries.h"
#include "platform/win32/Win32System.h"

namespace qoz::win32 {

class Win32Libraries final : public port::Libraries {
 public:
  explicit Win32Libraries(Win32System& system) : system_(system) {}

  Result<port::LibraryHandle> LoadLibraryW(const std::u16string& path) override;
  Result<port::EntryAddress> GetProcAddress(port::LibraryHandle library,
                                            const std::string& name) override;
  Status FreeLibrary(port::LibraryHandle library) override;
  // The thread starts at a small routine of ours that calls the entry: an entry without
  // arguments is no thread routine (stdcall with one argument on x86).
  Result<Handle> CreateThread(port::EntryAddress entry) override;
  std::uint32_t WaitForSingleObject(Handle thread, std::uint32_t milliseconds) override;
  Status TerminateThread(Handle thread, std::uint32_t exitCode) override;
  bool Is64BitProcess() override;

 private:
  Win32System& system_;
};

}  // namespace qoz::win32
