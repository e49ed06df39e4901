#include "registry/RegistryLayer.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "base/Text.h"
#include "core/LoggedOnUser.h"
#include "core/RunContext.h"
#include "core/ScopedHandles.h"
#include "platform/journal/ActionJournal.h"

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
  const auto opened = registry.RegOpenKeyExW(root, path, 0, access);
  return ScopedRegKey(registry, opened.ok() ? opened.value : 0);
}

constexpr char16_t kLinkValueName[] = u"SymbolicLinkValue";
constexpr std::uint32_t kViewFlags = port::kKeyWow64_64Key | port::kKeyWow64_32Key;

// Whether an open key is a registry link.
bool IsRegistryLink(port::Registry& registry, RegKey key) {
  const auto value = registry.RegQueryValueExW(key, kLinkValueName, 0);
  return value.ok() && value.value.type == port::kRegLink;
}

// The names of a key path, in order, empty ones left out.
std::vector<std::u16string> NamesOf(const std::u16string& path) {
  std::vector<std::u16string> names;
  std::size_t from = 0;
  while (from <= path.size()) {
    std::size_t end = path.find(u'\\', from);
    if (end == std::u16string::npos) end = path.size();
    if (end > from) names.push_back(path.substr(from, end - from));
    from = end + 1;
  }
  return names;
}

// A key path opened one key at a time, none of them followed if it is a link.
struct UnlinkedKey {
  ScopedRegKey key;     // null when a key could not be opened or a link was met
  std::u16string link;  // the path up to and with the link met; empty when none
};

// Opens `path` below `root` one key at a time as it is (REG_OPTION_OPEN_LINK), in the view of
// `access`: the keys on the way just to look at them, the last one with `access`. The walk ends
// at the first key that is a link.
UnlinkedKey OpenUnlinked(port::Registry& registry, RegKey root, const std::u16string& path,
                         std::uint32_t access) {
  UnlinkedKey walked{ScopedRegKey(registry, 0), {}};
  std::vector<std::u16string> names = NamesOf(path);
  if (names.empty()) names.emplace_back();  // the root itself
  ScopedRegKey current(registry, 0);        // the key opened last; the root before the first
  std::u16string soFar;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const bool last = i + 1 == names.size();
    const auto opened =
        registry.RegOpenKeyExW(current ? current.get() : root, names[i], port::kRegOptionOpenLink,
                               last ? access : port::kKeyQueryValue | (access & kViewFlags));
    if (!opened.ok()) return walked;
    ScopedRegKey next(registry, opened.value);
    soFar += (soFar.empty() ? u"" : u"\\") + names[i];
    if (IsRegistryLink(registry, next.get())) {
      walked.link = soFar;
      return walked;
    }
    current = std::move(next);
  }
  walked.key = std::move(current);
  return walked;
}

