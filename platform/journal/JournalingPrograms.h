// Programs as the journal sees them: every start is recorded with its command line, and the exit
// code of a started program once a caller reads it. A preview starts nothing: it gives out a
// handle of its own for a program that ends at once with exit code 0. The executable-type test
// and the search for a document's program are reads and pass through.
#pragma once

#include "platform/Programs.h"
#include "platform/journal/JournalContext.h"

namespace qoz::journal {

class JournalingPrograms final : public port::Programs {
 public:
  explicit JournalingPrograms(JournalContext& context)
      : c_(context), inner_(context.inner.programs) {}

  Result<port::StartedProcess> CreateProcessW(const port::ProcessStart& start) override;
  Result<port::StartedProcess> CreateProcessWithTokenW(Handle token,
                                                       const port::ProcessStart& start) override;
  Result<Handle> ShellExecuteExW(const port::ShellExecution& execution) override;
  std::uintptr_t ShellExecuteW(const std::u16string& verb, const std::u16string& file,
                               const std::u16string& parameters, const std::u16string& directory,
                               int show) override;
  std::uint32_t WaitForSingleObject(Handle process, std::uint32_t milliseconds) override;
  Result<std::uint32_t> GetExitCodeProcess(Handle process) override;
  std::uintptr_t SHGetFileInfoExeType(const std::u16string& path) override {
    return inner_.SHGetFileInfoExeType(path);
  }
  Result<std::u16string> FindExecutableW(const std::u16string& file) override {
    return inner_.FindExecutableW(file);
  }

 private:
  // Records the start and keeps the handle of a started program for its end.
  void Started(const std::u16string& program, std::u16string detail, Handle process,
               std::uint32_t error);
  // A program a preview did not start: its handle and process ID.
  port::StartedProcess PreviewStart(const std::u16string& program, std::u16string detail);

  JournalContext& c_;
  port::Programs& inner_;
  // Process IDs of the programs a preview did not start; Windows gives out multiples of four
  // far below these.
  std::uint32_t nextPreviewProcessId_ = 0x7A000000;
};

}  // namespace qoz::journal
