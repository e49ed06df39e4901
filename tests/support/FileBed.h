// The ground of the file layer's tests: a simulated 64-bit Windows 10 with one running qozun
// process and its run context, the file layer in long-path mode; and a byte-list helper.
#pragma once

#include <string>
#include <vector>

#include "tests/support/Bed.h"

namespace qoz::testing {

// The file layer's tests work on the harness's one-process machine.
using FileBed = ProcessBed;

inline std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> out;
  for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

}  // namespace qoz::testing
