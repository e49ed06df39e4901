// The usage counts of shared DLLs and OCXs in the key SharedDLLs of HKEY_LOCAL_MACHINE's
// SOFTWARE\Microsoft\Windows\CurrentVersion: one REG_DWORD value per file path, raised by every
// installer of the file and lowered by every uninstaller; the last one removes the file.
#pragma once

#include <cstdint>
#include <string>

namespace qoz {

struct RunContext;

// What DecrementSharedDllCount answers.
inline constexpr std::int16_t kSharedDllMayGo = 2;  // the count reached zero: delete the file
inline constexpr std::int16_t kSharedDllStays = 0;  // other programs still count on the file

// Lowers the count of the file `name` (its path as the installer recorded it) in the 64-bit
// registry view for a 64-bit file, the 32-bit view otherwise; that view stays current. A count
// of 1, and a file without a value, may go (the value, if any, is deleted); a higher count is
// lowered by one and the file stays. A count that is there but cannot be read keeps the file
// and is left as it is.
std::int16_t DecrementSharedDllCount(RunContext& run, const std::u16string& name, bool is64);

// What DecrementSharedDllCount answered when it lowered the count of `name` before, in an
// uninstall cut short, asked again without lowering it: the file may go when its count is gone
// or at most 0 (a value left at 0 is deleted), and stays while other programs still count on
// it, or when the count is there but cannot be read. That view stays current.
std::int16_t SharedDllFateOnceLowered(RunContext& run, const std::u16string& name, bool is64);

}  // namespace qoz
