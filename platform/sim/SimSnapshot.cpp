/*
 * Copies the simulated machine's file system, registry hives and pending restart operations into
 * sorted maps, then compares two copies into a list of differences. TakeSnapshot walks each drive
 * root and the HKLM and HKU hives recursively, storing every item under its upper-cased path, and
 * records each pending operation's source as a long path in a vector parallel to pendingRenames.
 * Diff runs one ordered merge, Walk, over files and then keys, nests a value comparison inside
 * each key, and ends with an order-insensitive pairing of pending operations. Text and DiffText
 * turn the results into one line each.
 */
#include "platform/sim/SimSnapshot.h"

#include <sstream>

#include "base/Text.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimObjectSecurity.h"

namespace qoz::sim {
namespace {

// Recurses depth first, joining each child's name with a backslash; every node, the root included,
// becomes one entry keyed by its upper-cased path, so paths differing only in case share one
// entry. A node without a parent is a root and is given the root folder's default security; every
// other node is given the unset default.
void CopyFiles(const SimNode& node, const std::u16string& path, SimSnapshot& snapshot) {
  SimFileEntry entry;
  entry.path = path;
  entry.isFolder = node.isFolder;
  entry.attributes = node.attributes;
  entry.content = node.content;
  entry.version = node.versionResource;
  entry.reparseTarget = node.reparseTarget;
  entry.security =
      SecurityText(node.security, node.parent == nullptr ? RootFolderSecurity() : UnsetSecurity());
  snapshot.files[UpperCase(path)] = std::move(entry);
  for (const auto& [key, child] : node.children)
    CopyFiles(*child, path + u'\\' + child->name, snapshot);
}

// Only the two hive roots pass root as true, so only they get RootKeySecurity as their default.
// Value keys are copied unchanged from the node's map, and each entry keeps the name as written,
// the type and the bytes.
void CopyKeys(const SimRegKeyNode& node, const std::u16string& path, SimSnapshot& snapshot,
              bool root = false) {
  SimKeyEntry entry;
  entry.path = path;
  entry.security = SecurityText(node.security, root ? RootKeySecurity() : UnsetSecurity());
  entry.link = node.link;
  for (const auto& [key, value] : node.values)
    entry.values[key] = {value.first, value.second.type, value.second.data};
  snapshot.keys[UpperCase(path)] = std::move(entry);
  for (const auto& [key, child] : node.subkeys)
    CopyKeys(*child, path + u'\\' + child->name, snapshot);
}

// Lower-case hex with a 0x prefix and no padding: 1 becomes "0x1", 255 becomes "0xff".
std::string Hex(std::uint32_t number) {
  std::ostringstream text;
  text << "0x" << std::hex << number;
  return text.str();
}

std::string VersionText(const std::optional<port::FixedFileVersion>& version) {
  if (!version) return "none";
  std::ostringstream text;
  text << (version->fileVersionMS >> 16) << '.' << (version->fileVersionMS & 0xFFFF) << '.'
       << (version->fileVersionLS >> 16) << '.' << (version->fileVersionLS & 0xFFFF);
  return text.str();
}

bool SameVersion(const std::optional<port::FixedFileVersion>& a,
                 const std::optional<port::FixedFileVersion>& b) {
  // Two absent versions are equal. The product version counts as well, so a change to it alone is
  // reported even though both sides print the same file version.
  if (a.has_value() != b.has_value()) return false;
  return !a ||
         (a->fileVersionMS == b->fileVersionMS && a->fileVersionLS == b->fileVersionLS &&
          a->productVersionMS == b->productVersionMS && a->productVersionLS == b->productVersionLS);
}

std::string SecurityChange(const std::u16string& before, const std::u16string& after) {
  auto text = [](const std::u16string& security) {
    // An empty security string reads as default; any other is printed in quotes.
    return security.empty() ? std::string("default") : "\"" + ToUtf8(security) + "\"";
  };
  return "security " + text(before) + " -> " + text(after);
}

// What differs between two entries of the same path; empty when nothing does.
std::string FileChanges(const SimFileEntry& before, const SimFileEntry& after) {
  std::string detail;
  // Parts are joined with ", " in a fixed order: content, attributes, version, link, security.
  // Content reports sizes only, so new bytes of the same length read "10 bytes -> 10 bytes".
  auto add = [&detail](const std::string& part) { detail += detail.empty() ? part : ", " + part; };
  if (before.content != after.content)
    add("content " + std::to_string(before.content.size()) + " bytes -> " +
        std::to_string(after.content.size()) + " bytes");
  if (before.attributes != after.attributes)
    add("attributes " + Hex(before.attributes) + " -> " + Hex(after.attributes));
  if (!SameVersion(before.version, after.version))
    add("version " + VersionText(before.version) + " -> " + VersionText(after.version));
  if (before.reparseTarget != after.reparseTarget)
    add("link \"" + ToUtf8(before.reparseTarget) + "\" -> \"" + ToUtf8(after.reparseTarget) + "\"");
  if (before.security != after.security) add(SecurityChange(before.security, after.security));
  return detail;
}

std::string ValueChanges(const SimValueEntry& before, const SimValueEntry& after) {
  std::string detail;
  // Type first, then data joined with ", "; like file content, data reports only its sizes.
  if (before.type != after.type)
    detail = "type " + std::to_string(before.type) + " -> " + std::to_string(after.type);
  if (before.data != after.data)
    detail += (detail.empty() ? "" : ", ") + std::string("data ") +
              std::to_string(before.data.size()) + " bytes -> " +
              std::to_string(after.data.size()) + " bytes";
  return detail;
}

// Calls added(path) for each key only in `after`, removed(path) for each only in `before`,
// and both(before, after) for each in both, in key order.
template <typename Map, typename Added, typename Removed, typename Both>
void Walk(const Map& before, const Map& after, Added added, Removed removed, Both both) {
  // Both maps must be sorted by the same key order, as std::map keys are; each step takes the
  // smaller key, and once one side runs out the rest of the other is drained. Example: before {A,
  // B} and after {B, C} give removed A, both B, then added C.
  auto b = before.begin();
  auto a = after.begin();
  while (b != before.end() || a != after.end()) {
    if (a == after.end() || (b != before.end() && b->first < a->first)) {
      removed(b->second);
      ++b;
    } else if (b == before.end() || a->first < b->first) {
      added(a->second);
      ++a;
    } else {
      both(b->second, a->second);
      ++b;
      ++a;
    }
  }
}

using Change = SimDifference::Change;
using Item = SimDifference::Item;

void DiffValues(const SimKeyEntry& before, const SimKeyEntry& after,
                std::vector<SimDifference>& out) {
  // An added value is reported under the after key's path, a removed one under the before key's,
  // and a common one only when its type or data differ, named as written on the after side.
  Walk(
      before.values, after.values,
      [&](const SimValueEntry& v) {
        out.push_back({Change::kAdded, Item::kValue, after.path, v.name, ""});
      },
      [&](const SimValueEntry& v) {
        out.push_back({Change::kRemoved, Item::kValue, before.path, v.name, ""});
      },
      [&](const SimValueEntry& b, const SimValueEntry& a) {
        if (std::string detail = ValueChanges(b, a); !detail.empty())
          out.push_back({Change::kChanged, Item::kValue, after.path, a.name, std::move(detail)});
      });
}

// The long path of a node: its root's key and the names down to it.
std::u16string LongPathOf(SimFileSystem& files, const SimNode& node) {
  // Collects the node and its ancestors below the root, then finds which root key owns the top
  // node by comparing pointers. A node that is itself a root yields just its root key; a top that
  // matches no root leaves the path starting with a backslash.
  std::vector<const SimNode*> chain;
  for (const SimNode* at = &node; at->parent != nullptr; at = at->parent) chain.push_back(at);
  const SimNode* top = chain.empty() ? &node : chain.back()->parent;
  std::u16string path;
  for (const auto& [root, rootNode] : files.Roots())
    if (rootNode.get() == top) path = root;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) path += u"\\" + (*it)->name;
  return path;
}

void DiffPendingRenames(const SimSnapshot& beforeSnapshot, const SimSnapshot& afterSnapshot,
                        std::vector<SimDifference>& out) {
  const auto& before = beforeSnapshot.pendingRenames;
  const auto& after = afterSnapshot.pendingRenames;
  // Two operations match when source and target agree, ignoring case.
  auto same = [](const SimPendingRename& x, const SimPendingRename& y) {
    return EqualsIgnoringCase(x.source, y.source) && EqualsIgnoringCase(x.target, y.target);
  };
  auto describe = [](const SimPendingRename& r) {
    return r.target.empty() ? std::string("delete") : "-> " + ToUtf8(r.target);
  };
  // Each entry of one list pairs with at most one equal entry of the other.
  std::vector<bool> paired(after.size(), false);
  for (const SimPendingRename& b : before) {
    bool found = false;
    for (std::size_t i = 0; i < after.size() && !found; ++i)
      if (!paired[i] && same(b, after[i])) paired[i] = found = true;
    // Example: before [R, R] and after [R] pair the first R and report the second as removed;
    // after entries left unpaired are reported as added below.
    if (!found)
      out.push_back({Change::kRemoved, Item::kPendingRename,
                     beforeSnapshot.pendingSources[&b - before.data()], u"", describe(b)});
  }
  for (std::size_t i = 0; i < after.size(); ++i)
    if (!paired[i])
      out.push_back({Change::kAdded, Item::kPendingRename, afterSnapshot.pendingSources[i], u"",
                     describe(after[i])});
}

}  // namespace

