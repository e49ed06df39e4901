#include "platform/sim/SimFileSystem.h"

#include <algorithm>
#include <stdexcept>

#include "base/Text.h"

namespace qoz::sim {
namespace {

using port::fileerr::kBadNetName;
using port::fileerr::kBadNetPath;
using port::fileerr::kDirectory;
using port::fileerr::kDirNotEmpty;
using port::fileerr::kFileExists;
using port::fileerr::kLockViolation;
using port::fileerr::kNegativeSeek;
using port::fileerr::kNotSameDevice;
using port::fileerr::kSharingViolation;

constexpr std::size_t kLongPathLimit = 32767;
// More reparse hops than this in one lookup fail as unresolvable, which also ends junction loops.
constexpr int kMaxReparseHops = 31;
// The access bits that can conflict in sharing checks; a handle with none of them never conflicts
// with anything.
constexpr std::uint32_t kDataAccess =
    port::kGenericRead | port::kGenericWrite | port::kAccessDelete;
// Only these attribute bits can be set by callers; other bits in a request are dropped.
constexpr std::uint32_t kSettableAttributes = 0x1 | 0x2 | 0x4 | 0x20 | 0x100 | 0x1000 | 0x2000;

bool IsInvalidNameChar(char16_t c, bool wildcards) {
  // Control characters are always invalid; '*' and '?' are allowed only when wildcards is set,
  // which ParsePath grants to the last name of a search alone.
  if (c < 0x20) return true;
  switch (c) {
    case u'<':
    case u'>':
    case u':':
    case u'"':
    case u'|':
    case u'/':
    case u'\\':
      return true;
    case u'*':
    case u'?':
      return !wildcards;
    default:
      return false;
  }
}

// Splits at backslashes; empty names (doubled separators) are kept as empty strings.
std::vector<std::u16string> SplitNames(std::u16string_view text) {
  // "a\\b" gives a, an empty name and b; a trailing backslash gives a final empty name.
  std::vector<std::u16string> names;
  std::size_t from = 0;
  while (true) {
    const std::size_t next = text.find(u'\\', from);
    names.emplace_back(
        text.substr(from, next == std::u16string_view::npos ? text.npos : next - from));
    if (next == std::u16string_view::npos) break;
    from = next + 1;
  }
  return names;
}

// Used on a Win32 final name: "name. " becomes "name", and "..." becomes empty, which ParsePath
// then drops.
std::u16string TrimTrailingDotsAndBlanks(std::u16string name) {
  while (!name.empty() && (name.back() == u'.' || name.back() == u' ')) name.pop_back();
  return name;
}

// Splits the 64-bit content size into the two 32-bit halves that find and information records use;
// folders report 0.
std::uint32_t DataSize(const SimNode& node, bool high) {
  if (node.isFolder) return 0;
  const auto size = static_cast<std::uint64_t>(node.content.size());
  return static_cast<std::uint32_t>(high ? size >> 32 : size & 0xFFFFFFFFu);
}

port::FindData FindDataOf(const SimNode& node, const std::u16string& name) {
  port::FindData data;
  data.attributes = node.ReportedAttributes();
  data.fileSizeHigh = DataSize(node, true);
  data.fileSizeLow = DataSize(node, false);
  data.fileName = name;
  // The dot entries report no short name; others report the node's, which is empty when none was
  // generated.
  data.alternateFileName = name == u"." || name == u".." ? u"" : node.shortName;
  if (node.IsReparsePoint())
    data.reserved0 = node.isFolder ? kReparseTagMountPoint : kReparseTagSymlink;
  return data;
}

// Whether an open with `access` and `shareMode` is compatible with every handle open now.
bool SharingAllows(const SimNode& node, std::uint32_t access, std::uint32_t shareMode) {
  // An open without data access is compatible with everything, and handles already open without it
  // are skipped below.
  if ((access & kDataAccess) == 0) return true;
  for (const SimOpenFile* open : node.opens) {
    if ((open->access & kDataAccess) == 0) continue;
    // The check runs both ways: each open handle must share what the new request asks, and the new
    // share mode must share what each open handle holds. A reader that shares only read blocks a
    // new writer, and a new reader that shares only read is blocked by an open writer.
    if ((access & port::kGenericRead) && !(open->shareMode & port::kFileShareRead)) return false;
    if ((access & port::kGenericWrite) && !(open->shareMode & port::kFileShareWrite)) return false;
    if ((access & port::kAccessDelete) && !(open->shareMode & port::kFileShareDelete)) return false;
    if ((open->access & port::kGenericRead) && !(shareMode & port::kFileShareRead)) return false;
    if ((open->access & port::kGenericWrite) && !(shareMode & port::kFileShareWrite)) return false;
    if ((open->access & port::kAccessDelete) && !(shareMode & port::kFileShareDelete)) return false;
  }
  return true;
}

bool Overlaps(const std::vector<SimRangeLock>& locks, std::uint64_t offset, std::uint64_t length) {
  // Ranges are half-open: a lock at offset 10 with length 5 covers 10 to 14, so access starting at
  // 15 passes; a zero-length access never overlaps.
  for (const auto& lock : locks)
    if (length > 0 && offset < lock.offset + lock.length && lock.offset < offset + length)
      return true;
  return false;
}

// True when folder is the node itself or any of its ancestors.
bool IsInside(const SimNode* node, const SimNode* folder) {
  for (; node != nullptr; node = node->parent)
    if (node == folder) return true;
  return false;
}

// Whether anything below the folder is open.
bool HasOpenBelow(const SimNode& folder) {
  // Recurses through the whole subtree; handles on the folder itself are not counted.
  for (const auto& [key, child] : folder.children)
    if (!child->opens.empty() || HasOpenBelow(*child)) return true;
  return false;
}

const SimNode* RootOf(const SimNode* node) {
  while (node->parent != nullptr) node = node->parent;
  return node;
}

// --- Directory search patterns ---------------------------------------------------------------

// The pattern's elements after the system's rewriting: "?" is DOS_QM, "*" before "." is
// DOS_STAR, "." before "?", "*" or the end is DOS_DOT.
enum class Token { kChar, kStar, kQm, kDosStar, kDosQm, kDosDot };
struct Element {
  Token token;
  char16_t c;
};

// Upper-cases the pattern so matching ignores case, then rewrites by neighbour: in "*.TXT" the
// star becomes DOS_STAR, in "A.*" the dot becomes DOS_DOT and the star stays a plain star.
// Token::kQm is never produced, since every '?' becomes DOS_QM.
std::vector<Element> Compile(std::u16string_view pattern) {
  const std::u16string upper = UpperCase(pattern);
  std::vector<Element> elements;
  for (std::size_t j = 0; j < upper.size(); ++j) {
    const char16_t c = upper[j];
    const char16_t next = j + 1 < upper.size() ? upper[j + 1] : u'\0';
    if (c == u'?') {
      elements.push_back({Token::kDosQm, 0});
    } else if (c == u'*') {
      elements.push_back({next == u'.' ? Token::kDosStar : Token::kStar, 0});
    } else if (c == u'.' && (next == u'?' || next == u'*' || next == u'\0')) {
      elements.push_back({Token::kDosDot, 0});
    } else {
      elements.push_back({Token::kChar, c});
    }
  }
  return elements;
}

// FsRtlIsNameInExpression as a set of states over the pattern, one step per character.
bool Match(const std::vector<Element>& expr, std::u16string_view nameText) {
  // states[i] means the first i elements have matched the name read so far; each character moves
  // every live state, and the name matches when state m is live after the last character.
  const std::u16string name = UpperCase(nameText);
  const std::size_t lastDot = name.rfind(u'.');
  const std::size_t m = expr.size();
  std::vector<char> states(m + 1, 0), next(m + 1, 0);
  // Moves that consume nothing: a star may match nothing, DOS_QM may match nothing before a dot or
  // at the end, and DOS_DOT may match nothing only at the end, which is why "*." matches names
  // without an extension.
  auto close = [&](std::vector<char>& s, std::size_t at) {
    const bool atEnd = at >= name.size();
    const bool atDot = !atEnd && name[at] == u'.';
    for (std::size_t i = 0; i < m; ++i) {
      if (!s[i]) continue;
      switch (expr[i].token) {
        case Token::kStar:
        case Token::kDosStar:
          s[i + 1] = 1;
          break;
        case Token::kDosQm:
          if (atEnd || atDot) s[i + 1] = 1;
          break;
        case Token::kDosDot:
          if (atEnd) s[i + 1] = 1;
          break;
        default:
          break;
      }
    }
  };
  states[0] = 1;
  close(states, 0);
  for (std::size_t at = 0; at < name.size(); ++at) {
    const char16_t c = name[at];
    std::fill(next.begin(), next.end(), 0);
    bool any = false;
    for (std::size_t i = 0; i < m; ++i) {
      if (!states[i]) continue;
      const Element& e = expr[i];
      switch (e.token) {
        case Token::kChar:
          if (e.c == c) next[i + 1] = 1;
          break;
        case Token::kQm:
          next[i + 1] = 1;
          break;
        case Token::kStar:
          next[i] = 1;
          break;
        case Token::kDosStar:
          // DOS_STAR cannot consume the name's last dot, so in "*.TXT" it stops where the
          // extension begins.
          if (!(c == u'.' && at == lastDot)) next[i] = 1;
          break;
        case Token::kDosQm:
          // DOS_QM matches any single character except a dot.
          if (c != u'.') next[i + 1] = 1;
          break;
        case Token::kDosDot:
          if (c == u'.') next[i + 1] = 1;
          break;
      }
    }
    close(next, at + 1);
    for (char s : next) any = any || s;
    // With no live state left no continuation can match, so the walk stops early.
    if (!any) return false;
    states.swap(next);
  }
  return states[m] != 0;
}

// Letters, digits and the listed punctuation are the characters allowed in an 8.3 name.
bool IsShortNameChar(char16_t c) {
  if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) return true;
  return std::u16string_view(u"$%'-_@~`!(){}^#&").find(c) != std::u16string_view::npos;
}

// A name already in 8.3 form needs no separate short name: one to eight base characters,
// optionally a dot and one to three extension characters, all legal. "README.TXT" passes;
// "readme.text" fails on its extension, and "a.b.c" fails because its extension holds a dot.
bool IsShortName(std::u16string_view name) {
  if (name == u"." || name == u"..") return true;
  const std::size_t dot = name.find(u'.');
  const std::u16string_view base = name.substr(0, dot);
  const std::u16string_view ext =
      dot == std::u16string_view::npos ? std::u16string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::u16string_view::npos && ext.empty()) return false;
  for (char16_t c : base)
    if (!IsShortNameChar(c)) return false;
  for (char16_t c : ext)
    if (!IsShortNameChar(c)) return false;
  return true;
}

