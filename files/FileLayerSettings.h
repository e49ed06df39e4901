// The file layer's process-wide settings, set once at start.
#pragma once

#include <cstdint>

namespace qoz {

struct FileLayerSettings {
  bool LongPathMode = false;               // paths get the \\?\ prefix where they need it
  std::uint32_t DefaultWriteCodePage = 0;  // code page of text files written without one
};

}  // namespace qoz
