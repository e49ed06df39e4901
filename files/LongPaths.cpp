#include "files/LongPaths.h"

#include "base/Text.h"

namespace qoz {

std::u16string WithoutLongPathPrefix(const std::u16string& path) {
  if (path.size() >= 8 && UpperCase(path.substr(0, 8)) == u"\\\\?\\UNC\\")
    return u"\\\\" + path.substr(8);
  if (path.rfind(u"\\\\?\\", 0) == 0) return path.substr(4);
  return path;
}

std::u16string LongPathForm(const FileLayerSettings& files, const std::u16string& path,
                            std::size_t threshold) {
  if (!files.LongPathMode) return WithoutLongPathPrefix(path);
  if (path.size() < threshold || Contains(path, u"\\\\?\\")) return path;
  if (path.rfind(u"\\\\", 0) == 0) return u"\\\\?\\UNC\\" + path.substr(2);
  return u"\\\\?\\" + path;
}

}  // namespace qoz