// Keeps up to limit characters: blanks and dots are dropped, characters from 0x80 up and illegal
// ones become '_', the rest are upper-cased. "my file" with limit 8 gives "MYFILE".
std::u16string ShortPart(std::u16string_view text, std::size_t limit) {
  std::u16string out;
  for (char16_t c : text) {
    if (out.size() >= limit) break;
    if (c == u' ' || c == u'.') continue;
    if (c >= 0x80) {
      out += u'_';
      continue;
    }
    const char16_t u = UpperCase(std::u16string(1, c))[0];
    out += IsShortNameChar(u) ? u : u'_';
  }
  return out;
}

}  // namespace

// --- Nodes and handles -----------------------------------------------------------------------

std::uint32_t SimNode::ReportedAttributes() const {
  // The directory and reparse bits come from the node rather than from stored attributes; a file
  // with no bits reports the normal attribute, which a folder never does.
  std::uint32_t a = attributes;
  if (isFolder) a |= kAttributeDirectory;
  if (IsReparsePoint()) a |= kAttributeReparsePoint;
  if (!isFolder && a == 0) a = kAttributeNormal;
  return a;
}

SimOpenFile::SimOpenFile(SimFileSystem& fs, SimNode& n, std::uint32_t a, std::uint32_t s)
    : files(fs), node(&n), access(a), shareMode(s) {
  // Registering here is what sharing checks and delete-pending rely on; the destructor unregisters
  // through Closed.
  node->opens.push_back(this);
}

SimOpenFile::~SimOpenFile() { files.Closed(*this); }

void SimFileSystem::Closed(SimOpenFile& file) {
  SimNode* node = file.node;
  std::erase(node->opens, &file);
  // When the last handle of a delete-pending node closes, the node is detached and the returned
  // owner dropped, so the node is destroyed; a root is never detached.
  if (node->deletePending && node->opens.empty() && node->parent != nullptr) Detach(*node);
}

// Every file system starts with a C: drive.
SimFileSystem::SimFileSystem() { AddDrive(u'C'); }

SimFileSystem::~SimFileSystem() = default;

void SimFileSystem::AddDrive(char16_t letter) {
  // Drive roots are keyed as an upper-case letter and a colon, the same form ParsePath gives as a
  // root, so Root finds them.
  const std::u16string key = UpperCase(std::u16string(1, letter)) + u":";
  auto root = std::make_unique<SimNode>();
  root->name = key;
  root->isFolder = true;
  root->attributes = kAttributeDirectory;
  roots_[key] = std::move(root);
}

