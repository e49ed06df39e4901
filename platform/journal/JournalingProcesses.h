// Processes as the journal sees them: ending another process is recorded with the process's
// image (as the run last read it from a listing or from the process itself) and, in a preview,
// not done. Opening, listing and reading processes change nothing and pass through; while the
// journal is active the images they report are kept to name the processes ended.
#pragma once

#include <unordered_map>

#include "platform/Processes.h"
#include "platform/journal/JournalContext.h"

namespace qoz::journal {

class JournalingProcesses final : public port::Processes {
 public:
  explicit JournalingProcesses(JournalContext& context)
      : c_(context), inner_(context.inner.processes) {}

  std::uint32_t GetCurrentProcessId() override { return inner_.GetCurrentProcessId(); }
  Result<Handle> OpenProcess(std::uint32_t access, std::uint32_t processId) override;
  Result<std::uint32_t> ProcessIdToSessionId(std::uint32_t processId) override {
    return inner_.ProcessIdToSessionId(processId);
  }
  std::uint32_t WTSGetActiveConsoleSessionId() override {
    return inner_.WTSGetActiveConsoleSessionId();
  }
  Result<std::vector<std::uint32_t>> EnumProcesses(std::uint32_t bufferBytes) override {
    return inner_.EnumProcesses(bufferBytes);
  }
  Result<std::vector<port::ModuleHandle>> EnumProcessModules(Handle process) override {
    return inner_.EnumProcessModules(process);
  }
  Result<std::u16string> GetModuleFileNameExW(Handle process, port::ModuleHandle module) override {
    return inner_.GetModuleFileNameExW(process, module);
  }
  Result<std::vector<port::ProcessEntry>> SnapshotProcesses() override;
  Result<std::u16string> SnapshotFirstModulePath(std::uint32_t processId) override;
  Result<std::u16string> QueryFullProcessImageNameW(Handle process) override;
  Status TerminateProcess(Handle process, std::uint32_t exitCode) override;

 private:
  // The process as the journal names it: its image, else its ID.
  std::u16string NameOf(Handle process) const;

  JournalContext& c_;
  port::Processes& inner_;
  std::unordered_map<std::uint32_t, std::u16string> images_;  // by process ID
};

}  // namespace qoz::journal
