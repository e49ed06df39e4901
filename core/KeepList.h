// The keep list: files that deleting by name or pattern must leave alone. Each entry is a
// full path, either a file or a folder followed by a name pattern (a prefix, "*." and an
// extension: C:\App\*.cfg, C:\App\log*.*). Entries are indexed as they are added, so that
// testing a file costs a hash lookup and a look at the patterns of its own folder, however
// long the list is.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qoz {

class KeepList {
 public:
  void Add(std::u16string entry);
  void Clear();
  const std::vector<std::u16string>& Entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  // An entry equals the path (without regard to case).
  bool NamesPath(const std::u16string& path) const;

  // A pattern entry covers a whole pattern deletion: its text before "*." equals the
  // pattern's (without regard to case), and its text after "*" is ".*" or the pattern's own.
  bool CoversPattern(const std::u16string& pattern) const;

  // A file in `folder` (no trailing "\") is protected: an entry names it, or a pattern entry
  // of the same folder matches its name.
  bool ProtectsFile(const std::u16string& folder, const std::u16string& name) const;

 private:
  struct NamePattern {
    std::u16string prefix;     // lower-cased text before "*."; may be empty
    std::u16string extension;  // lower-cased text from the "."
  };

  std::vector<std::u16string> entries_;
  std::unordered_set<std::u16string> exact_;  // upper-cased entries
  std::unordered_map<std::u16string, std::vector<NamePattern>> patternsByFolder_;  // "C:\APP\"
  std::vector<std::u16string> patternEntries_;  // entries holding "*." anywhere
};

}  // namespace qoz