void SimFileSystem::AddShare(const std::u16string& uncRoot) {
  const std::u16string upper = UpperCase(uncRoot);
  // The server's end is searched from index 2, past the leading backslashes; the server is
  // remembered so Locate can tell an unknown share on a known server from an unknown server.
  const std::size_t serverEnd = upper.find(u'\\', 2);
  if (upper.substr(0, 2) != u"\\\\" || serverEnd == std::u16string::npos)
    throw std::invalid_argument("a share is \\\\server\\share");
  servers_.insert(upper.substr(0, serverEnd));
  auto root = std::make_unique<SimNode>();
  // The root keeps its name as given but is keyed upper-cased.
  root->name = uncRoot;
  root->isFolder = true;
  root->attributes = kAttributeDirectory;
  roots_[upper] = std::move(root);
}

SimNode* SimFileSystem::Root(const std::u16string& key) {
  const auto it = roots_.find(key);
  return it == roots_.end() ? nullptr : it->second.get();
}

SimNode* SimFileSystem::Child(SimNode& folder, const std::u16string& name) {
  // Long names are found by key; only a name with '~' can be a generated short name, so the scan
  // over short names is skipped otherwise.
  const auto it = folder.children.find(UpperCase(name));
  if (it != folder.children.end()) return it->second.get();
  if (name.find(u'~') == std::u16string::npos) return nullptr;
  const std::u16string upper = UpperCase(name);
  for (auto& [key, child] : folder.children)
    if (!child->shortName.empty() && UpperCase(child->shortName) == upper) return child.get();
  return nullptr;
}

SimNode& SimFileSystem::Insert(SimNode& folder, std::unique_ptr<SimNode> node) {
  node->parent = &folder;
  // Short names are kept unique per folder through shortNamesInUse; with generation off, a node
  // inserted again loses any short name it had.
  if (generateShortNames) {
    node->shortName = ShortNameFor(node->name, folder.shortNamesInUse);
    if (!node->shortName.empty()) folder.shortNamesInUse.insert(UpperCase(node->shortName));
  } else {
    node->shortName.clear();
  }
  // A node already under the same key would be replaced and destroyed, so callers detach it or
  // check for it first.
  auto& slot = folder.children[UpperCase(node->name)];
  slot = std::move(node);
  return *slot;
}

std::unique_ptr<SimNode> SimFileSystem::Detach(SimNode& node) {
  SimNode* folder = node.parent;
  const auto it = folder->children.find(UpperCase(node.name));
  // The caller receives ownership; discarding it destroys the node and its whole subtree. The node
  // must have a parent.
  std::unique_ptr<SimNode> owned = std::move(it->second);
  folder->children.erase(it);
  if (!owned->shortName.empty()) folder->shortNamesInUse.erase(UpperCase(owned->shortName));
  owned->parent = nullptr;
  return owned;
}

// --- Paths ---------------------------------------------------------------------------------

Result<SimPath> SimFileSystem::ParsePath(const std::u16string& path,
                                         const std::u16string& currentDirectory,
                                         std::size_t maxLength, bool wildcards,
                                         std::uint32_t tooLongError) const {
  using R = Result<SimPath>;
  // An empty path fails before any parsing.
  if (path.empty()) return R::Failure(winerr::kPathNotFound);
  SimPath out;
  std::u16string rest;  // the names after the root
  if (path.rfind(u"\\\\?\\", 0) == 0) {
    out.prefixed = true;
    std::u16string body = path.substr(4);
    // "\\?\UNC\srv\data\x" gives the root "\\SRV\DATA" and the rest "x"; without a share separator
    // the rest is empty.
    if (UpperCase(body.substr(0, 4)) == u"UNC\\") {
      body = body.substr(4);
      const std::size_t serverEnd = body.find(u'\\');
      if (serverEnd == std::u16string::npos || serverEnd == 0)
        return R::Failure(winerr::kInvalidName);
      const std::size_t shareEnd = body.find(u'\\', serverEnd + 1);
      out.root = u"\\\\" + UpperCase(body.substr(0, shareEnd));
      rest = shareEnd == std::u16string::npos ? u"" : body.substr(shareEnd + 1);
    } else if (body.size() >= 2 && body[1] == u':') {
      out.root = UpperCase(body.substr(0, 2));
      if (body.size() > 2 && body[2] != u'\\') return R::Failure(winerr::kInvalidName);
      rest = body.size() > 3 ? body.substr(3) : u"";
    } else {
      return R::Failure(winerr::kInvalidName);
    }
    // The whole path, prefix included, is held to the long limit; maxLength does not apply to this
    // form.
    if (path.size() > kLongPathLimit) return R::Failure(tooLongError);
    if (!rest.empty() && rest.back() == u'\\') {
      out.trailingSeparator = true;
      rest.pop_back();
    }
    if (!rest.empty()) {
      out.parts = SplitNames(rest);
      for (const auto& name : out.parts)
        if (name.empty() || name == u"." || name == u"..") return R::Failure(winerr::kInvalidName);
    }
  } else {
    // The Win32 form: make it a full path, then normalise it.
    std::u16string full = path;
    std::replace(full.begin(), full.end(), u'/', u'\\');
    if (full.size() >= 2 && full[0] == u'\\' && full[1] == u'\\') {
      // A network path.
    } else if (full.size() >= 2 && full[1] == u':') {
      // A drive-relative path resolves against the current folder when it is on that drive, else
      // against that drive's root: with current folder "C:\w", "C:x" becomes "C:\w\x" and "D:x"
      // becomes "D:\x".
      if (full.size() == 2 || full[2] != u'\\') {
        const bool sameDrive =
            UpperCase(currentDirectory.substr(0, 2)) == UpperCase(full.substr(0, 2));
        std::u16string base = sameDrive ? currentDirectory : full.substr(0, 2) + u"\\";
        if (base.back() != u'\\') base += u'\\';
        full = base + full.substr(2);
      }
    } else if (!full.empty() && full[0] == u'\\') {
      // A rooted path without a drive takes the current folder's drive: "\x" with "C:\w" becomes
      // "C:\x".
      full = currentDirectory.substr(0, 2) + full;
    } else {
      std::u16string base = currentDirectory;
      if (base.empty() || base.back() != u'\\') base += u'\\';
      full = base + full;
    }
    std::size_t namesFrom = 0;
    if (full.rfind(u"\\\\", 0) == 0) {
      const std::size_t serverEnd = full.find(u'\\', 2);
      // An empty server, or a server with no share after it, fails as a bad network path.
      if (serverEnd == std::u16string::npos || serverEnd == 2) return R::Failure(kBadNetPath);
      const std::size_t shareEnd = full.find(u'\\', serverEnd + 1);
      out.root = UpperCase(full.substr(0, shareEnd));
      namesFrom = shareEnd == std::u16string::npos ? full.size() : shareEnd + 1;
    } else {
      out.root = UpperCase(full.substr(0, 2));
      namesFrom = 3;
    }
    const std::u16string names = namesFrom < full.size() ? full.substr(namesFrom) : u"";
    out.trailingSeparator = !names.empty() && names.back() == u'\\';
    std::vector<std::u16string> parts;
    if (!names.empty()) {
      for (auto& name : SplitNames(names)) {
        if (name.empty() || name == u".") continue;
        // ".." drops the previous name but never climbs above the root: "C:\..\a" keeps only a.
        if (name == u"..") {
          if (!parts.empty()) parts.pop_back();
          continue;
        }
        parts.push_back(std::move(name));
      }
    }
    // A search keeps its pattern as written ("*." stays "*.").
    if (!parts.empty() && !out.trailingSeparator && !wildcards) {
      parts.back() = TrimTrailingDotsAndBlanks(parts.back());
      if (parts.back().empty()) parts.pop_back();
    }
    out.parts = std::move(parts);
    // The normalised full path must fit MAX_PATH.
    std::size_t length = out.root.size();
    for (const auto& name : out.parts) length += 1 + name.size();
    // The root alone or a trailing separator adds one character. "C:\a\b" counts 2 + 2 + 2 = 6;
    // the check fails at length equal to maxLength, so with 260 the longest accepted is 259.
    if (out.parts.empty() || out.trailingSeparator) length += 1;
    if (length >= maxLength) return R::Failure(tooLongError);
  }
  for (std::size_t i = 0; i < out.parts.size(); ++i) {
    const bool last = i + 1 == out.parts.size();
    for (char16_t c : out.parts[i])
      if (IsInvalidNameChar(c, wildcards && last)) return R::Failure(winerr::kInvalidName);
  }
  return R::Success(std::move(out));
}

