// The process log of the conflicting-process step: "\qozuninproclog.dat" in the temporary
// folder, UTF-16 little endian with its byte-order mark, written anew by each run that asks for
// it with "/LOG" on the command line or "PROCLOG" among the definition's diagnostic options.
// A log that cannot be made or written is given up without a word.
#pragma once

#include <string>

#include "core/RunContext.h"

namespace qoz {

inline constexpr char16_t kProcessLogName[] = u"\\qozuninproclog.dat";

// Whether the run asks for the process log.
bool ProcessLogWanted(const RunContext& run);

class ProcessLog {
 public:
  explicit ProcessLog(RunContext& run) : run_(run) {}
  ~ProcessLog() { Close(); }
  ProcessLog(const ProcessLog&) = delete;
  ProcessLog& operator=(const ProcessLog&) = delete;

  // Creates the log, replacing an earlier one; the log stays off when that fails.
  void Open();
  bool on() const { return number_ != 0; }
  // One line, ended by CR LF; a failed write ends the log.
  void Line(const std::u16string& text);
  void Close();

 private:
  RunContext& run_;
  int number_ = 0;  // the log's file number; 0 while it is off
};

}  // namespace qoz
