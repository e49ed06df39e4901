#include "platform/sim/SimRegistry.h"

#include "base/Text.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"

namespace qoz::sim {
namespace {

constexpr std::uint32_t kErrorKeyDeleted = 1018;  // ERROR_KEY_DELETED
constexpr std::uint32_t kWriteRights = port::kKeySetValue | port::kKeyCreateSubKey;

// The view a call's access flags choose; the 32-bit program's own view without a flag.
bool View32(std::uint32_t access) { return (access & port::kKeyWow64_64Key) == 0; }

}  // namespace

bool SimRegistry::Is64BitWindows() const { return process_.machine().Is64Bit(); }

std::optional<SimRegistry::OpenKey> SimRegistry::Resolve(port::RegKey key) const {
  switch (key) {
    case port::kHkeyLocalMachine:
      return OpenKey{SimHive::kLocalMachine, {}, true, port::kKeyRead | port::kKeyWrite};
    case port::kHkeyUsers:
      return OpenKey{SimHive::kUsers, {}, true, port::kKeyRead | port::kKeyWrite};
    case port::kHkeyCurrentUser:
      // The predefined key is the process's own user, whoever the thread impersonates.
      return OpenKey{SimHive::kUsers, {process_.userSid}, true, port::kKeyRead | port::kKeyWrite};
    case port::kHkeyClassesRoot:
      return OpenKey{SimHive::kLocalMachine,
                     {u"SOFTWARE", u"Classes"},
                     true,
                     port::kKeyRead | port::kKeyWrite};
    default:
      break;
  }
  const auto it = open_.find(key);
  if (it == open_.end()) return std::nullopt;
  return it->second;
}

SimRegistry::OpenKey SimRegistry::Below(const OpenKey& parent, const std::u16string& subKey,
                                        std::uint32_t access) const {
  OpenKey key = parent;
  for (auto& part : SimRegistryTree::Components(subKey)) key.logical.push_back(std::move(part));
  key.view32 = View32(access);
  key.access = access;
  return key;
}

SimRegKeyNode* SimRegistry::Node(const OpenKey& key) {
  SimRegistryTree& tree = process_.machine().RegistryTree();
  return tree.Find(key.hive,
                   SimRegistryTree::Redirect(key.hive, key.logical, key.view32, Is64BitWindows()));
}

port::RegKey SimRegistry::Keep(OpenKey key) {
  const port::RegKey handle = next_;
  next_ += 4;
  open_[handle] = std::move(key);
  return handle;
}

Result<port::RegKey> SimRegistry::RegCreateKeyExW(port::RegKey parent, const std::u16string& subKey,
                                                  std::uint32_t access) {
  using R = Result<port::RegKey>;
  if (const auto error = process_.machine().Faults().Take(SimCall::RegCreateKeyExW))
    return R::Failure(*error);
  const auto base = Resolve(parent);
  if (!base) return R::Failure(winerr::kInvalidHandle);
  const OpenKey key = Below(*base, subKey, access);
  SimRegistryTree& tree = process_.machine().RegistryTree();
  SimRegKeyNode* node = &tree.Root(key.hive);
  for (const auto& part :
       SimRegistryTree::Redirect(key.hive, key.logical, key.view32, Is64BitWindows())) {
    auto& child = node->subkeys[UpperCase(part)];
    if (!child) {
      if (node->denyWrite) {
        node->subkeys.erase(UpperCase(part));
        return R::Failure(winerr::kAccessDenied);
      }
      child = std::make_unique<SimRegKeyNode>();
      child->name = part;
    }
    node = child.get();
  }
  if (node->denyWrite && (access & kWriteRights) != 0) return R::Failure(winerr::kAccessDenied);
  return R::Success(Keep(key));
}

Result<port::RegKey> SimRegistry::RegOpenKeyExW(port::RegKey parent, const std::u16string& subKey,
                                                std::uint32_t access) {
  using R = Result<port::RegKey>;
  if (const auto error = process_.machine().Faults().Take(SimCall::RegOpenKeyExW))
    return R::Failure(*error);
  const auto base = Resolve(parent);
  if (!base) return R::Failure(winerr::kInvalidHandle);
  const OpenKey key = Below(*base, subKey, access);
  const SimRegKeyNode* node = Node(key);
  if (node == nullptr) return R::Failure(winerr::kFileNotFound);
  if (node->denyWrite && (access & kWriteRights) != 0) return R::Failure(winerr::kAccessDenied);
  return R::Success(Keep(key));
}

Result<port::RegKey> SimRegistry::RegOpenCurrentUser(std::uint32_t access) {
  using R = Result<port::RegKey>;
  if (const auto error = process_.machine().Faults().Take(SimCall::RegOpenCurrentUser))
    return R::Failure(*error);
  const std::u16string sid = process_.impersonatedSid.value_or(process_.userSid);
  OpenKey key{SimHive::kUsers, {sid}, View32(access), access};
  if (Node(key) == nullptr) return R::Failure(winerr::kFileNotFound);
  return R::Success(Keep(key));
}

Result<port::RegValue> SimRegistry::RegQueryValueExW(port::RegKey key,
                                                     const std::u16string& valueName,
                                                     std::uint32_t bufferSize) {
  using R = Result<port::RegValue>;
  if (const auto error = process_.machine().Faults().Take(SimCall::RegQueryValueExW))
    return R::Failure(*error);
  const auto open = Resolve(key);
  if (!open) return R::Failure(winerr::kInvalidHandle);
  if ((open->access & port::kKeyQueryValue) == 0) return R::Failure(winerr::kAccessDenied);
  const SimRegKeyNode* node = Node(*open);
  if (node == nullptr) return R::Failure(kErrorKeyDeleted);
  const auto it = node->values.find(UpperCase(valueName));
  if (it == node->values.end()) return R::Failure(winerr::kFileNotFound);
  port::RegValue value = it->second.second;
  if (bufferSize == 0) {
    value.data.clear();
    return R::Success(value);
  }
  if (bufferSize < value.size) return R{value, port::kErrorMoreData};
  return R::Success(value);
}

Status SimRegistry::RegSetValueExW(port::RegKey key, const std::u16string& valueName,
                                   std::uint32_t type, const std::vector<std::uint8_t>& data) {
  if (const auto error = process_.machine().Faults().Take(SimCall::RegSetValueExW))
    return Status::Failure(*error);
  const auto open = Resolve(key);
  if (!open) return Status::Failure(winerr::kInvalidHandle);
  if ((open->access & port::kKeySetValue) == 0) return Status::Failure(winerr::kAccessDenied);
  SimRegKeyNode* node = Node(*open);
  if (node == nullptr) return Status::Failure(kErrorKeyDeleted);
  if (node->denyWrite) return Status::Failure(winerr::kAccessDenied);
  port::RegValue value;
  value.type = type;
  value.data = data;
  value.size = static_cast<std::uint32_t>(data.size());
  node->values[UpperCase(valueName)] = {valueName, value};
  return Status::Success();
}

Status SimRegistry::RegDeleteValueW(port::RegKey key, const std::u16string& valueName) {
  if (const auto error = process_.machine().Faults().Take(SimCall::RegDeleteValueW))
    return Status::Failure(*error);
  const auto open = Resolve(key);
  if (!open) return Status::Failure(winerr::kInvalidHandle);
  if ((open->access & port::kKeySetValue) == 0) return Status::Failure(winerr::kAccessDenied);
  SimRegKeyNode* node = Node(*open);
  if (node == nullptr) return Status::Failure(kErrorKeyDeleted);
  if (node->denyWrite) return Status::Failure(winerr::kAccessDenied);
  return node->values.erase(UpperCase(valueName)) > 0 ? Status::Success()
                                                      : Status::Failure(winerr::kFileNotFound);
}

Status SimRegistry::DeleteKey(const OpenKey& target) {
  if (const auto error = process_.machine().Faults().Take(SimCall::RegDeleteKeyW))
    return Status::Failure(*error);
  // A hive's root, or a user's whole hive, is never deleted.
  const std::size_t rootDepth = target.hive == SimHive::kUsers ? 1 : 0;
  if (target.logical.size() <= rootDepth) return Status::Failure(winerr::kAccessDenied);
  const auto physical =
      SimRegistryTree::Redirect(target.hive, target.logical, target.view32, Is64BitWindows());
  SimRegistryTree& tree = process_.machine().RegistryTree();
  SimRegKeyNode* parent =
      tree.Find(target.hive, std::vector<std::u16string>(physical.begin(), physical.end() - 1));
  if (parent == nullptr) return Status::Failure(winerr::kFileNotFound);
  const auto it = parent->subkeys.find(UpperCase(physical.back()));
  if (it == parent->subkeys.end()) return Status::Failure(winerr::kFileNotFound);
  if (!it->second->subkeys.empty() || parent->denyWrite || it->second->denyWrite)
    return Status::Failure(winerr::kAccessDenied);
  parent->subkeys.erase(it);
  return Status::Success();
}

Status SimRegistry::RegDeleteKeyW(port::RegKey parent, const std::u16string& subKey) {
  const auto base = Resolve(parent);
  if (!base) return Status::Failure(winerr::kInvalidHandle);
  // RegDeleteKeyW cannot reach the other view: the path is the program's own view, whatever
  // view the parent was opened in.
  return DeleteKey(Below(*base, subKey, 0));
}

Status SimRegistry::RegDeleteKeyExW(port::RegKey parent, const std::u16string& subKey,
                                    std::uint32_t access) {
  const auto base = Resolve(parent);
  if (!base) return Status::Failure(winerr::kInvalidHandle);
  return DeleteKey(Below(*base, subKey, access));
}

Result<std::u16string> SimRegistry::RegEnumKeyExW(port::RegKey key, std::uint32_t index) {
  using R = Result<std::u16string>;
  if (const auto error = process_.machine().Faults().Take(SimCall::RegEnumKeyExW))
    return R::Failure(*error);
  const auto open = Resolve(key);
  if (!open) return R::Failure(winerr::kInvalidHandle);
  const SimRegKeyNode* node = Node(*open);
  if (node == nullptr) return R::Failure(kErrorKeyDeleted);
  if (index >= node->subkeys.size()) return R::Failure(port::kErrorNoMoreItems);
  auto it = node->subkeys.begin();
  std::advance(it, index);
  return R::Success(it->second->name);
}

Result<std::u16string> SimRegistry::RegEnumValueW(port::RegKey key, std::uint32_t index) {
  using R = Result<std::u16string>;
  if (const auto error = process_.machine().Faults().Take(SimCall::RegEnumValueW))
    return R::Failure(*error);
  const auto open = Resolve(key);
  if (!open) return R::Failure(winerr::kInvalidHandle);
  const SimRegKeyNode* node = Node(*open);
  if (node == nullptr) return R::Failure(kErrorKeyDeleted);
  if (index >= node->values.size()) return R::Failure(port::kErrorNoMoreItems);
  auto it = node->values.begin();
  std::advance(it, index);
  return R::Success(it->second.first);
}

Status SimRegistry::RegCloseKey(port::RegKey key) {
  if (key >= port::kHkeyClassesRoot && key <= port::kHkeyUsers) return Status::Success();
  return open_.erase(key) > 0 ? Status::Success() : Status::Failure(winerr::kInvalidHandle);
}

}  // namespace qoz::sim
