#include "registry/RegistryLayer.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "base/Text.h"
#include "core/LoggedOnUser.h"
#include "core/RunContext.h"
#include "core/ScopedHandles.h"

namespace qoz {
namespace {

using port::RegKey;

constexpr std::uint32_t kViewRights = 0x3F;  // the six rights of a writing view
constexpr std::uint32_t kRead = port::kKeyRead;

// The root one operation works from. For HKEY_CURRENT_USER while the run acts for the
// logged-on user, that is the user's own hive, opened while impersonating; the thread never
// stays impersonated after the operation, even if it was before.
class OperationRoot {
 public:
  OperationRoot(RunContext& run, RegKey hive)
      : run_(run), hive_(hive), userHive_(run.port.registry, 0) {
    if (hive != port::kHkeyCurrentUser || !run.loggedOnUser.ActForLoggedOnUser) return;
    forUser_ = true;
    if (!run.loggedOnUser.Impersonating) BeginUserImpersonation(run.port, run.loggedOnUser);
    const auto own = run.port.registry.RegOpenCurrentUser(run.registry.CurrentRegView.readAccess);
    if (own.ok()) userHive_.reset(own.value);
  }
  ~OperationRoot() {
    userHive_.reset();  // closed while the thread still acts for the user
    if (forUser_ && run_.loggedOnUser.Impersonating)
      EndUserImpersonation(run_.port, run_.loggedOnUser);
  }
  OperationRoot(const OperationRoot&) = delete;
  OperationRoot& operator=(const OperationRoot&) = delete;

  RegKey key() const { return userHive_ ? userHive_.get() : hive_; }

 private:
  RunContext& run_;
  RegKey hive_;
  ScopedRegKey userHive_;  // the logged-on user's own hive, when opened for the operation
  bool forUser_ = false;
};

// A key opened for one operation; null when the open failed. Closed when the operation ends.
ScopedRegKey OpenKey(port::Registry& registry, RegKey root, const std::u16string& path,
                     std::uint32_t access) {
  const auto opened = registry.RegOpenKeyExW(root, path, access);
  return ScopedRegKey(registry, opened.ok() ? opened.value : 0);
}

std::u16string TextOf(const std::variant<std::u16string, std::int32_t>& data) {
  if (const auto* text = std::get_if<std::u16string>(&data)) return *text;
  return FromUtf8(std::to_string(std::get<std::int32_t>(data)));
}

std::int32_t NumberOf(const std::variant<std::u16string, std::int32_t>& data) {
  if (const auto* number = std::get_if<std::int32_t>(&data)) return *number;
  return static_cast<std::int32_t>(
      std::strtol(ToUtf8(std::get<std::u16string>(data)).c_str(), nullptr, 10));
}

}  // namespace

void SetRegView64(RegistryState& state) {
  state.CurrentRegView = {kViewRights | port::kKeyWow64_64Key, kRead | port::kKeyWow64_64Key, 64};
}

void SetRegView32(RegistryState& state) { state.CurrentRegView = {kViewRights, kRead, 32}; }

void SetDefaultRegView(RegistryState& state, int bitness64Mode) {
  bitness64Mode == 1 ? SetRegView64(state) : SetRegView32(state);
}

void SetUninstallEntryRegView(RegistryState& state, int bitness64Mode) {
  bitness64Mode == 1 || bitness64Mode == 2 ? SetRegView64(state) : SetRegView32(state);
}

std::int32_t ReadValueData(port::Registry& registry, RegKey key, const std::u16string& valueName,
                           RegReadValue& data) {
  const auto info = registry.RegQueryValueExW(key, valueName, 0);
  if (!info.ok()) return static_cast<std::int32_t>(info.error);
  switch (info.value.type) {
    case port::kRegSz:
    case port::kRegExpandSz: {
      const auto value = registry.RegQueryValueExW(key, valueName, info.value.size);
      if (!value.ok()) {
        data = std::u16string();
        return static_cast<std::int32_t>(value.error);
      }
      data = FromUtf16LeBytes(value.value.data);
      return 0;
    }
    case port::kRegDword: {
      const auto value = registry.RegQueryValueExW(key, valueName, 4);
      if (!value.ok()) return static_cast<std::int32_t>(value.error);
      std::uint32_t number = 0;
      for (std::size_t i = value.value.data.size(); i-- > 0;)
        number = (number << 8) | value.value.data[i];
      data = static_cast<std::int32_t>(number);
      return 0;
    }
    default:
      return -1;
  }
}

std::uint32_t WriteValueData(port::Registry& registry, RegKey key, const std::u16string& valueName,
                             int kind, const std::variant<std::u16string, std::int32_t>& data) {
  std::vector<std::uint8_t> bytes;
  if (kind == kRegKindText || kind == kRegKindExpandText) {
    bytes = ToUtf16LeBytesZ(TextOf(data));
  } else if (kind == kRegKindNumber) {
    const auto number = static_cast<std::uint32_t>(NumberOf(data));
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(number >> (8 * i)));
  } else {
    return 0;
  }
  return registry.RegSetValueExW(key, valueName, static_cast<std::uint32_t>(kind), bytes).error;
}