std::u16string HiveName(RegKey hive) {
  switch (hive) {
    case port::kHkeyClassesRoot:
      return u"HKCR";
    case port::kHkeyCurrentUser:
      return u"HKCU";
    case port::kHkeyUsers:
      return u"HKU";
    default:
      return u"HKLM";
  }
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
  const auto key = run.port.registry.RegCreateKeyExW(root.key(), keyPath, 0,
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

namespace {

// A text with two "%" is written as an expandable text.
int KindToWrite(const std::variant<std::u16string, std::int32_t>& data, int kind) {
  if (kind != kRegKindText) return kind;
  const std::u16string text = TextOf(data);
  const auto first = text.find(u'%');
  const bool expands =
      first != std::u16string::npos && text.find(u'%', first + 1) != std::u16string::npos;
  return expands ? kRegKindExpandText : kind;
}

}  // namespace

std::uint32_t SetRegValue(RunContext& run, RegKey hive, const std::u16string& keyPath,
                          const std::u16string& valueName,
                          const std::variant<std::u16string, std::int32_t>& data, int& kind) {
  kind = KindToWrite(data, kind);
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

void NoteRegistryLink(RunContext& run, RegKey hive, const std::u16string& linkPath,
                      const std::u16string& keyPath) {
  if (run.journal == nullptr) return;
  const std::u16string view = run.registry.CurrentRegView.bitness == 64 ? u" (64-bit view)" : u"";
  // The key the operation was for, when the link is on the way to it.
  const bool onTheWay = NamesOf(linkPath) != NamesOf(keyPath);
  run.journal->Record(journal::Action::kRegistryLinkNotFollowed,
                      HiveName(hive) + u"\\" + linkPath + view,
                      onTheWay ? HiveName(hive) + u"\\" + keyPath + view : std::u16string());
}

std::u16string RegistryLinkOnPath(RunContext& run, RegKey hive, const std::u16string& keyPath) {
  const OperationRoot root(run, hive);
  return OpenUnlinked(run.port.registry, root.key(), keyPath,
                      run.registry.CurrentRegView.readAccess)
      .link;
}

std::uint32_t SetRegValueUnlinked(RunContext& run, RegKey hive, const std::u16string& keyPath,
                                  const std::u16string& valueName,
                                  const std::variant<std::u16string, std::int32_t>& data,
                                  int& kind) {
  kind = KindToWrite(data, kind);
  const OperationRoot root(run, hive);
  const UnlinkedKey key =
      OpenUnlinked(run.port.registry, root.key(), keyPath, run.registry.CurrentRegView.writeAccess);
  if (!key.link.empty()) {
    NoteRegistryLink(run, hive, key.link, keyPath);
    return kRegistryLinkRefused;
  }
  return WriteValueData(run.port.registry, key.key.get(), valueName, kind, data);
}

std::uint32_t DeleteRegValueUnlinked(RunContext& run, RegKey hive, const std::u16string& keyPath,
                                     const std::u16string& valueName) {
  const OperationRoot root(run, hive);
  const UnlinkedKey key =
      OpenUnlinked(run.port.registry, root.key(), keyPath, run.registry.CurrentRegView.writeAccess);
  if (!key.link.empty()) {
    NoteRegistryLink(run, hive, key.link, keyPath);
    return kRegistryLinkRefused;
  }
  return run.port.registry.RegDeleteValueW(key.key.get(), valueName).error;
}

std::uint32_t DeleteRegSubkeyUnlinked(RunContext& run, RegKey hive,
                                      const std::u16string& parentPath,
                                      const std::u16string& subkeyName) {
  const OperationRoot root(run, hive);
  port::Registry& registry = run.port.registry;
  const RegistryView view = run.registry.CurrentRegView;
  const std::u16string keyPath = parentPath.empty()   ? subkeyName
                                 : subkeyName.empty() ? parentPath
                                                      : parentPath + u"\\" + subkeyName;
  UnlinkedKey parent = OpenUnlinked(registry, root.key(), parentPath, view.writeAccess);
  if (!parent.link.empty()) {
    NoteRegistryLink(run, hive, parent.link, keyPath);
    return kRegistryLinkRefused;
  }
  // The key itself, opened as it is: a link is not deleted, nor what it leads to; a key that is
  // none is deleted through this very key, so that no link put in its place meanwhile is
  // followed. An empty name is the parent's own key.
  ScopedRegKey key(registry, 0);
  if (subkeyName.empty()) {
    key = std::move(parent.key);
  } else if (parent.key) {
    const auto opened =
        registry.RegOpenKeyExW(parent.key.get(), subkeyName, port::kRegOptionOpenLink,
                               port::kKeyQueryValue | (view.readAccess & kViewFlags));
    if (!opened.ok()) return opened.error;
    key.reset(opened.value);
    if (IsRegistryLink(registry, key.get())) {
      NoteRegistryLink(run, hive, keyPath, keyPath);
      return kRegistryLinkRefused;
    }
  }
  // A 32-bit program's RegDeleteKeyW only reaches the 32-bit view; the 64-bit view has to be
  // named, or a 64-bit key would be looked for under Wow6432Node.
  if (view.bitness == 64) {
    const auto status = registry.RegDeleteKeyExW(key.get(), u"", port::kKeyWow64_64Key).error;
    if (status != winerr::kProcNotFound) return status;
  }
  return registry.RegDeleteKeyW(key.get(), u"").error;
}

}  // namespace qoz
