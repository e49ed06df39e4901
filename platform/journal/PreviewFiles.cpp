/*
 * Keeps the preview's file changes in one map keyed by a case-folded path, so any spelling of a
 * path finds the same entry.
 */
#include "platform/journal/PreviewFiles.h"

#include "base/Text.h"

namespace qoz::journal {

std::u16string PlainPath(const std::u16string& path) {
  if (path.starts_with(u"\\\\?\\UNC\\")) return u"\\\\" + path.substr(8);
  if (path.starts_with(u"\\\\?\\")) return path.substr(4);
  return path;
}

std::u16string PreviewFiles::Key(const std::u16string& path) {
  std::u16string key = UpperCase(PlainPath(path));
  while (key.size() > 3 && key.back() == u'\\') key.pop_back();
  return key;
}

std::optional<PreviewFiles::Entry> PreviewFiles::Find(const std::u16string& path) const {
  if (entries_.empty()) return std::nullopt;
  const auto found = entries_.find(Key(path));
  if (found == entries_.end()) return std::nullopt;
  return found->second;
}

// A default Entry, with present false, marks the path deleted.
void PreviewFiles::MarkGone(const std::u16string& path) { entries_[Key(path)] = Entry{}; }

void PreviewFiles::MarkPresent(const std::u16string& path, bool folder, std::uint32_t attributes) {
  entries_[Key(path)] = Entry{true, folder, attributes};
}

}  // namespace qoz::journal
