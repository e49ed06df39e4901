#include "steps/SharedDllCounts.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "base/LeadingNumber.h"
#include "core/RunContext.h"
#include "registry/RegistryLayer.h"

namespace qoz {
namespace {

constexpr char16_t kSharedDllsKey[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// The count the last read found: a number, or the leading number of a text; empty data is 0.
double CountOf(const RegReadValue& data) {
  if (const auto* number = std::get_if<std::int32_t>(&data)) return *number;
  if (const auto* text = std::get_if<std::u16string>(&data)) return LeadingNumber(*text);
  return 0;
}

}  // namespace

std::int16_t DecrementSharedDllCount(RunContext& run, const std::u16string& name, bool is64) {
  is64 ? SetRegView64(run.registry) : SetRegView32(run.registry);
  ReadRegValue(run, port::kHkeyLocalMachine, kSharedDllsKey, name);
  const std::int32_t status = run.registry.LastRegReadStatus;
  const bool exists = status == 0;
  // Only a count that is not there lets the file go. A value of another type, or a read that
  // failed for another reason, says nothing about the other programs that use the file.
  if (!exists && status != static_cast<std::int32_t>(winerr::kFileNotFound) &&
      RegKeyExists(run, port::kHkeyLocalMachine, kSharedDllsKey))
    return kSharedDllStays;

  const double count = exists ? CountOf(run.registry.LastRegReadValue) : 0;
  const double lowered = count > 0 ? count - 1 : 0;
  if (lowered <= 0) {
    if (exists) (void)DeleteRegValue(run, port::kHkeyLocalMachine, kSharedDllsKey, name);
    return kSharedDllMayGo;
  }
  int kind = kRegKindNumber;
  (void)SetRegValue(run, port::kHkeyLocalMachine, kSharedDllsKey, name,
                    static_cast<std::int32_t>(std::floor(std::min(lowered, 2147483647.0))), kind);
  return kSharedDllStays;
}

std::int16_t SharedDllFateOnceLowered(RunContext& run, const std::u16string& name, bool is64) {
  is64 ? SetRegView64(run.registry) : SetRegView32(run.registry);
  ReadRegValue(run, port::kHkeyLocalMachine, kSharedDllsKey, name);
  const std::int32_t status = run.registry.LastRegReadStatus;
  if (status == static_cast<std::int32_t>(winerr::kFileNotFound)) return kSharedDllMayGo;
  if (status != 0) {
    return RegKeyExists(run, port::kHkeyLocalMachine, kSharedDllsKey) ? kSharedDllStays
                                                                      : kSharedDllMayGo;
  }
  if (CountOf(run.registry.LastRegReadValue) > 0) return kSharedDllStays;
  (void)DeleteRegValue(run, port::kHkeyLocalMachine, kSharedDllsKey, name);
  return kSharedDllMayGo;
}

}  // namespace qoz
