// The text of Windows paths: the long-path prefixes "\\?\" and "\\?\UNC\", network paths, a
// path's root and its names, and comparing paths as Windows compares names (without regard to
// case, "/" taken for "\"). Only the text: nothing here asks the disk where a path leads. The
// prefix "\\?\UNC\" is recognised in any case, as Windows recognises it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qoz {

inline constexpr std::u16string_view kLongPathPrefix = u"\\\\?\\";
inline constexpr std::u16string_view kLongUncPrefix = u"\\\\?\\UNC\\";
inline constexpr std::u16string_view kDevicePathPrefix = u"\\\\.\\";

// The path begins with "\\?\" ("\\?\UNC\" included).
bool HasLongPathPrefix(std::u16string_view path);
// The path begins with "\\?\UNC\", in any case.
bool HasLongUncPrefix(std::u16string_view path);
// The path without a leading "\\?\"; a leading "\\?\UNC\" becomes "\\".
std::u16string WithoutLongPathPrefix(std::u16string_view path);
// The long-path form of a path that has no prefix: "\\server\share..." becomes
// "\\?\UNC\server\share...", anything else gets "\\?\" in front.
std::u16string WithLongPathPrefix(std::u16string_view path);

// "\\server\share..." as written or in its "\\?\UNC\" form; not the "\\?\" form of a drive
// path, nor a device path "\\.\".
bool IsNetworkPath(std::u16string_view path);
// A letter of the Latin alphabet, as a drive letter is.
bool IsDriveLetter(char16_t c);
// A drive and nothing more: "C:".
bool IsBareDrive(std::u16string_view path);
// A drive letter, a colon and a backslash: "C:\...".
bool IsDrivePath(std::u16string_view path);
// A path "\\server\X$..." (or its "\\?\UNC\" form) whose share name is one character and "$",
// as an administrative share of a drive is named: that character, upper-cased; none otherwise.
std::optional<char16_t> AdministrativeShareDrive(std::u16string_view path);

// Every name between the separators ("\" or "/"), empty ones included: "C:\a\\b" gives "C:",
// "a", "" and "b".
std::vector<std::u16string> PathNames(std::u16string_view path);

// A full path (without prefix, with "\" only) taken apart: its root, "C:" or
// "\\server\share" as written, and the names below it. The root of any other text is its
// first two characters, and its names begin after the third.
// The length of the root of a path without the long-path prefix: "C:" (2), "\\server\share";
// the whole text when a share path has no share.
std::size_t RootLength(std::u16string_view plain);

// The path without one trailing backslash; a drive root ("C:\") keeps it, since "C:" would name
// the drive's working folder.
std::u16string WithoutTrailingBackslash(std::u16string_view path);

struct PathParts {
  std::u16string root;
  std::vector<std::u16string> names;
};
PathParts SplitPath(std::u16string_view full);

// The path as paths are compared: without "\\?\" ("\\?\UNC\" becomes "\\"), with "\" for
// "/", without trailing backslashes (a drive root is "C:"), upper-cased.
std::u16string ComparablePath(std::u16string_view path);

// `path` is `folder` itself or lies below it: the folder's text followed by a backslash,
// compared as ComparablePath compares. C:\App holds C:\App\x.dll, never C:\Apple\x.dll.
bool IsInsideFolder(std::u16string_view path, std::u16string_view folder);

// A comparable path that is a drive ("C:"), a share ("\\SERVER\SHARE") or no path at all.
bool IsRootPath(std::u16string_view comparable);
// The comparable path without its last name; empty when it has only one.
std::u16string ParentPath(std::u16string_view comparable);

// What the text of a path names, once "/" is read as "\" and the long-path prefix is taken
// off. Only a drive path and a share path name a file or folder by its place; the rest reach
// past the names every check compares, or depend on where the uninstaller happens to be.
enum class PathTextKind {
  kDrivePath,   // "X:\...": a file or folder on a drive
  kSharePath,   // "\\server\share...": one on a network share
  kGlobalRoot,  // "\\?\GLOBALROOT\..." or "\??\...": a path in the object namespace
  kVolumePath,  // "\\?\Volume{...}\...": a volume by its name, whatever its drive letter
  kDevicePath,  // "\\.\..." and other "\\?\" names: a device, a pipe, a whole volume
  kStream,      // a ":" after the drive's: an alternate data stream, or a "::$" type name
  kRelative,    // anything else: relative to the working folder or to a drive's current one
};
PathTextKind KindOfPathText(std::u16string_view path);

// A drive path or a share path whose text Windows takes as written, apart from case: no "/",
// no long-path prefix or administrative share, no empty name (a trailing backslash aside), no
// "." or "..", no name ending in a dot or a blank, and no "~" (an 8.3 name may hide behind
// it). Comparing such a path by its text is comparing it by where it leads.
bool IsLiteralPath(std::u16string_view path);

// One plain file name: not empty, not "." or "..", without "\", "/" or ":" (another folder, a
// drive, a data stream) and without the wildcards "*" and "?" (more than one file).
bool IsPlainFileName(std::u16string_view name);

}  // namespace qoz