SimLocation SimFileSystem::Locate(const SimPath& path) {
  SimLocation at;
  SimNode* node = Root(path.root);
  if (node == nullptr) {
    // An unknown drive is a missing path; for a UNC root, a known server with an unknown share is
    // a bad net name and an unknown server a bad net path.
    if (path.root.size() == 2) {
      at.error = winerr::kPathNotFound;
    } else {
      const std::size_t serverEnd = path.root.find(u'\\', 2);
      at.error = servers_.count(path.root.substr(0, serverEnd)) ? kBadNetName : kBadNetPath;
    }
    return at;
  }
  if (path.parts.empty()) {
    at.node = node;
    return at;
  }
  int hops = 0;
  // Every name but the last must be a folder. Folder reparse points met on the way are followed,
  // with hops counted across the whole walk, so a chain or loop longer than kMaxReparseHops fails.
  for (std::size_t i = 0; i + 1 < path.parts.size(); ++i) {
    SimNode* child = Child(*node, path.parts[i]);
    while (child != nullptr && child->isFolder && child->IsReparsePoint()) {
      if (++hops > kMaxReparseHops) {
        at.error = 1921;  // ERROR_CANT_RESOLVE_FILENAME
        return at;
      }
      // Find parses and locates the target from scratch, and may follow further reparse points on
      // its way.
      child = Find(child->reparseTarget);
    }
    if (child == nullptr || !child->isFolder) {
      at.error = winerr::kPathNotFound;
      return at;
    }
    node = child;
  }
  // The last name is looked up but not followed; parent and name stay set even when it is missing,
  // so creating callers know where to insert.
  at.parent = node;
  at.name = path.parts.back();
  at.node = Child(*node, at.name);
  if (at.node == nullptr) {
    at.error = winerr::kFileNotFound;
  } else if (path.trailingSeparator && !at.node->isFolder) {
    at.node = nullptr;
    at.error = winerr::kInvalidName;
  }
  return at;
}

// --- Files ----------------------------------------------------------------------------------

Result<std::shared_ptr<SimOpenFile>> SimFileSystem::Open(const SimPath& path, std::uint32_t access,
                                                         std::uint32_t shareMode,
                                                         std::uint32_t disposition,
                                                         std::uint32_t flagsAndAttributes) {
  using R = Result<std::shared_ptr<SimOpenFile>>;
  // Dispositions form a contiguous range from create-new to truncate-existing; anything outside
  // fails before any lookup.
  if (disposition < port::kCreateNew || disposition > port::kTruncateExisting)
    return R::Failure(winerr::kInvalidParameter);
  SimLocation at = Locate(path);
  // A missing last name passes on to the creating dispositions; any other lookup error fails here.
  if (at.node == nullptr && at.error != winerr::kFileNotFound) return R::Failure(at.error);
  // A root, which has no names, cannot be opened as a file.
  if (path.parts.empty()) return R::Failure(winerr::kAccessDenied);
  SimNode* node = at.node;
  // A link at the end opens its target, unless the link itself is asked for.
  const bool backupSemantics = (flagsAndAttributes & port::kFileFlagBackupSemantics) != 0;
  if (!(flagsAndAttributes & port::kFileFlagOpenReparsePoint)) {
    // File links are followed unless the reparse point itself is asked for, and folder links only
    // with backup semantics; otherwise a junction is the node opened, and without backup semantics
    // it then fails as a folder.
    for (int hops = 0;
         node != nullptr && node->IsReparsePoint() && (!node->isFolder || backupSemantics);
         ++hops) {
      if (hops > kMaxReparseHops) return R::Failure(1921);
      node = Find(node->reparseTarget);
      // A dangling link fails as not found, even for the creating dispositions.
      if (node == nullptr) return R::Failure(winerr::kFileNotFound);
    }
  }
  const bool writes = (access & port::kGenericWrite) != 0;
  if (node != nullptr && node->isFolder) {
    // Only backup semantics open a folder, and only one that is there.
    if (!backupSemantics) return R::Failure(winerr::kAccessDenied);
    if (disposition == port::kCreateNew) return R::Failure(winerr::kAlreadyExists);
    if (disposition != port::kOpenExisting && disposition != port::kOpenAlways)
      return R::Failure(winerr::kAccessDenied);
    if (node->deletePending) return R::Failure(winerr::kAccessDenied);
    if (!SharingAllows(*node, access, shareMode)) return R::Failure(kSharingViolation);
    // A process's working folder is open with read and write shared, not deletion.
    if ((access & port::kAccessDelete) && isWorkingFolder && isWorkingFolder(*node))
      return R::Failure(kSharingViolation);
    return R::Success(std::make_shared<SimOpenFile>(*this, *node, access, shareMode));
  }
  if (node != nullptr) {
    if (node->deletePending) return R::Failure(winerr::kAccessDenied);
    if (disposition == port::kCreateNew) return R::Failure(kFileExists);
    const bool truncates =
        disposition == port::kCreateAlways || disposition == port::kTruncateExisting;
    // Writing to or truncating a read-only file is refused before sharing is checked.
    if ((writes || truncates) && (node->attributes & kAttributeReadOnly))
      return R::Failure(winerr::kAccessDenied);
    if (disposition == port::kCreateAlways) {
      // Replacing a hidden or system file needs those attributes in the request.
      const std::uint32_t keep = node->attributes & (kAttributeHidden | kAttributeSystem);
      if ((flagsAndAttributes & keep) != keep) return R::Failure(winerr::kAccessDenied);
    }
    // Any write or truncate is refused while Held reports the node, even when share modes would
    // allow it.
    if ((writes || truncates) && Held(*node)) return R::Failure(kSharingViolation);
    // Truncating counts as writing for sharing, even when only read access is asked for.
    if (!SharingAllows(*node, access | (truncates ? port::kGenericWrite : 0), shareMode))
      return R::Failure(kSharingViolation);
    if (truncates) {
      // New content: whatever the old executable carried goes with its bytes.
      node->content.clear();
      node->lastWriteTime = Now();
      node->versionResource.reset();
      node->image = {};
      if (disposition == port::kCreateAlways)
        node->attributes = (node->attributes & (kAttributeHidden | kAttributeSystem)) |
                           (flagsAndAttributes & kSettableAttributes) | kAttributeArchive;
    }
  } else {
    if (disposition == port::kOpenExisting || disposition == port::kTruncateExisting)
      return R::Failure(winerr::kFileNotFound);
    // A new file cannot be created inside a junction or inside a folder that is being deleted.
    if (at.parent->IsReparsePoint() || at.parent->deletePending)
      return R::Failure(winerr::kAccessDenied);
    auto created = std::make_unique<SimNode>();
    created->name = at.name;
    created->attributes = (flagsAndAttributes & kSettableAttributes) | kAttributeArchive;
    created->lastWriteTime = Now();
    // Insert also gives the new file a short name when generation is on.
    node = &Insert(*at.parent, std::move(created));
  }
  return R::Success(std::make_shared<SimOpenFile>(*this, *node, access, shareMode));
}

