// Libraries as the journal sees them: a server is registered or unregistered by a thread that
// runs the library's DllRegisterServer or DllUnregisterServer; that thread's start is recorded
// with the library's path. A preview loads no library at all (its DllMain would run): a library
// whose file is there gets a handle of the preview's own, its entries are entries of the
// preview's own, the thread that would run one is a handle that has ended at once, and freeing
// or ending them succeeds. The bitness of this process is a fact and passes through.
#pragma once

#include <string>
#include <unordered_map>

#include "platform/Libraries.h"
#include "platform/journal/JournalContext.h"

namespace qoz::journal {

class JournalingLibraries final : public port::Libraries {
 public:
  explicit JournalingLibraries(JournalContext& context)
      : c_(context), inner_(context.inner.libraries) {}

  Result<port::LibraryHandle> LoadLibraryW(const std::u16string& path) override;
  Result<port::EntryAddress> GetProcAddress(port::LibraryHandle library,
                                            const std::string& name) override;
  Status FreeLibrary(port::LibraryHandle library) override;
  Result<Handle> CreateThread(port::EntryAddress entry) override;
  std::uint32_t WaitForSingleObject(Handle thread, std::uint32_t milliseconds) override;
  Status TerminateThread(Handle thread, std::uint32_t exitCode) override;
  bool Is64BitProcess() override { return inner_.Is64BitProcess(); }

 private:
  struct Loaded {
    std::u16string path;
    int loads = 0;
  };
  struct Entry {
    port::LibraryHandle library = 0;
    std::u16string path;  // the library's
    std::string name;
  };

  JournalContext& c_;
  port::Libraries& inner_;
  std::unordered_map<port::LibraryHandle, Loaded> libraries_;  // until their last FreeLibrary
  std::unordered_map<port::EntryAddress, Entry> entries_;      // of the libraries above
};

}  // namespace qoz::journal
