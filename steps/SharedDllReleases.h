// The shared DLLs whose counts an uninstall has lowered, recorded beside the definition file
// while the uninstall runs ("qozun.dat" keeps "qozun.dat.released"), one counted name a line,
// "<64BIT>" after a name counted in the 64-bit registry view. A name goes on the record before
// its count is lowered, so an uninstall that runs again after one cut short (a crash, a power
// cut) lowers no count twice: a count on the record was lowered already, or the run ended just
// before, and then the count stays one too high, which keeps the file for the programs that use
// it rather than taking it from them. The record goes with the definition file.
#pragma once

#include <string>
#include <vector>

namespace qoz {

struct RunContext;

class SharedDllReleases {
 public:
  // Reads the record of the definition file, if any. A record that is there but cannot be read
  // counts every name as recorded.
  SharedDllReleases(RunContext& run, const std::u16string& definitionFile);

  // The record's path.
  const std::u16string& path() const { return path_; }
  // Whether the count of `name` in that view was lowered by an earlier run.
  bool Recorded(const std::u16string& name, bool is64) const;
  // Puts the name on the record, written whole beside it and put in its place in one step.
  // False when that failed: the record stays as it was.
  bool Record(const std::u16string& name, bool is64);

 private:
  RunContext& run_;
  std::u16string path_;
  std::vector<std::u16string> lines_;  // upper-cased
  bool unreadable_ = false;
};

}  // namespace qoz