Result<std::uint32_t> SimFileSystem::Read(SimOpenFile& file, std::uint8_t* buffer,
                                          std::uint32_t count) {
  using R = Result<std::uint32_t>;
  if (file.node->isFolder) return R::Failure(winerr::kInvalidFunction);
  if (!(file.access & port::kGenericRead)) return R::Failure(winerr::kAccessDenied);
  const auto& content = file.node->content;
  const auto size = static_cast<std::int64_t>(content.size());
  // Reading at or past the end returns 0 bytes rather than an error, so end of file shows as a
  // zero count.
  const std::int64_t available = file.position >= size ? 0 : size - file.position;
  const auto n = static_cast<std::uint32_t>(std::min<std::int64_t>(available, count));
  // Only the bytes actually read are checked against locks, so a zero-byte read at a locked offset
  // succeeds.
  if (Overlaps(file.node->locks, static_cast<std::uint64_t>(file.position), n))
    return R::Failure(kLockViolation);
  std::copy_n(content.begin() + file.position, n, buffer);
  file.position += n;
  return R::Success(n);
}

Result<std::uint32_t> SimFileSystem::Write(SimOpenFile& file, const std::uint8_t* data,
                                           std::uint32_t count) {
  using R = Result<std::uint32_t>;
  if (file.node->isFolder) return R::Failure(winerr::kInvalidFunction);
  if (!(file.access & port::kGenericWrite)) return R::Failure(winerr::kAccessDenied);
  if (Overlaps(file.node->locks, static_cast<std::uint64_t>(file.position), count))
    return R::Failure(kLockViolation);
  auto& content = file.node->content;
  const auto end = static_cast<std::size_t>(file.position) + count;
  // Writing past the end grows the content and zero-fills any gap: 2 bytes at position 10 of a
  // 4-byte file give 12 bytes, with bytes 4 to 9 zero.
  if (content.size() < end) content.resize(end, 0);
  std::copy_n(data, count, content.begin() + file.position);
  file.node->lastWriteTime = Now();
  file.position += count;
  // Every write marks the file for archiving.
  file.node->attributes |= kAttributeArchive;
  return R::Success(count);
}

Result<std::int64_t> SimFileSystem::Seek(SimOpenFile& file, std::int64_t distance,
                                         std::uint32_t method) {
  using R = Result<std::int64_t>;
  std::int64_t base = 0;
  // Only current and end have a base to add to; beginning stays 0, and any other method fails.
  if (method == port::kFileCurrent)
    base = file.position;
  else if (method == port::kFileEnd)
    base = static_cast<std::int64_t>(file.node->content.size());
  else if (method != port::kFileBegin)
    return R::Failure(winerr::kInvalidParameter);
  // A result below 0 fails and leaves the position unchanged; a position past the end is allowed,
  // and only later reads and writes see it.
  if (base + distance < 0) return R::Failure(kNegativeSeek);
  file.position = base + distance;
  return R::Success(file.position);
}

port::ByHandleFileInformation SimFileSystem::Information(const SimOpenFile& file) const {
  const SimNode& node = *file.node;
  port::ByHandleFileInformation info;
  info.attributes = node.ReportedAttributes();
  info.fileSizeHigh = DataSize(node, true);
  info.fileSizeLow = DataSize(node, false);
  // Hard links are not modelled, so every node reports one link.
  info.numberOfLinks = 1;
  // A serial number of the volume's own: its root's name, hashed.
  for (char16_t c : RootOf(&node)->name) info.volumeSerialNumber = info.volumeSerialNumber * 31 + c;
  return info;
}

Result<std::u16string> SimFileSystem::FinalPath(const SimNode& node) const {
  using R = Result<std::u16string>;
  std::vector<const SimNode*> chain;
  const SimNode* at = &node;
  // Walks up to the topmost ancestor collecting nodes; a node whose top is not a registered root,
  // such as a detached one, fails as not found.
  for (; at->parent != nullptr; at = at->parent) chain.push_back(at);
  const auto root = roots_.find(UpperCase(at->name));
  if (root == roots_.end() || root->second.get() != at) return R::Failure(winerr::kFileNotFound);
  std::u16string path =
      StartsWith(at->name, u"\\\\") ? u"\\\\?\\UNC\\" + at->name.substr(2) : u"\\\\?\\" + at->name;
  if (chain.empty()) path += u'\\';
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) path += u"\\" + (*it)->name;
  return R::Success(std::move(path));
}

Status SimFileSystem::SetDisposition(SimOpenFile& file, bool deleteFile) {
  // Needs a handle opened with delete access; with it, clearing the mark always succeeds.
  if (!(file.access & port::kAccessDelete)) return Status::Failure(winerr::kAccessDenied);
  SimNode& node = *file.node;
  if (!deleteFile) {
    node.deletePending = false;
    return Status::Success();
  }
  if (node.parent == nullptr) return Status::Failure(winerr::kAccessDenied);
  if (node.attributes & kAttributeReadOnly) return Status::Failure(winerr::kAccessDenied);
  if (node.isFolder) {
    // A junction goes by itself; its target stays as it is.
    if (!node.IsReparsePoint() && !node.children.empty()) return Status::Failure(kDirNotEmpty);
  } else if (Held(node)) {
    return Status::Failure(winerr::kAccessDenied);
  }
  // The node is only marked here; Closed detaches it when its last handle goes.
  node.deletePending = true;
  return Status::Success();
}