SimSnapshot TakeSnapshot(SimMachine& machine) {
  SimSnapshot snapshot;
  SimFileSystem& files = machine.Files();
  for (const auto& [root, node] : files.Roots()) {
    CopyFiles(*node, root, snapshot);
  }
  SimRegistryTree& registry = machine.RegistryTree();
  // Hive roots get the HKLM and HKU prefixes and are the only keys given the root-key default
  // security.
  CopyKeys(registry.Root(SimHive::kLocalMachine), u"HKLM", snapshot, true);
  CopyKeys(registry.Root(SimHive::kUsers), u"HKU", snapshot, true);
  snapshot.pendingRenames = files.pendingRenames;
  // pendingSources gets exactly one entry per pending operation, in the same order, which the
  // index lookups in DiffPendingRenames rely on; a source the file system cannot find keeps the
  // form the program recorded.
  for (const SimPendingRename& pending : files.pendingRenames) {
    const SimNode* node = files.Find(pending.source);
    snapshot.pendingSources.push_back(node != nullptr ? LongPathOf(files, *node) : pending.source);
  }
  return snapshot;
}

// Output order is every file and folder difference by upper-cased path, then every key with its
// value differences right after its own key lines, then pending operations.
std::vector<SimDifference> Diff(const SimSnapshot& before, const SimSnapshot& after) {
  std::vector<SimDifference> out;
  auto itemOf = [](const SimFileEntry& e) { return e.isFolder ? Item::kFolder : Item::kFile; };
  Walk(
      before.files, after.files,
      [&](const SimFileEntry& e) {
        out.push_back({Change::kAdded, itemOf(e), e.path, u"", ""});
      },
      [&](const SimFileEntry& e) {
        out.push_back({Change::kRemoved, itemOf(e), e.path, u"", ""});
      },
      [&](const SimFileEntry& b, const SimFileEntry& a) {
        // A path that turned from file to folder or back is reported as removed then added, not
        // changed, and its other fields are not compared.
        if (b.isFolder != a.isFolder) {
          out.push_back({Change::kRemoved, itemOf(b), b.path, u"", ""});
          out.push_back({Change::kAdded, itemOf(a), a.path, u"", ""});
        } else if (std::string detail = FileChanges(b, a); !detail.empty()) {
          out.push_back({Change::kChanged, itemOf(a), a.path, u"", std::move(detail)});
        }
      });
  Walk(
      before.keys, after.keys,
      [&](const SimKeyEntry& k) {
        out.push_back({Change::kAdded, Item::kKey, k.path, u"", ""});
        // A new key is compared against an empty key of the same path, so each of its values is
        // also reported as added; a removed key likewise lists each value as removed.
        DiffValues(SimKeyEntry{k.path, {}, {}}, k, out);
      },
      [&](const SimKeyEntry& k) {
        out.push_back({Change::kRemoved, Item::kKey, k.path, u"", ""});
        DiffValues(k, SimKeyEntry{k.path, {}, {}}, out);
      },
      [&](const SimKeyEntry& b, const SimKeyEntry& a) {
        // Link flag and security each give their own line, and values are compared even when the
        // key changed kind.
        if (b.link != a.link)
          out.push_back(
              {Change::kChanged, Item::kKey, a.path, u"", b.link ? "link -> key" : "key -> link"});
        if (b.security != a.security)
          out.push_back(
              {Change::kChanged, Item::kKey, a.path, u"", SecurityChange(b.security, a.security)});
        DiffValues(b, a, out);
      });
  DiffPendingRenames(before, after, out);
  return out;
}

std::string SimDifference::Text() const {
  // Both arrays are indexed by the enum's numeric value, so they must follow the order of Change
  // and Item in the header.
  static constexpr const char* kChanges[] = {"added", "removed", "changed"};
  static constexpr const char* kItems[] = {"file", "folder", "key", "value", "pending operation"};
  std::string text = std::string(kChanges[static_cast<int>(change)]) + ' ' +
                     kItems[static_cast<int>(item)] + ' ' + ToUtf8(path);
  // Only value lines name the value; an empty name prints "(default)".
  if (item == Item::kValue)
    text += ": " + (valueName.empty() ? std::string("(default)") : ToUtf8(valueName));
  if (!detail.empty()) text += " (" + detail + ')';
  return text;
}

std::string DiffText(const std::vector<SimDifference>& differences) {
  std::string text;
  // Each line, the last included, ends with a newline; no differences give an empty string.
  for (const SimDifference& difference : differences) text += difference.Text() + '\n';
  return text;
}

}  // namespace qoz::sim
