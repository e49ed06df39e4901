/*
 * Keeps the simulated machine's two hives as trees of SimRegKeyNode. Each node owns its children
 * in a map keyed by upper-cased name, so names match without regard to case but keep their written
 * spelling. Find follows an exact physical path. Redirect maps a 32-bit-view path onto
 * Wow6432Node, and Walk performs an open or create step by step, restarting from a hive root
 * whenever it follows a link whose target LinkTarget parses. The text-path helpers take "HKLM\..."
 * or "HKU\..." paths and build or inspect the tree directly, with no access checks, faults or
 * redirection.
 */
#include "platform/sim/SimRegistryTree.h"

#include <algorithm>
#include <array>

#include "base/Text.h"

namespace qoz::sim {
namespace {

// How many links one open follows before it gives up, as Windows does with a loop of links.
constexpr int kMaxLinkHops = 16;
// Walk returns this when an open follows more than kMaxLinkHops links.
constexpr std::uint32_t kErrorCantResolveFilename = 1921;  // ERROR_CANT_RESOLVE_FILENAME

// Subkeys of a Classes key that a 64-bit Windows keeps apart for 32-bit programs; the other
// class keys are shared by both views.
constexpr std::array<std::u16string_view, 5> kRedirectedClassKeys = {
    u"CLSID", u"DIRECTSHOW", u"INTERFACE", u"MEDIA TYPE", u"MEDIAFOUNDATION"};

// Renders a value for Dump and ValueText. A 4-byte DWORD is read little-endian, so bytes
// {2A,00,00,00} give "REG_DWORD 42". The three string types are quoted with their kind, and any
// other type gives "type N".
std::u16string Quote(const port::RegValue& value) {
  if (value.type == port::kRegDword && value.data.size() == 4) {
    std::uint32_t n = 0;
    for (int i = 3; i >= 0; --i) n = (n << 8) | value.data[static_cast<std::size_t>(i)];
    return u"REG_DWORD " + FromUtf8(std::to_string(n));
  }
  const std::u16string text = FromUtf16LeBytes(value.data);
  const char16_t* kind = value.type == port::kRegExpandSz ? u"REG_EXPAND_SZ \""
                         : value.type == port::kRegLink   ? u"REG_LINK \""
                                                          : u"REG_SZ \"";
  // kind is picked before this test but is used only for the three string types.
  if (value.type != port::kRegSz && value.type != port::kRegExpandSz &&
      value.type != port::kRegLink)
    return u"type " + FromUtf8(std::to_string(value.type));
  return kind + text + u"\"";
}

// Writes the key's path, marked when it is a link, then one line per value, then each child
// recursively with its own name appended. Lines come in upper-cased-name order.
void DumpNode(const SimRegKeyNode& node, const std::u16string& prefix, std::string& out) {
  out += ToUtf8(prefix) + (node.link ? " (link)\n" : "\n");
  for (const auto& [key, value] : node.values)
    out += ToUtf8(prefix) + ": " + ToUtf8(value.first.empty() ? u"(default)" : value.first) +
           " = " + ToUtf8(Quote(value.second)) + "\n";
  for (const auto& [key, child] : node.subkeys) DumpNode(*child, prefix + u"\\" + child->name, out);
}

}  // namespace

// These names become the path prefix when Dump starts at a hive root.
SimRegistryTree::SimRegistryTree() {
  machine_.name = u"HKEY_LOCAL_MACHINE";
  users_.name = u"HKEY_USERS";
}

// Empty parts are dropped, so "\A\\B\" gives {A, B} and "" gives {}. The <= bound makes the last
// part be taken even when no backslash follows it.
std::vector<std::u16string> SimRegistryTree::Components(const std::u16string& path) {
  std::vector<std::u16string> parts;
  std::size_t from = 0;
  while (from <= path.size()) {
    const std::size_t next = std::min(path.find(u'\\', from), path.size());
    if (next > from) parts.push_back(path.substr(from, next - from));
    from = next + 1;
  }
  return parts;
}

// Only a 32-bit view on 64-bit Windows is changed. For HKLM, {SOFTWARE, Foo} becomes {SOFTWARE,
// Wow6432Node, Foo}. {SOFTWARE, Classes, CLSID, X} becomes {SOFTWARE, Classes, Wow6432Node, CLSID,
// X}, while {SOFTWARE, Classes, .txt} and HKU {sid, Software, Foo} stay as they are.
std::vector<std::u16string> SimRegistryTree::Redirect(SimHive hive,
                                                      const std::vector<std::u16string>& logical,
                                                      bool view32, bool is64BitWindows) {
  if (!view32 || !is64BitWindows) return logical;
  std::vector<std::u16string> physical = logical;
  auto upper = [&](std::size_t i) { return UpperCase(physical[i]); };
  // The Software key: HKLM\SOFTWARE, or HKU\<sid>\Software.
  const std::size_t software = hive == SimHive::kLocalMachine ? 0 : 1;
  // The Software key alone is left unredirected; at least one component below it is needed. In the
  // users hive the SID at index 0 is not checked.
  if (physical.size() <= software + 1 || upper(software) != u"SOFTWARE") return physical;
  // A path that already names Wow6432Node is left alone, so the node is never inserted twice.
  if (upper(software + 1) == u"WOW6432NODE") return physical;
  if (upper(software + 1) == u"CLASSES") {
    const std::size_t classKey = software + 2;
    if (physical.size() > classKey &&
        std::find(kRedirectedClassKeys.begin(), kRedirectedClassKeys.end(), upper(classKey)) !=
            kRedirectedClassKeys.end())
      physical.insert(physical.begin() + static_cast<std::ptrdiff_t>(classKey), u"Wow6432Node");
    return physical;
  }
  // Only the machine's Software key is redirected; a user's is shared.
  if (hive == SimHive::kLocalMachine)
    physical.insert(physical.begin() + static_cast<std::ptrdiff_t>(software + 1), u"Wow6432Node");
  return physical;
}

// This follows no links and applies no redirection. An empty path yields the hive root.
SimRegKeyNode* SimRegistryTree::Find(SimHive hive, const std::vector<std::u16string>& physical) {
  SimRegKeyNode* node = &Root(hive);
  for (const auto& part : physical) {
    const auto it = node->subkeys.find(UpperCase(part));
    if (it == node->subkeys.end()) return nullptr;
    node = it->second.get();
  }
  return node;
}

// Example: a REG_LINK value "\REGISTRY\MACHINE\SOFTWARE\X" gives (kLocalMachine, {SOFTWARE, X}). A
// missing value, a value of the wrong type, or any other root gives nullopt.
std::optional<std::pair<SimHive, std::vector<std::u16string>>> SimRegistryTree::LinkTarget(
    const SimRegKeyNode& link) {
  const auto value = link.values.find(UpperCase(kSymbolicLinkValue));
  if (value == link.values.end() || value->second.second.type != port::kRegLink) return {};
  std::vector<std::u16string> parts =
      Components(CutAtNul(FromUtf16LeBytes(value->second.second.data)));
  if (parts.size() < 2 || UpperCase(parts[0]) != u"REGISTRY") return {};
  const std::u16string root = UpperCase(parts[1]);
  if (root != u"MACHINE" && root != u"USER") return {};
  const SimHive hive = root == u"MACHINE" ? SimHive::kLocalMachine : SimHive::kUsers;
  parts.erase(parts.begin(), parts.begin() + 2);
  return std::make_pair(hive, std::move(parts));
}

// Starts at base and takes rest one component at a time. In create modes it makes missing keys. It
// follows each link it meets unless the link is the last component and the mode keeps it as it is.
SimKeyWalk SimRegistryTree::Walk(SimHive hive, const std::vector<std::u16string>& base,
                                 const std::vector<std::u16string>& rest, SimKeyOpen how) {
  const bool create = how == SimKeyOpen::kCreate || how == SimKeyOpen::kCreateLink;
  const bool lastAsItIs = how == SimKeyOpen::kOpenLink || how == SimKeyOpen::kCreateLink;
  SimKeyWalk walk;
  walk.hive = hive;
  walk.physical = base;
  walk.node = Find(hive, base);
  std::vector<std::u16string> remaining = rest;
  std::size_t next = 0;
  for (int hops = 0; walk.node != nullptr && next < remaining.size();) {
    const bool last = next + 1 == remaining.size();
    // operator[] inserts an empty entry when the name is missing, which is why the failure path
    // below erases it again.
    auto& child = walk.node->subkeys[UpperCase(remaining[next])];
    if (!child) {
      // A plain open of a missing key fails with kFileNotFound. A create fails with kAccessDenied
      // only when the parent denies writes.
      if (!create || walk.node->denyWrite) {
        walk.node->subkeys.erase(UpperCase(remaining[next]));
        walk.error = create ? winerr::kAccessDenied : winerr::kFileNotFound;
        walk.node = nullptr;
        return walk;
      }
      child = std::make_unique<SimRegKeyNode>();
      child->name = remaining[next];
      // Only the final key of a create-link walk becomes a link. A new key is never a link to
      // follow, so the walk goes straight on.
      child->link = last && how == SimKeyOpen::kCreateLink;
      walk.node = child.get();
      walk.physical.push_back(walk.node->name);
      ++next;
      continue;
    }
    walk.node = child.get();
    walk.physical.push_back(walk.node->name);
    ++next;
    if (!walk.node->link || (last && lastAsItIs)) continue;
    // The open goes on from the root, along the target's path and then the rest of its own.
    const auto target = LinkTarget(*walk.node);
    // Every link followed counts, so the 17th link fails with 1921; a link without a parsable
    // target fails with kFileNotFound.
    if (++hops > kMaxLinkHops || !target) {
      walk.error = target ? kErrorCantResolveFilename : winerr::kFileNotFound;
      walk.node = nullptr;
      return walk;
    }
    // Example: walking {A, C} where A links to \REGISTRY\MACHINE\B gives remaining {B, C}, walked
    // again from the HKLM root.
    std::vector<std::u16string> reparsed = target->second;
    reparsed.insert(reparsed.end(), remaining.begin() + static_cast<std::ptrdiff_t>(next),
                    remaining.end());
    remaining = std::move(reparsed);
    next = 0;
    walk.hive = target->first;
    // The physical path is reset so that it ends as the target's real path rather than the link's.
    walk.physical.clear();
    walk.node = &Root(walk.hive);
    walk.throughLink = true;
  }
  // This is reached when the base path itself was not found, because the loop never ran.
  if (walk.node == nullptr) walk.error = winerr::kFileNotFound;
  return walk;
}

// Accepts HKLM, HKEY_LOCAL_MACHINE, HKU or HKEY_USERS in any case; any other root, such as HKCU,
// returns false.
bool SimRegistryTree::ParseTestPath(const std::u16string& path, SimHive& hive,
                                    std::vector<std::u16string>& components) {
  components = Components(path);
  if (components.empty()) return false;
  const std::u16string root = UpperCase(components.front());
  if (root == u"HKLM" || root == u"HKEY_LOCAL_MACHINE")
    hive = SimHive::kLocalMachine;
  else if (root == u"HKU" || root == u"HKEY_USERS")
    hive = SimHive::kUsers;
  else
    return false;
  components.erase(components.begin());
  return true;
}

SimRegKeyNode* SimRegistryTree::Find(const std::u16string& path) {
  SimHive hive{};
  std::vector<std::u16string> parts;
  return ParseTestPath(path, hive, parts) ? Find(hive, parts) : nullptr;
}

// Missing keys are created with no denyWrite or link checks. If the path does not parse, the
// machine root is returned, so a write then lands at the HKLM root.
SimRegKeyNode& SimRegistryTree::MakeKey(const std::u16string& path) {
  SimHive hive{};
  std::vector<std::u16string> parts;
  if (!ParseTestPath(path, hive, parts)) return machine_;
  SimRegKeyNode* node = &Root(hive);
  for (const auto& part : parts) {
    auto& child = node->subkeys[UpperCase(part)];
    if (!child) {
      child = std::make_unique<SimRegKeyNode>();
      child->name = part;
    }
    node = child.get();
  }
  return *node;
}

void SimRegistryTree::SetString(const std::u16string& path, const std::u16string& name,
                                const std::u16string& value, std::uint32_t type) {
  port::RegValue v;
  v.type = type;
  // The string is stored with its terminating NUL, and the size counts it; for example, "ab" takes
  // 6 bytes.
  v.data = ToUtf16LeBytesZ(value);
  v.size = static_cast<std::uint32_t>(v.data.size());
  MakeKey(path).values[UpperCase(name)] = {name, v};
}

void SimRegistryTree::SetDword(const std::u16string& path, const std::u16string& name,
                               std::uint32_t value) {
  port::RegValue v;
  v.type = port::kRegDword;
  // The bytes are written least significant first, matching how Quote reads them back.
  for (int i = 0; i < 4; ++i) v.data.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  v.size = 4;
  MakeKey(path).values[UpperCase(name)] = {name, v};
}

// "HKLM\SOFTWARE\X" becomes "\REGISTRY\MACHINE\SOFTWARE\X". A target that does not parse leaves
// just "\REGISTRY", which LinkTarget rejects, so following the link fails with kFileNotFound.
void SimRegistryTree::MakeLink(const std::u16string& path, const std::u16string& target) {
  SimHive hive{};
  std::vector<std::u16string> parts;
  std::u16string name = u"\\REGISTRY";
  if (ParseTestPath(target, hive, parts)) {
    name += hive == SimHive::kLocalMachine ? u"\\MACHINE" : u"\\USER";
    for (const std::u16string& part : parts) name += u"\\" + part;
  }
  SimRegKeyNode& link = MakeKey(path);
  link.link = true;
  port::RegValue value;
  value.type = port::kRegLink;
  value.data = ToUtf16LeBytesZ(name);
  value.data.resize(value.data.size() - 2);  // a link's target has no NUL
  value.size = static_cast<std::uint32_t>(value.data.size());
  link.values[UpperCase(kSymbolicLinkValue)] = {kSymbolicLinkValue, value};
}

// Strips Quote's framing: a DWORD gives its decimal digits, and a string type gives the text
// between the first quote and the final character.
std::optional<std::u16string> SimRegistryTree::ValueText(const std::u16string& path,
                                                         const std::u16string& name) {
  const SimRegKeyNode* node = Find(path);
  if (node == nullptr) return std::nullopt;
  const auto it = node->values.find(UpperCase(name));
  if (it == node->values.end()) return std::nullopt;
  const std::u16string quoted = Quote(it->second.second);
  if (it->second.second.type == port::kRegDword) return quoted.substr(10);  // after "REG_DWORD "
  const auto open = quoted.find(u'"');
  return quoted.substr(open + 1, quoted.size() - open - 2);
}

std::optional<std::uint32_t> SimRegistryTree::ValueType(const std::u16string& path,
                                                        const std::u16string& name) {
  const SimRegKeyNode* node = Find(path);
  if (node == nullptr) return std::nullopt;
  const auto it = node->values.find(UpperCase(name));
  if (it == node->values.end()) return std::nullopt;
  return it->second.second.type;
}

// Returns an empty string for a missing key. The first line carries only the node's own name, so
// dumping HKLM\SOFTWARE\X prints lines that start with "X".
std::string SimRegistryTree::Dump(const std::u16string& path) {
  const SimRegKeyNode* node = Find(path);
  if (node == nullptr) return "";
  std::string out;
  DumpNode(*node, node->name, out);
  return out;
}

}  // namespace qoz::sim
