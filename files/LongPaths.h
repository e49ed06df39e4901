// The long-path form of paths handed to the system. While the long-path mode is on, a path
// at least as long as the operation's threshold gets "\\?\" in front (a network path
// "\\server\share" becomes "\\?\UNC\server\share"); while it is off, a present prefix is
// removed. Paths handed back to callers never carry the prefix.
#pragma once

#include <cstddef>
#include <string>

#include "base/WindowsPathText.h"  // WithoutLongPathPrefix, for paths handed back
#include "core/FileLayerSettings.h"

namespace qoz {

// Thresholds: opening, sizing, deleting, removing, copying and moving; creating a folder;
// attributes and folder walks (every path).
inline constexpr std::size_t kLongPathThreshold = 260;
inline constexpr std::size_t kLongFolderThreshold = 248;
inline constexpr std::size_t kAlwaysLongPath = 1;

std::u16string LongPathForm(const FileLayerSettings& files, const std::u16string& path,
                            std::size_t threshold);

}  // namespace qoz
