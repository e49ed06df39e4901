/*
 * Classifies and rewrites Windows path text without touching the disk. ComparablePath gives the
 * one normal form that IsInsideFolder compares, and IsRootPath and ParentPath expect text already
 * in that form. KindOfPathText turns "/" into "\", inspects or strips the prefixes and hands the
 * text after "\\?\" or "\\.\" to KindAfterLongPrefix. IsLiteralPath combines that kind with
 * PathNames and AdministrativeShareDrive to accept only drive and share paths whose every name is
 * taken as written.
 */
#include "base/WindowsPathText.h"

#include "base/Text.h"

namespace qoz {

bool HasLongPathPrefix(std::u16string_view path) { return StartsWith(path, kLongPathPrefix); }

bool HasLongUncPrefix(std::u16string_view path) {
  return path.size() >= kLongUncPrefix.size() &&
         EqualsIgnoringCase(path.substr(0, kLongUncPrefix.size()), kLongUncPrefix);
}

std::u16string WithoutLongPathPrefix(std::u16string_view path) {
  // Example: "\\?\UNC\srv\sh" becomes "\\srv\sh", the two leading backslashes put back.
  if (HasLongUncPrefix(path)) return u"\\\\" + std::u16string(path.substr(kLongUncPrefix.size()));
  if (HasLongPathPrefix(path)) return std::u16string(path.substr(kLongPathPrefix.size()));
  return std::u16string(path);
}

std::u16string WithLongPathPrefix(std::u16string_view path) {
  // The text must not carry a prefix yet, since any leading "\\" is read as the start of a server
  // name.
  if (StartsWith(path, u"\\\\"))
    return std::u16string(kLongUncPrefix) + std::u16string(path.substr(2));
  return std::u16string(kLongPathPrefix) + std::u16string(path);
}

bool IsNetworkPath(std::u16string_view path) {
  // Tested first because this text also starts with "\\?\", which the next test turns away.
  if (HasLongUncPrefix(path)) return true;
  return StartsWith(path, u"\\\\") && !HasLongPathPrefix(path) &&
         !StartsWith(path, kDevicePathPrefix);
}

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

bool IsBareDrive(std::u16string_view path) {
  return path.size() == 2 && IsDriveLetter(path[0]) && path[1] == u':';
}

bool IsDrivePath(std::u16string_view path) {
  return path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == u':' && path[2] == u'\\';
}

std::optional<char16_t> AdministrativeShareDrive(std::u16string_view path) {
  if (!StartsWith(path, u"\\\\")) return std::nullopt;
  // Example: "\\srv\c$\x" leaves "srv\c$\x"; the backslashes at 3 and 6 frame "c$", so the result
  // is 'C'.
  const std::u16string_view rest =
      path.substr(HasLongUncPrefix(path) ? kLongUncPrefix.size() : std::size_t{2});
  const std::size_t server = rest.find(u'\\');
  if (server == std::u16string_view::npos) return std::nullopt;
  const std::size_t share = rest.find(u'\\', server + 1);
  const std::u16string_view name =
      rest.substr(server + 1, share == std::u16string_view::npos ? share : share - server - 1);
  if (name.size() != 2 || name[1] != u'$') return std::nullopt;
  return UpperCase(name.substr(0, 1))[0];
}

std::vector<std::u16string> PathNames(std::u16string_view path) {
  std::vector<std::u16string> names;
  std::size_t start = 0;
  // Using <= runs the loop once past a final separator, so "C:\a\" ends with an empty name and
  // empty text gives one empty name.
  while (start <= path.size()) {
    std::size_t end = path.find_first_of(u"\\/", start);
    if (end == std::u16string_view::npos) end = path.size();
    names.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

std::size_t RootLength(std::u16string_view plain) {
  // Any text not starting with "\\" gets a two-character root, drive or not, clamped for shorter
  // text.
  if (!StartsWith(plain, u"\\\\")) return std::min<std::size_t>(2, plain.size());
  const std::size_t server = plain.find(u'\\', 2);
  if (server == std::u16string_view::npos) return plain.size();
  const std::size_t share = plain.find(u'\\', server + 1);
  // Example: "\\srv\sh\a" has backslashes at 5 and 8, so the root is "\\srv\sh", length 8.
  return share == std::u16string_view::npos ? plain.size() : share;
}

std::u16string WithoutTrailingBackslash(std::u16string_view path) {
  if (path.size() == 3 && path[1] == u':') return std::u16string(path);
  if (!path.empty() && path.back() == u'\\') path.remove_suffix(1);
  return std::u16string(path);
}

PathParts SplitPath(std::u16string_view full) {
  PathParts parts;
  const std::size_t rootLength = RootLength(full);
  parts.root = std::u16string(full.substr(0, rootLength));
  // Skips the separator after the root; "C:\a\b" gives "a" and "b", and a final backslash adds no
  // empty name since the loop stops at the end.
  std::size_t from = std::min(rootLength + 1, full.size());
  while (from < full.size()) {
    std::size_t end = full.find(u'\\', from);
    if (end == std::u16string_view::npos) end = full.size();
    parts.names.emplace_back(full.substr(from, end - from));
    from = end + 1;
  }
  return parts;
}

std::u16string ComparablePath(std::u16string_view path) {
  std::u16string text(path);
  // Slashes are turned first so a "//?/" prefix is recognised, then the prefix goes, then every
  // trailing backslash, so "C:\" becomes "C:".
  for (char16_t& c : text)
    if (c == u'/') c = u'\\';
  text = WithoutLongPathPrefix(text);
  while (!text.empty() && text.back() == u'\\') text.pop_back();
  return UpperCase(text);
}

bool IsInsideFolder(std::u16string_view path, std::u16string_view folder) {
  const std::u16string inner = ComparablePath(path);
  const std::u16string outer = ComparablePath(folder);
  // An empty folder would be a prefix of everything, so it holds nothing.
  if (outer.empty() || !StartsWith(inner, outer)) return false;
  // The character after the folder must be a backslash: C:\APPLE starts with C:\APP but is
  // refused.
  return inner.size() == outer.size() || inner[outer.size()] == u'\\';
}

bool IsRootPath(std::u16string_view comparable) {
  // Two characters or fewer covers "", "C:" and a bare "\\"; a share stays a root while no
  // backslash follows the one after its server.
  if (comparable.size() <= 2) return true;
  if (!StartsWith(comparable, u"\\\\")) return false;
  const std::size_t server = comparable.find(u'\\', 2);
  return server == std::u16string_view::npos ||
         comparable.find(u'\\', server + 1) == std::u16string_view::npos;
}

std::u16string ParentPath(std::u16string_view comparable) {
  // Example: "C:\A\B" gives "C:\A", and "C:\A" gives "C:".
  const std::size_t separator = comparable.rfind(u'\\');
  return separator == std::u16string_view::npos ? std::u16string()
                                                : std::u16string(comparable.substr(0, separator));
}

namespace {

// The kind of a path after "\\?\" ("\\?\UNC\" aside): a drive path or one of the namespaces.
PathTextKind KindAfterLongPrefix(std::u16string_view body) {
  // Upper-cased so the namespace names match in any case.
  const std::u16string upper = UpperCase(body);
  if (upper == u"GLOBALROOT" || StartsWith(upper, u"GLOBALROOT\\"))
    return PathTextKind::kGlobalRoot;
  if (StartsWith(upper, u"VOLUME{")) return PathTextKind::kVolumePath;
  if (IsDrivePath(body))
    return Contains(body.substr(2), u":") ? PathTextKind::kStream : PathTextKind::kDrivePath;
  return PathTextKind::kDevicePath;
}

}  // namespace

PathTextKind KindOfPathText(std::u16string_view path) {
  std::u16string text(path);
  for (char16_t& c : text)
    if (c == u'/') c = u'\\';
  if (StartsWith(text, u"\\??\\")) return PathTextKind::kGlobalRoot;
  if (HasLongPathPrefix(text) && !HasLongUncPrefix(text))
    return KindAfterLongPrefix(std::u16string_view(text).substr(kLongPathPrefix.size()));
  if (StartsWith(text, kDevicePathPrefix)) {
    // A drive behind "\\.\" is reached through the device namespace, so "\\.\C:\x" is a device
    // path; the other kinds pass through.
    const PathTextKind kind =
        KindAfterLongPrefix(std::u16string_view(text).substr(kDevicePathPrefix.size()));
    return kind == PathTextKind::kDrivePath || kind == PathTextKind::kStream
               ? PathTextKind::kDevicePath
               : kind;
  }
  text = WithoutLongPathPrefix(text);
  if (StartsWith(text, u"\\\\")) {
    const std::size_t server = text.find(u'\\', 2);
    // "\\srv" has no separator after the server and "\\\x" an empty server, so both are relative.
    if (server == std::u16string::npos || server == 2) return PathTextKind::kRelative;
    const std::u16string name = text.substr(2, server - 2);
    // A server named "." or "?" appears here only after prefix removal, as "\\?\UNC\.\x" becomes
    // "\\.\x".
    if (name == u"." || name == u"?") return PathTextKind::kDevicePath;
    // An empty or missing share name, as in "\\srv\" or "\\srv\\x", leaves the path relative.
    if (server + 1 == text.size() || text[server + 1] == u'\\') return PathTextKind::kRelative;
    // A share path has no drive colon, so any colon marks a stream.
    return Contains(text, u":") ? PathTextKind::kStream : PathTextKind::kSharePath;
  }
  if (!IsDrivePath(text)) return PathTextKind::kRelative;
  return Contains(std::u16string_view(text).substr(2), u":") ? PathTextKind::kStream
                                                             : PathTextKind::kDrivePath;
}

bool IsLiteralPath(std::u16string_view path) {
  if (Contains(path, u"/") || HasLongPathPrefix(path) || AdministrativeShareDrive(path))
    return false;
  const PathTextKind kind = KindOfPathText(path);
  if (kind != PathTextKind::kDrivePath && kind != PathTextKind::kSharePath) return false;
  const std::vector<std::u16string> names = PathNames(path);
  // A share path begins with two empty names, and the server and share follow.
  const std::size_t first = kind == PathTextKind::kSharePath ? 4 : 1;
  for (std::size_t i = first; i < names.size(); ++i) {
    const std::u16string& name = names[i];
    if (name.empty()) {
      if (i + 1 == names.size()) continue;  // a trailing backslash
      return false;
    }
    // Windows drops trailing dots and blanks when it opens a name, so such names would not be
    // taken as written.
    if (name == u"." || name == u".." || name.back() == u'.' || name.back() == u' ' ||
        Contains(name, u"~"))
      return false;
  }
  return true;
}

bool IsPlainFileName(std::u16string_view name) {
  // An empty name, "." and ".." name no file of their own and are refused before the character
  // test.
  if (name.empty() || name == u"." || name == u"..") return false;
  return name.find_first_of(u"\\/:*?") == std::u16string_view::npos;
}

}  // namespace qoz