Result<port::FileAttributeData> SimFileSystem::Attributes(const SimPath& path) {
  using R = Result<port::FileAttributeData>;
  const SimLocation at = Locate(path);
  if (at.node == nullptr) return R::Failure(at.error);
  port::FileAttributeData data;
  data.attributes = at.node->ReportedAttributes();
  data.fileSizeHigh = DataSize(*at.node, true);
  data.fileSizeLow = DataSize(*at.node, false);
  data.lastWriteTime = at.node->lastWriteTime;
  return R::Success(data);
}

Status SimFileSystem::SetAttributes(const SimPath& path, std::uint32_t attributes) {
  const SimLocation at = Locate(path);
  if (at.node == nullptr) return Status::Failure(at.error);
  if (at.node->deletePending) return Status::Failure(winerr::kAccessDenied);
  // Attributes are replaced, not merged: unsettable bits in the request are dropped, and a folder
  // keeps its directory bit.
  at.node->attributes =
      (attributes & kSettableAttributes) | (at.node->isFolder ? kAttributeDirectory : 0);
  return Status::Success();
}

Status SimFileSystem::DeleteFile(const SimPath& path) {
  const SimLocation at = Locate(path);
  if (at.node == nullptr) return Status::Failure(at.error);
  SimNode& node = *at.node;
  if (node.isFolder || node.parent == nullptr) return Status::Failure(winerr::kAccessDenied);
  if (node.deletePending) return Status::Failure(winerr::kAccessDenied);
  if (node.attributes & kAttributeReadOnly) return Status::Failure(winerr::kAccessDenied);
  if (Held(node)) return Status::Failure(winerr::kAccessDenied);
  if (!SharingAllows(node, port::kAccessDelete,
                     port::kFileShareRead | port::kFileShareWrite | port::kFileShareDelete))
    return Status::Failure(kSharingViolation);
  // With other handles open, all of them sharing delete, the file is only marked and Closed
  // removes it when the last one closes; otherwise it is detached and destroyed now.
  if (!node.opens.empty()) {
    node.deletePending = true;
    return Status::Success();
  }
  Detach(node);
  return Status::Success();
}

Status SimFileSystem::RemoveFolder(const SimPath& path) {
  const SimLocation at = Locate(path);
  if (at.node == nullptr) return Status::Failure(at.error);
  SimNode& node = *at.node;
  // A file passed here fails with kDirectory.
  if (!node.isFolder) return Status::Failure(kDirectory);
  if (node.parent == nullptr) return Status::Failure(winerr::kAccessDenied);
  if (node.attributes & kAttributeReadOnly) return Status::Failure(winerr::kAccessDenied);
  // A junction goes by itself; its target stays as it is.
  if (!node.IsReparsePoint() && !node.children.empty()) return Status::Failure(kDirNotEmpty);
  // A folder that some process works in cannot be removed; without an isWorkingFolder callback
  // this check is skipped.
  if (isWorkingFolder && isWorkingFolder(node)) return Status::Failure(kSharingViolation);
  if (node.deletePending) return Status::Failure(winerr::kAccessDenied);
  if (!SharingAllows(node, port::kAccessDelete,
                     port::kFileShareRead | port::kFileShareWrite | port::kFileShareDelete))
    return Status::Failure(kSharingViolation);
  if (!node.opens.empty()) {
    node.deletePending = true;
    return Status::Success();
  }
  Detach(node);
  return Status::Success();
}

Status SimFileSystem::CreateFolder(const SimPath& path) {
  const SimLocation at = Locate(path);
  if (at.node != nullptr) return Status::Failure(winerr::kAlreadyExists);
  // Only a missing last name inside an existing folder can be created; a missing parent keeps its
  // path-not-found error.
  if (at.error != winerr::kFileNotFound) return Status::Failure(at.error);
  if (at.parent->deletePending) return Status::Failure(winerr::kAccessDenied);
  auto created = std::make_unique<SimNode>();
  created->name = at.name;
  created->isFolder = true;
  created->attributes = kAttributeDirectory;
  created->lastWriteTime = Now();
  Insert(*at.parent, std::move(created));
  return Status::Success();
}

Status SimFileSystem::CopyFile(const SimPath& source, const SimPath& target, bool failIfExists) {
  SimLocation from = Locate(source);
  if (from.node == nullptr) return Status::Failure(from.error);
  SimNode* src = from.node;
  while (src != nullptr && !src->isFolder && src->IsReparsePoint()) src = Find(src->reparseTarget);
  if (src == nullptr) return Status::Failure(winerr::kFileNotFound);
  if (src->isFolder) return Status::Failure(winerr::kAccessDenied);
  if (!SharingAllows(*src, port::kGenericRead, port::kFileShareRead))
    return Status::Failure(kSharingViolation);
  const SimLocation to = Locate(target);
  if (to.node == nullptr && to.error != winerr::kFileNotFound) return Status::Failure(to.error);
  if (to.node != nullptr) {
    // Copying a file onto itself, including through a link, is a sharing violation.
    if (to.node == src) return Status::Failure(kSharingViolation);
    if (failIfExists) return Status::Failure(kFileExists);
    if (to.node->isFolder) return Status::Failure(winerr::kAccessDenied);
    if (to.node->attributes & (kAttributeReadOnly | kAttributeHidden))
      return Status::Failure(winerr::kAccessDenied);
    // The target must have no open handles at all, which is stricter than a share-mode check.
    if (Held(*to.node) || !to.node->opens.empty()) return Status::Failure(kSharingViolation);
    // Overwriting keeps the target node with its name and short name, and replaces its content,
    // write time, version resource, image and attributes.
    to.node->content = src->content;
    to.node->lastWriteTime = src->lastWriteTime;
    to.node->versionResource = src->versionResource;
    to.node->image = src->image;
    to.node->attributes = (src->attributes & kSettableAttributes) | kAttributeArchive;
    return Status::Success();
  }
  auto copy = std::make_unique<SimNode>();
  copy->name = to.name;
  copy->content = src->content;
  copy->lastWriteTime = src->lastWriteTime;
  copy->versionResource = src->versionResource;
  copy->image = src->image;
  copy->attributes = (src->attributes & kSettableAttributes) | kAttributeArchive;
  Insert(*to.parent, std::move(copy));
  return Status::Success();
}

