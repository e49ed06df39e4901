/*
 * Keeps the files the keep list protects, in three views that Add fills together: the entries as
 * given, an upper-cased set for exact path lookups, and, for entries holding "*.", the raw pattern
 * entries plus prefix and extension pairs grouped by upper-cased folder. ProtectsFile answers for
 * one file from the exact set and that folder's patterns. CoversPattern compares a whole pattern
 * with the pattern entries. Clear empties all views together.
 */
#include "core/KeepList.h"

#include "base/Text.h"

namespace qoz {

void KeepList::Add(std::u16string entry) {
  exact_.insert(UpperCase(entry));
  if (Contains(entry, u"*.")) {
    patternEntries_.push_back(entry);
    const std::size_t separator = entry.rfind(u'\\');
    const std::u16string last =
        separator == std::u16string::npos ? entry : entry.substr(separator + 1);
    const std::size_t star = last.find(u"*.");
    if (star != std::u16string::npos) {
      // An entry with no backslash is filed under the folder "\". Example: "C:\App\log*.txt" gives
      // the folder "C:\APP\", the prefix "log" and the extension ".txt".
      const std::u16string folder =
          separator == std::u16string::npos ? u"\\" : entry.substr(0, separator + 1);
      patternsByFolder_[UpperCase(folder)].push_back(
          {LowerCase(last.substr(0, star)), LowerCase(last.substr(star + 1))});
    }
  }
  entries_.push_back(std::move(entry));
}

void KeepList::Clear() {
  entries_.clear();
  exact_.clear();
  patternsByFolder_.clear();
  patternEntries_.clear();
}

bool KeepList::NamesPath(const std::u16string& path) const {
  // Case is ignored because the stored paths and the queried path are both upper-cased.
  return !exact_.empty() && exact_.count(UpperCase(path)) > 0;
}

bool KeepList::CoversPattern(const std::u16string& pattern) const {
  const std::size_t patternStar = pattern.find(u"*.");
  if (patternStar == std::u16string::npos) return false;
  const std::u16string before = pattern.substr(0, patternStar);
  const std::u16string after = pattern.substr(pattern.find(u'*') + 1);
  for (const auto& entry : patternEntries_) {
    const std::size_t star = entry.find(u"*.");
    if (!EqualsIgnoringCase(entry.substr(0, star), before)) continue;
    const std::u16string entryAfter = entry.substr(entry.find(u'*') + 1);
    // An entry ending in "*.*" covers any extension after the same folder and prefix.
    if (entryAfter == u".*" || entryAfter == after) return true;
  }
  return false;
}

bool KeepList::ProtectsFile(const std::u16string& folder, const std::u16string& name) const {
  if (entries_.empty()) return false;
  // A trailing backslash is added when missing, so "C:\App" and "C:\App\" look up the same folder
  // key.
  const std::u16string folderKey =
      folder.empty() || folder.back() != u'\\' ? folder + u"\\" : folder;
  if (NamesPath(folderKey + name)) return true;
  const auto it = patternsByFolder_.find(UpperCase(folderKey));
  if (it == patternsByFolder_.end()) return false;
  const std::u16string lower = LowerCase(name);
  for (const auto& pattern : it->second) {
    // An empty prefix matches any name, and the extension ".*" then accepts every name that has
    // the prefix.
    if (!pattern.prefix.empty() && !StartsWith(lower, pattern.prefix)) continue;
    if (pattern.extension == u".*") return true;
    if (lower.size() >= pattern.extension.size() &&
        lower.compare(lower.size() - pattern.extension.size(), pattern.extension.size(),
                      pattern.extension) == 0)
      return true;
  }
  return false;
}

}  // namespace qoz
