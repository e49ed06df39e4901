/*
 * Carries out the registry calls of one simulated process against the machine's shared registry
 * tree. Each handle maps to an OpenKey in open_ that records the key's written path and view, the
 * physical path that the open reached, and the access the open asked for. Predefined roots are
 * built fresh by Resolve rather than stored. Below extends a key by a subkey and walks the tree,
 * and Keep hands out a new handle. Each public call first lets the machine's fault list return an
 * error, then resolves the handle and checks access. Nodes are found again by path on every call,
 * so a key deleted after it was opened shows up as kErrorKeyDeleted.
 */
#include "platform/sim/SimRegistry.h"

#include "base/Text.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"

namespace qoz::sim {
namespace {

// Returned when an open handle's physical path no longer leads to a node, because the key was
// deleted after the open.
constexpr std::uint32_t kErrorKeyDeleted = 1018;  // ERROR_KEY_DELETED
// The access bits that count as writing when an open or create meets a key marked denyWrite.
constexpr std::uint32_t kWriteRights = port::kKeySetValue | port::kKeyCreateSubKey;

// The view a call's access flags choose; the 32-bit program's own view without a flag.
bool View32(std::uint32_t access) { return (access & port::kKeyWow64_64Key) == 0; }

}  // namespace

// The machine's bitness decides whether Redirect inserts Wow6432Node at all; on 32-bit Windows
// both views are the same path.
bool SimRegistry::Is64BitWindows() const { return process_.machine().Is64Bit(); }

// Predefined keys are built on each call and are never found in open_; other handles are looked up
// in open_, and a copy of the OpenKey is returned.
std::optional<SimRegistry::OpenKey> SimRegistry::Resolve(port::RegKey key) const {
  // A predefined key is found where it is written.
  auto root = [](SimHive hive, std::vector<std::u16string> path) {
    OpenKey open;
    open.hive = open.physicalHive = hive;
    open.logical = path;
    open.physical = std::move(path);
    // The value calls test their access checks against this field, so a predefined root passes
    // both the read check and the write check.
    open.access = port::kKeyRead | port::kKeyWrite;
    return open;
  };
  switch (key) {
    case port::kHkeyLocalMachine:
      return root(SimHive::kLocalMachine, {});
    case port::kHkeyUsers:
      return root(SimHive::kUsers, {});
    case port::kHkeyCurrentUser:
      // The predefined key is the process's own user, whoever the thread impersonates.
      return root(SimHive::kUsers, {process_.userSid});
    // Classes are read from the machine's SOFTWARE\Classes only; no per-user Classes key is merged
    // in.
    case port::kHkeyClassesRoot:
      return root(SimHive::kLocalMachine, {u"SOFTWARE", u"Classes"});
    default:
      break;
  }
  const auto it = open_.find(key);
  if (it == open_.end()) return std::nullopt;
  return it->second;
}

// Worked example: the HKLM root is direct, subKey is "Software\Foo", and no 64-bit flag is given
// on 64-bit Windows. logical becomes {Software, Foo}, Redirect turns it into {Software,
// Wow6432Node, Foo}, and that path is walked from the hive root.
Result<SimRegistry::OpenKey> SimRegistry::Below(const OpenKey& parent, const std::u16string& subKey,
                                                std::uint32_t access, SimKeyOpen how) {
  OpenKey key = parent;
  // Components drops empty parts, so "\Software\\Foo\" names the same key as "Software\Foo".
  const std::vector<std::u16string> names = SimRegistryTree::Components(subKey);
  key.logical.insert(key.logical.end(), names.begin(), names.end());
  key.view32 = View32(access);
  key.access = access;
  SimRegistryTree& tree = process_.machine().RegistryTree();
  // A direct parent is not checked here, because its whole path is walked again from the hive root
  // below.
  if (!parent.direct && tree.Find(parent.physicalHive, parent.physical) == nullptr)
    return Result<OpenKey>::Failure(kErrorKeyDeleted);
  // Below a key found by its written path, the whole written path is seen through the view the
  // call names; below any other key, the names are looked up from that key itself.
  const SimKeyWalk walk =
      parent.direct
          ? tree.Walk(
                key.hive, {},
                SimRegistryTree::Redirect(key.hive, key.logical, key.view32, Is64BitWindows()), how)
          : tree.Walk(parent.physicalHive, parent.physical, names, how);
  if (walk.node == nullptr) return Result<OpenKey>::Failure(walk.error);
  key.physicalHive = walk.hive;
  key.physical = walk.physical;
  // A key stays direct only while the walk crossed no link and did not end on a link key, so later
  // opens below a link start from where the link really led.
  key.direct = parent.direct && !walk.throughLink && !walk.node->link;
  return Result<OpenKey>::Success(std::move(key));
}

// The node is looked up again by physical path each time, so this returns nullptr once the key has
// been deleted.
SimRegKeyNode* SimRegistry::Node(const OpenKey& key) {
  return process_.machine().RegistryTree().Find(key.physicalHive, key.physical);
}

// Handles start at 0x1000 and step by 4. They are never reused, even after RegCloseKey.
port::RegKey SimRegistry::Keep(OpenKey key) {
  const port::RegKey handle = next_;
  next_ += 4;
  open_[handle] = std::move(key);
  return handle;
}

Result<port::RegKey> SimRegistry::RegCreateKeyExW(port::RegKey parent, const std::u16string& subKey,
                                                  std::uint32_t options, std::uint32_t access) {
  using R = Result<port::RegKey>;
  // When the machine's fault list gives an error for this call, it is returned before the handle
  // is even resolved.
  if (const auto error = process_.machine().Faults().Take(SimCall::RegCreateKeyExW))
    return R::Failure(*error);
  const auto base = Resolve(parent);
  if (!base) return R::Failure(winerr::kInvalidHandle);
  const Result<OpenKey> key = Below(
      *base, subKey, access,
      (options & port::kRegOptionCreateLink) != 0 ? SimKeyOpen::kCreateLink : SimKeyOpen::kCreate);
  if (!key.ok()) return R::Failure(key.error);
  if (Node(key.value)->denyWrite && (access & kWriteRights) != 0)
    return R::Failure(winerr::kAccessDenied);
  return R::Success(Keep(key.value));
}

Result<port::RegKey> SimRegistry::RegOpenKeyExW(port::RegKey parent, const std::u16string& subKey,
                                                std::uint32_t options, std::uint32_t access) {
  using R = Result<port::RegKey>;
  if (const auto error = process_.machine().Faults().Take(SimCall::RegOpenKeyExW))
    return R::Failure(*error);
  const auto base = Resolve(parent);
  if (!base) return R::Failure(winerr::kInvalidHandle);
  const Result<OpenKey> key = Below(
      *base, subKey, access,
      (options & port::kRegOptionOpenLink) != 0 ? SimKeyOpen::kOpenLink : SimKeyOpen::kFollow);
  if (!key.ok()) return R::Failure(key.error);
  const SimRegKeyNode* node = Node(key.value);
  if (node->denyWrite && (access & kWriteRights) != 0) return R::Failure(winerr::kAccessDenied);
  return R::Success(Keep(key.value));
}

Result<port::RegKey> SimRegistry::RegOpenCurrentUser(std::uint32_t access) {
  using R = Result<port::RegKey>;
  if (const auto error = process_.machine().Faults().Take(SimCall::RegOpenCurrentUser))
    return R::Failure(*error);
  // Unlike the predefined HKCU root, this follows the thread's impersonated SID when there is one.
  const std::u16string sid = process_.impersonatedSid.value_or(process_.userSid);
  OpenKey key;
  key.hive = key.physicalHive = SimHive::kUsers;
  key.logical = key.physical = {sid};
  key.view32 = View32(access);
  key.access = access;
  // The user's hive is never created here; a missing hive gives kFileNotFound.
  if (Node(key) == nullptr) return R::Failure(winerr::kFileNotFound);
  return R::Success(Keep(key));
}

// A bufferSize of 0 is a size-only query: it succeeds with the type and size, and data is cleared.
// Example: a 10-byte value asked for with bufferSize 4 returns the value together with
// kErrorMoreData, while bufferSize 10 succeeds.
Result<port::RegValue> SimRegistry::RegQueryValueExW(port::RegKey key,
                                                     const std::u16string& valueName,
                                                     std::uint32_t bufferSize) {
  using R = Result<port::RegValue>;
  if (const auto error = process_.machine().Faults().Take(SimCall::RegQueryValueExW))
    return R::Failure(*error);
  const auto open = Resolve(key);
  if (!open) return R::Failure(winerr::kInvalidHandle);
  // The check uses the access that the handle was opened with, not anything stored on the node.
  if ((open->access & port::kKeyQueryValue) == 0) return R::Failure(winerr::kAccessDenied);
  const SimRegKeyNode* node = Node(*open);
  if (node == nullptr) return R::Failure(kErrorKeyDeleted);
  // Values are keyed by their upper-cased name, so lookups ignore case; each entry holds the name
  // as first written plus the value.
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
  // A value written here always has a size equal to its data length; no terminator is added.
  value.size = static_cast<std::uint32_t>(data.size());
  // This overwrites any value with the same name in any case, and the stored name takes the latest
  // spelling.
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

// The fault check uses RegDeleteKeyW's slot for both delete entry points. Because the link is
// followed, deleting through a link removes the link's target. Only a key without subkeys can be
// deleted.
Status SimRegistry::DeleteKey(const OpenKey& parent, const std::u16string& subKey,
                              std::uint32_t access) {
  if (const auto error = process_.machine().Faults().Take(SimCall::RegDeleteKeyW))
    return Status::Failure(*error);
  // The key is opened as RegOpenKeyExW opens it (a link is followed), then deleted.
  const Result<OpenKey> target = Below(parent, subKey, access, SimKeyOpen::kFollow);
  if (!target.ok()) return Status::Failure(target.error);
  // A hive's root, or a user's whole hive, is never deleted.
  const std::vector<std::u16string>& physical = target.value.physical;
  // In the users hive, depth 1 is a user's SID. For example, physical {S-1-5-21-x} has size 1 ≤ 1
  // and is refused.
  const std::size_t rootDepth = target.value.physicalHive == SimHive::kUsers ? 1 : 0;
  if (physical.size() <= rootDepth) return Status::Failure(winerr::kAccessDenied);
  SimRegistryTree& tree = process_.machine().RegistryTree();
  SimRegKeyNode* above = tree.Find(
      target.value.physicalHive, std::vector<std::u16string>(physical.begin(), physical.end() - 1));
  if (above == nullptr) return Status::Failure(winerr::kFileNotFound);
  const auto it = above->subkeys.find(UpperCase(physical.back()));
  if (it == above->subkeys.end()) return Status::Failure(winerr::kFileNotFound);
  // A key that still has subkeys is refused with kAccessDenied, as is a key whose parent or itself
  // denies writes.
  if (!it->second->subkeys.empty() || above->denyWrite || it->second->denyWrite)
    return Status::Failure(winerr::kAccessDenied);
  // Erasing the key frees its node. Handles still open on it stay in open_ and then meet
  // kErrorKeyDeleted through Node.
  above->subkeys.erase(it);
  return Status::Success();
}

Status SimRegistry::RegDeleteKeyW(port::RegKey parent, const std::u16string& subKey) {
  const auto base = Resolve(parent);
  if (!base) return Status::Failure(winerr::kInvalidHandle);
  // RegDeleteKeyW cannot reach the other view: the path is the program's own view, whatever
  // view the parent was opened in.
  return DeleteKey(*base, subKey, 0);
}

Status SimRegistry::RegDeleteKeyExW(port::RegKey parent, const std::u16string& subKey,
                                    std::uint32_t access) {
  const auto base = Resolve(parent);
  if (!base) return Status::Failure(winerr::kInvalidHandle);
  // Here the access flags choose the view through kKeyWow64_64Key, so the 64-bit view can be
  // reached.
  return DeleteKey(*base, subKey, access);
}

// Index order is the map's order of upper-cased names, not creation order. Adding or deleting keys
// shifts the indexes, and each call advances step by step from the start.
Result<std::u16string> SimRegistry::RegEnumKeyExW(port::RegKey key, std::uint32_t index) {
  using R = Result<std::u16string>;
  if (const auto error = process_.machine().Faults().Take(SimCall::RegEnumKeyExW))
    return R::Failure(*error);
  const auto open = Resolve(key);
  if (!open) return R::Failure(winerr::kInvalidHandle);
  const SimRegKeyNode* node = Node(*open);
  if (node == nullptr) return R::Failure(kErrorKeyDeleted);
  // Any index at or past the count gives kErrorNoMoreItems. For example, index 2 with 2 subkeys.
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
  // The name is returned in the case it was last written.
  return R::Success(it->second.first);
}

Status SimRegistry::RegCloseKey(port::RegKey key) {
  // Closing a predefined root always succeeds and changes nothing. Closing any other handle a
  // second time gives kInvalidHandle.
  if (key >= port::kHkeyClassesRoot && key <= port::kHkeyUsers) return Status::Success();
  return open_.erase(key) > 0 ? Status::Success() : Status::Failure(winerr::kInvalidHandle);
}

}  // namespace qoz::sim
