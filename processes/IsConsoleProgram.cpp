/*
 * Splits the shell's executable-type value into a low-word kind and a high-word version; only PE
 * or MZ with version zero counts.
 */
#include "processes/IsConsoleProgram.h"

namespace qoz {

bool IsConsoleProgram(Port& port, const std::u16string& path) {
  constexpr std::uint32_t kPe = 0x4550, kMz = 0x5A4D;
  const auto type = static_cast<std::uint32_t>(port.programs.SHGetFileInfoExeType(path));
  const std::uint32_t kind = type & 0xFFFF;
  const std::uint32_t windowsVersion = type >> 16;
  return (kind == kPe || kind == kMz) && windowsVersion == 0;
}

}  // namespace qoz
