/*
 * Thin wrappers over the system port: one reads an environment variable as text cut at its first
 * NUL, and one changes the working folder.
 */
#include "core/Environment.h"

#include "base/Text.h"

namespace qoz {

std::u16string GetEnvironmentText(port::System& system, const std::u16string& name) {
  const auto value = system.GetEnvironmentVariableW(name);
  return value.ok() ? CutAtNul(value.value) : std::u16string();
}

bool SetWorkingFolder(port::System& system, const std::u16string& path) {
  return system.SetCurrentDirectoryW(path).ok();
}

}  // namespace qoz
