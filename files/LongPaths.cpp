/*
 * With the mode off, any prefix is removed; with it on, a prefix is added only at or above the
 * threshold and when none is present.
 */
#include "files/LongPaths.h"

#include "base/Text.h"

namespace qoz {

std::u16string LongPathForm(const FileLayerSettings& files, const std::u16string& path,
                            std::size_t threshold) {
  if (!files.LongPathMode) return WithoutLongPathPrefix(path);
  if (path.size() < threshold || Contains(path, kLongPathPrefix)) return path;
  return WithLongPathPrefix(path);
}

}  // namespace qoz
