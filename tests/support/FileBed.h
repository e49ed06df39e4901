// A simulated 64-bit Windows 10 with one running qozun process and its run context, the file
// layer in long-path mode, for the tests of the file layer.
#pragma once

#include <string>
#include <vector>

#include "core/RunContext.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"

namespace qoz::testing {

struct FileBed {
  sim::SimMachine machine;
  sim::SimProcess& process = machine.CreateProcess(u"C:\\Tools\\qozun.exe", u"qozun.exe");
  RunContext run{process.port()};

  FileBed() { run.files.LongPathMode = true; }
  sim::SimFileSystem& disk() { return machine.Files(); }
  bool Exists(const std::u16string& path) { return disk().Find(path) != nullptr; }
};

inline std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> out;
  for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

}  // namespace qoz::testing