Status SimFileSystem::MoveFile(const SimPath& source, const SimPath& target, std::uint32_t flags) {
  const SimLocation from = Locate(source);
  if (from.node == nullptr) return Status::Failure(from.error);
  SimNode& node = *from.node;
  if (node.parent == nullptr) return Status::Failure(winerr::kAccessDenied);
  if (!SharingAllows(node, port::kAccessDelete,
                     port::kFileShareRead | port::kFileShareWrite | port::kFileShareDelete))
    return Status::Failure(kSharingViolation);
  const SimLocation to = Locate(target);
  if (to.node == nullptr && to.error != winerr::kFileNotFound) return Status::Failure(to.error);
  // A target that is the source itself, reached for example by its short name, skips the replace
  // checks.
  if (to.node != nullptr && to.node != &node) {
    if (!(flags & port::kMoveFileReplaceExisting)) return Status::Failure(winerr::kAlreadyExists);
    if (to.node->isFolder || node.isFolder) return Status::Failure(winerr::kAccessDenied);
    if (to.node->attributes & kAttributeReadOnly) return Status::Failure(winerr::kAccessDenied);
    if (Held(*to.node)) return Status::Failure(winerr::kAccessDenied);
    if (!to.node->opens.empty()) return Status::Failure(kSharingViolation);
  }
  // Either way this is the folder that holds the target name.
  SimNode& targetFolder = to.node != nullptr ? *to.node->parent : *to.parent;
  // A folder cannot be moved into itself or anywhere below itself.
  if (node.isFolder && IsInside(&targetFolder, &node)) return Status::Failure(kSharingViolation);
  if (node.isFolder && HasOpenBelow(node)) return Status::Failure(winerr::kAccessDenied);
  const bool sameVolume = RootOf(&node) == RootOf(&targetFolder);
  if (!sameVolume) {
    // Across volumes only a file moves, and only when copying is allowed; the node itself moves
    // and is marked archive.
    if (node.isFolder || !(flags & port::kMoveFileCopyAllowed))
      return Status::Failure(kNotSameDevice);
    if (Held(node) || (node.attributes & kAttributeReadOnly))
      return Status::Failure(winerr::kAccessDenied);
  }
  // Replacing a file named by its 8.3 name keeps the long name of the file replaced.
  std::u16string name = to.name;
  if (to.node != nullptr && to.node != &node) {
    // Moving onto "LONGFI~1.TXT" that names "longfile.txt" stores the moved node as
    // "longfile.txt".
    if (UpperCase(to.node->name) != UpperCase(to.name)) name = to.node->name;
    Detach(*to.node);
  }
  std::unique_ptr<SimNode> moving = Detach(node);
  // The rename happens between Detach and Insert because children are keyed by name; Insert also
  // makes a fresh short name in the new folder.
  moving->name = name;
  if (!sameVolume) moving->attributes |= kAttributeArchive;
  Insert(targetFolder, std::move(moving));
  return Status::Success();
}

Result<std::vector<port::FindData>> SimFileSystem::Search(const SimPath& pattern) {
  using R = Result<std::vector<port::FindData>>;
  // A search needs a pattern name: a bare root fails as path not found when the root is unknown
  // and as file not found otherwise; a trailing separator also fails as file not found.
  if (pattern.parts.empty() || pattern.trailingSeparator)
    return R::Failure(pattern.parts.empty() && Root(pattern.root) == nullptr
                          ? winerr::kPathNotFound
                          : winerr::kFileNotFound);
  SimPath folderPath = pattern;
  folderPath.parts.pop_back();
  folderPath.trailingSeparator = false;
  SimLocation at = Locate(folderPath);
  SimNode* folder = at.node;
  // The searched folder's own link, or chain of links, is followed; a dangling one ends as path
  // not found.
  for (int hops = 0; folder != nullptr && folder->IsReparsePoint(); ++hops) {
    if (hops > kMaxReparseHops) return R::Failure(1921);
    folder = Find(folder->reparseTarget);
  }
  if (folder == nullptr || !folder->isFolder) return R::Failure(winerr::kPathNotFound);
  const std::u16string& last = pattern.parts.back();
  const std::vector<Element> expr = Compile(last);
  std::vector<port::FindData> found;
  // A folder below a root lists "." and ".." when the pattern matches them, with ".." carrying the
  // parent's data; a root lists neither.
  if (folder->parent != nullptr) {
    if (Match(expr, u".")) found.push_back(FindDataOf(*folder, u"."));
    if (Match(expr, u"..")) found.push_back(FindDataOf(*folder->parent, u".."));
  }
  for (const auto& [key, child] : folder->children) {
    // A child matches by its long or its short name but is always reported under its long name;
    // children come in the order of their upper-cased keys.
    if (Match(expr, child->name) || (!child->shortName.empty() && Match(expr, child->shortName)))
      found.push_back(FindDataOf(*child, child->name));
  }
  // No match is a not-found failure, not an empty success.
  if (found.empty()) return R::Failure(winerr::kFileNotFound);
  return R::Success(std::move(found));
}

Status SimFileSystem::ResetPermissions(const SimPath& path) {
  const SimLocation at = Locate(path);
  if (at.node == nullptr) return Status::Failure(at.error);
  at.node->permissionsReset = true;
  return Status::Success();
}

bool SimFileSystem::NameMatches(std::u16string_view pattern, std::u16string_view name) {
  return Match(Compile(pattern), name);
}

std::u16string SimFileSystem::ShortNameFor(std::u16string_view name,
                                           const std::set<std::u16string>& inUse) {
  // An 8.3-legal name gets no separate short name.
  if (IsShortName(name)) return u"";
  std::u16string_view text = name;
  while (!text.empty() && text.front() == u'.') text.remove_prefix(1);
  const std::size_t dot = text.rfind(u'.');
  std::u16string base = ShortPart(text.substr(0, dot), 8);
  const std::u16string ext =
      dot == std::u16string_view::npos ? u"" : ShortPart(text.substr(dot + 1), 3);
  if (base.empty()) base = u"_";
  const std::u16string suffix = ext.empty() ? u"" : u"." + ext;
  // Tries ~1 to ~4, cutting the base to leave room: "Long File Name.txt" gives "LONGFI~1.TXT", or
  // "LONGFI~2.TXT" when that is taken.
  for (int n = 1; n <= 4; ++n) {
    const std::u16string tail = u"~" + FromUtf8(std::to_string(n));
    const std::u16string candidate = base.substr(0, 8 - tail.size()) + tail + suffix;
    if (!inUse.count(candidate)) return candidate;
  }
  // Past four tries the system mixes a hash of the long name into the short one.
  std::uint32_t hash = 0;
  for (char16_t c : UpperCase(name)) hash = hash * 31 + c;
  for (int n = 1;; ++n) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string mixed = base.substr(0, 2);
    // Each further try steps the value by a fixed amount; a candidate is two base characters, four
    // hex digits of the value, then "~1" and the extension, and the loop ends only at a free one.
    const std::uint32_t value = hash + static_cast<std::uint32_t>(n - 1) * 0x1F3Du;
    for (int shift = 12; shift >= 0; shift -= 4) mixed += kHex[(value >> shift) & 0xF];
    const std::u16string candidate = mixed + u"~1" + suffix;
    if (!inUse.count(candidate)) return candidate;
  }
}

