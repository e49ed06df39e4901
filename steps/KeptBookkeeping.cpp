/*
 * Recognizes the platform's pending bookkeeping files by both name and location. An in-use list
 * counts only under an in-use processing folder, and a backup index counts only inside one of the
 * program folder's backup folders. KeptBookkeepingFolderOf returns the folder holding such a file,
 * and HoldsKeptFolder tests a folder against those collected folders.
 */
#include "steps/KeptBookkeeping.h"

#include <algorithm>

#include "base/Text.h"
#include "base/WindowsPathText.h"
#include "core/RunContext.h"
#include "files/FileOperations.h"
#include "steps/BackupIndex.h"
#include "steps/InUseSystemFiles.h"
#include "steps/OverwrittenFiles.h"
#include "steps/SystemFileBackups.h"

namespace qoz {
namespace {

constexpr char16_t kInUseProcessingPart[] = u"\\QOZ SETUP INSTALLER PLATFORM\\INUSEPROCESSING\\";

}  // namespace

std::u16string KeptBookkeepingFolderOf(RunContext& run, const std::u16string& path) {
  // A path without a backslash has no folder, so it is never bookkeeping.
  const std::size_t separator = path.rfind(u'\\');
  if (separator == std::u16string::npos) return {};
  const std::u16string folder = path.substr(0, separator);
  const std::u16string name = path.substr(separator + 1);
  bool bookkeeping = false;
  if (EqualsIgnoringCase(u"\\" + name, kInUseListName)) {
    // The trailing backslash lets the processing folder itself match as well as any folder below
    // it.
    bookkeeping = Contains(ComparablePath(folder) + u"\\", kInUseProcessingPart);
  } else if (EqualsIgnoringCase(u"\\" + name, kBackupIndexName)) {
    const std::u16string& program = run.question.ActualCurDir;
    // A blank program folder rules out every backup index.
    bookkeeping =
        !Trim(program).empty() && (IsInsideFolder(folder, program + kOverwriteBackupsName) ||
                                   IsInsideFolder(folder, program + kSystemBackupsName));
  }
  // The file lookup runs last, so it costs a check only for names that matched.
  if (!bookkeeping || !FileExists(run, path)) return {};
  return folder;
}

bool HoldsKeptFolder(const std::vector<std::u16string>& kept, const std::u16string& folder) {
  // Each kept folder is tested as lying inside `folder`, so any ancestor of a kept folder counts
  // too.
  return std::any_of(kept.begin(), kept.end(),
                     [&](const std::u16string& each) { return IsInsideFolder(each, folder); });
}

}  // namespace qoz
