// Creating and removing folders, one level or a whole missing path.
#include "base/Text.h"
#include "base/WindowsPathText.h"
#include "files/FileOperations.h"
#include "files/LongPaths.h"

namespace qoz {
namespace {

// CreateFolderPath refuses a path with more than 75 backslash-separated levels.
constexpr std::size_t kMaxFolderLevels = 75;

}  // namespace

bool UniCreateFolder(RunContext& run, const std::u16string& path) {
  // The trailing backslash is dropped before the call, and the long form applies from 248
  // characters.
  const Status created = run.port.files.CreateDirectoryW(
      LongPathForm(run.files, WithoutTrailingBackslash(path), kLongFolderThreshold));
  if (!created.ok()) run.files.LastSystemError = created.error;
  return created.ok();
}

bool RmDir(RunContext& run, const std::u16string& path) {
  if (UniRemoveEmptyFolder(run, path)) return true;
  // RaiseSystemError never returns; this call maps 267 to 53 as well as the common codes.
  RaiseSystemError(run.files.LastSystemError, kMapDirectoryAsNotFound,
                   u"RmDir (overloaded) function", u"UniRemoveEmptyFolder error ");
}

bool RmDirClearingReadOnly(RunContext& run, const std::u16string& path) {
  if (UniRemoveEmptyFolder(run, path)) return true;
  // Only access denied gets the attribute clearing and a second try; any other error raises at
  // once.
  if (run.files.LastSystemError == winerr::kAccessDenied) {
    (void)SetAttributes(run, path, 0);
    if (UniRemoveEmptyFolder(run, path)) return true;
  }
  RaiseSystemError(run.files.LastSystemError, kMapDirectoryAsNotFound,
                   u"RmDir (overloaded) function", u"UniRemoveEmptyFolder error ");
}

bool MkDir(RunContext& run, const std::u16string& path) {
  if (UniCreateFolder(run, path)) return true;
  // A folder that already exists raises 58 rather than the other-error number.
  RaiseSystemError(run.files.LastSystemError, kMapDirectoryAsNotFound | kMapExistsAsExists,
                   u"MkDir (overloaded) function", u"UniCreateFolder error ");
}

bool CreateFolderPath(RunContext& run, const std::u16string& path, bool firstMissingOnly) {
  run.files.CreatedFolders.clear();
  // The chain of the path's ancestors, root first, then the path itself.
  std::vector<std::u16string> chain;
  // Each backslash ends an ancestor: "C:\A\B" gives "C:" and "C:\A", then "C:\A\B" itself.
  for (std::size_t at = path.find(u'\\'); at != std::u16string::npos; at = path.find(u'\\', at + 1))
    chain.push_back(path.substr(0, at));
  chain.push_back(path);
  if (chain.size() > kMaxFolderLevels) return false;

  std::size_t existing = chain.size();
  // Searches back from the full path for the deepest level that exists; empty pieces from a
  // leading backslash are passed over.
  for (std::size_t i = chain.size(); i-- > 0;) {
    if (!chain[i].empty() && FolderExists(run, chain[i])) {
      existing = i;
      break;
    }
  }
  if (existing == chain.size()) return false;      // nothing of it exists
  if (existing + 1 == chain.size()) return false;  // the whole path exists already
  // With chain C:, C:\A, C:\A\B, C:\A\B\D and only C:\A existing, `existing` is 1.
  // firstMissingOnly creates only C:\A\B; otherwise C:\A\B\D is created as well.
  const std::size_t last = firstMissingOnly ? existing + 1 : chain.size() - 1;
  for (std::size_t i = existing + 1; i <= last; ++i) {
    // "C:\A\" adds the chain entries "C:\A" and "C:\A\", and the second names no new level.
    if (chain[i] == chain[i - 1] + u"\\") continue;  // a trailing backslash names no new level
    try {
      (void)MkDir(run, chain[i]);
    } catch (const FileError&) {
      return false;
    }
    run.files.CreatedFolders.push_back(chain[i]);
  }
  return true;
}

}  // namespace qoz
