// The files that other programs count on: the SharedDLLs key of HKEY_LOCAL_MACHINE's
// SOFTWARE\Microsoft\Windows\CurrentVersion holds one usage count per shared file, raised by
// every installer of the file and lowered by every uninstaller. Read here for the deletion
// guard, which keeps a counted file from the deletions that sweep a folder.
#pragma once

#include <string>
#include <unordered_set>

#include "core/RunContext.h"

namespace qoz {

class SharedFileCounts {
 public:
  // Reads the counts of both registry views (the 64-bit view, the 32-bit view and the
  // program's own) as they are now. A count is a REG_DWORD or the leading number of a text; a
  // value of another type cannot say that nobody counts on the file, so it counts as above 0.
  explicit SharedFileCounts(RunContext& run);

  // A count above 0 names the file in either view. Names are compared as Windows resolves
  // them: case, "/" for "\", doubled backslashes, trailing dots and blanks and 8.3 names
  // (looked up on the disk) do not make two names of one file differ.
  bool Counts(RunContext& run, const std::u16string& file) const;

 private:
  std::unordered_set<std::u16string> counted_;  // each counted name as ResolvedName gives it
};

}  // namespace qoz