// --- Setup and inspection ---------------------------------------------------------------

Result<SimPath> SimFileSystem::SetupPath(const std::u16string& path) const {
  return ParsePath(path, u"C:\\", kLongPathLimit + 1);
}

SimNode* SimFileSystem::Find(const std::u16string& path) {
  // Only drive or UNC paths are looked up; relative text returns null rather than resolving
  // against C:\.
  if (path.size() < 2 || (path[1] != u':' && path.rfind(u"\\\\", 0) != 0)) return nullptr;
  const auto parsed = SetupPath(path);
  if (!parsed.ok()) return nullptr;
  // Locate follows folder links on the way but returns a link at the end as itself.
  return Locate(parsed.value).node;
}

SimNode& SimFileSystem::MakeFolders(const std::u16string& path) {
  const auto parsed = SetupPath(path);
  SimNode* node = parsed.ok() ? Root(parsed.value.root) : nullptr;
  if (node == nullptr) throw std::invalid_argument("not an absolute path on a known drive");
  for (const auto& part : parsed.value.parts) {
    SimNode* child = Child(*node, part);
    if (child == nullptr) {
      auto created = std::make_unique<SimNode>();
      created->name = part;
      created->isFolder = true;
      created->attributes = kAttributeDirectory;
      child = &Insert(*node, std::move(created));
    }
    while (child->isFolder && child->IsReparsePoint()) child = &MakeFolders(child->reparseTarget);
    if (!child->isFolder) throw std::invalid_argument("a file stands where a folder should");
    node = child;
  }
  return *node;
}

SimNode& SimFileSystem::PutFile(const std::u16string& path, std::vector<std::uint8_t> content) {
  const auto separator = path.rfind(u'\\');
  if (separator == std::u16string::npos) throw std::invalid_argument("no folder in path");
  SimNode& folder = MakeFolders(path.substr(0, separator));
  const std::u16string name = path.substr(separator + 1);
  SimNode* file = Child(folder, name);
  if (file != nullptr && file->isFolder)
    throw std::invalid_argument("a folder stands where a file should");
  if (file == nullptr) {
    auto created = std::make_unique<SimNode>();
    created->name = name;
    file = &Insert(folder, std::move(created));
  }
  // Putting a file resets its attributes to archive alone and sets its write time, but keeps any
  // version resource or reparse target it had.
  file->attributes = kAttributeArchive;
  file->content = std::move(content);
  file->lastWriteTime = Now();
  return *file;
}

SimNode& SimFileSystem::PutText(const std::u16string& path, std::string_view bytes) {
  return PutFile(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

SimNode& SimFileSystem::PutExecutable(const std::u16string& path, std::uint16_t major,
                                      std::uint16_t minor, std::uint16_t subsystem) {
  // The DOS header points (e_lfanew, at 0x3C) to "PE\0\0", the file header (20 bytes) and the
  // optional header, whose subsystem version and subsystem sit at 48, 50 and 68.
  std::vector<std::uint8_t> image{'M', 'Z'};
  // With subsystem 0 the image is only the two signature bytes, with no PE headers.
  if (subsystem != 0) {
    constexpr std::size_t kPe = 0x40, kOptional = kPe + 4 + 20;
    image.resize(kOptional + 0xE0);
    image[0x3C] = kPe;
    image[kPe] = 'P';
    image[kPe + 1] = 'E';
    image[kPe + 4] = 0x4C;  // IMAGE_FILE_MACHINE_I386
    image[kPe + 5] = 0x01;
    image[kPe + 20] = 0xE0;   // SizeOfOptionalHeader
    image[kOptional] = 0x0B;  // PE32
    image[kOptional + 1] = 0x01;
    image[kOptional + 48] = 6;  // MajorSubsystemVersion 6, MinorSubsystemVersion 0
    image[kOptional + 68] = static_cast<std::uint8_t>(subsystem);
  }
  SimNode& file = PutFile(path, std::move(image));
  port::FixedFileVersion version;
  // major goes into the high 16 bits and minor into the low 16: major 6 and minor 1 give
  // 0x00060001.
  version.fileVersionMS = (static_cast<std::uint32_t>(major) << 16) | minor;
  version.productVersionMS = version.fileVersionMS;
  file.versionResource = version;
  return file;
}

SimNode& SimFileSystem::AddJunction(const std::u16string& path, const std::u16string& target) {
  SimNode& link = MakeFolders(path);
  // Only an empty folder can become a junction; an existing empty folder is reused.
  if (!link.children.empty()) throw std::invalid_argument("a junction needs an empty folder");
  link.reparseTarget = target;
  return link;
}

SimNode& SimFileSystem::AddFileSymlink(const std::u16string& path, const std::u16string& target) {
  SimNode& link = PutFile(path);
  link.reparseTarget = target;
  return link;
}

bool SimFileSystem::SwapForJunction(const std::u16string& folder, const std::u16string& target) {
  const auto from = SetupPath(folder);
  // The folder is moved aside to "<name>.moved" in the same parent, then a junction takes its
  // name; false when that move fails, for example because something below the folder is open.
  const auto aside = SetupPath(folder + u".moved");
  if (!from.ok() || !aside.ok()) throw std::invalid_argument("not an absolute path");
  if (!MoveFile(from.value, aside.value, 0).ok()) return false;
  AddJunction(folder, target);
  return true;
}

std::shared_ptr<SimOpenFile> SimFileSystem::Occupy(const std::u16string& path, std::uint32_t access,
                                                   std::uint32_t shareMode) {
  SimNode* node = Find(path);
  if (node == nullptr || node->isFolder) throw std::invalid_argument("no such file to occupy");
  // The handle occupies the file for as long as the caller keeps the pointer; it goes through no
  // sharing checks.
  return std::make_shared<SimOpenFile>(*this, *node, access, shareMode);
}

void SimFileSystem::LockRange(const std::u16string& path, std::uint64_t offset,
                              std::uint64_t length) {
  SimNode* node = Find(path);
  if (node == nullptr || node->isFolder) throw std::invalid_argument("no such file to lock");
  // Read and Write check the bytes they touch against these ranges.
  node->locks.push_back({offset, length});
}

std::string SimFileSystem::Text(const std::u16string& path) {
  const SimNode* node = Find(path);
  // A missing path or a folder gives an empty string, the same as an empty file.
  if (node == nullptr || node->isFolder) return {};
  return std::string(node->content.begin(), node->content.end());
}

bool SimFileSystem::FolderExists(const std::u16string& path) {
  const SimNode* node = Find(path);
  return node != nullptr && node->isFolder;
}

bool SimFileSystem::FileExists(const std::u16string& path) {
  const SimNode* node = Find(path);
  return node != nullptr && !node->isFolder;
}

}  // namespace qoz::sim