void CreateRegKey(RunContext& run, RegKey hive, const std::u16string& keyPath) {
  const OperationRoot root(run, hive);
  const auto key = run.port.registry.RegCreateKeyExW(root.key(), keyPath,
                                                     run.registry.CurrentRegView.writeAccess);
  const ScopedRegKey created(run.port.registry, key.ok() ? key.value : 0);
}

void ReadRegValue(RunContext& run, RegKey hive, const std::u16string& keyPath,
                  const std::u16string& valueName) {
  const OperationRoot root(run, hive);
  const ScopedRegKey key =
      OpenKey(run.port.registry, root.key(), keyPath, run.registry.CurrentRegView.readAccess);
  run.registry.LastRegReadStatus =
      ReadValueData(run.port.registry, key.get(), valueName, run.registry.LastRegReadValue);
}

bool QueryRegValue(RunContext& run, RegKey hive, const std::u16string& keyPath,
                   const std::u16string& valueName) {
  ReadRegValue(run, hive, keyPath, valueName);
  return run.registry.LastRegReadStatus == 0;
}

std::vector<std::u16string> ReadRegTexts(RunContext& run, RegKey hive,
                                         const std::u16string& keyPath) {
  std::vector<std::u16string> texts;
  const OperationRoot root(run, hive);
  port::Registry& registry = run.port.registry;
  const ScopedRegKey key =
      OpenKey(registry, root.key(), keyPath, run.registry.CurrentRegView.readAccess);
  if (!key) return texts;
  for (std::uint32_t index = 0;; ++index) {
    const auto name = registry.RegEnumValueW(key.get(), index);
    if (!name.ok()) break;
    RegReadValue data;
    if (ReadValueData(registry, key.get(), name.value, data) != 0) continue;
    if (const auto* text = std::get_if<std::u16string>(&data)) texts.push_back(*text);
  }
  return texts;
}

bool RegKeyExists(RunContext& run, RegKey hive, const std::u16string& keyPath) {
  const OperationRoot root(run, hive);
  return OpenKey(run.port.registry, root.key(), keyPath, run.registry.CurrentRegView.readAccess)
      .ok();
}

std::uint32_t SetRegValue(RunContext& run, RegKey hive, const std::u16string& keyPath,
                          const std::u16string& valueName,
                          const std::variant<std::u16string, std::int32_t>& data, int& kind) {
  if (kind == kRegKindText) {
    const std::u16string text = TextOf(data);
    const auto first = text.find(u'%');
    if (first != std::u16string::npos && text.find(u'%', first + 1) != std::u16string::npos)
      kind = kRegKindExpandText;
  }
  const OperationRoot root(run, hive);
  const ScopedRegKey key =
      OpenKey(run.port.registry, root.key(), keyPath, run.registry.CurrentRegView.writeAccess);
  return WriteValueData(run.port.registry, key.get(), valueName, kind, data);
}

std::uint32_t DeleteRegValue(RunContext& run, RegKey hive, const std::u16string& keyPath,
                             const std::u16string& valueName) {
  const OperationRoot root(run, hive);
  const ScopedRegKey key =
      OpenKey(run.port.registry, root.key(), keyPath, run.registry.CurrentRegView.writeAccess);
  return run.port.registry.RegDeleteValueW(key.get(), valueName).error;
}

std::uint32_t DeleteRegSubkey(RunContext& run, RegKey hive, const std::u16string& parentPath,
                              const std::u16string& subkeyName) {
  const OperationRoot root(run, hive);
  const ScopedRegKey parent =
      OpenKey(run.port.registry, root.key(), parentPath, run.registry.CurrentRegView.writeAccess);
  // A 32-bit program's RegDeleteKeyW only reaches the 32-bit view; the 64-bit view has to be
  // named, or a 64-bit key would be looked for under Wow6432Node.
  if (run.registry.CurrentRegView.bitness == 64) {
    const auto status =
        run.port.registry.RegDeleteKeyExW(parent.get(), subkeyName, port::kKeyWow64_64Key).error;
    if (status != winerr::kProcNotFound) return status;
  }
  return run.port.registry.RegDeleteKeyW(parent.get(), subkeyName).error;
}

}  // namespace qoz
