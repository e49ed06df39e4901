#include "files/CopyIntoPlace.h"

#include "files/FileError.h"
#include "files/FileOperations.h"

namespace qoz {

std::u16string WaitingNameBeside(const std::u16string& target) { return target + u".qozrestore"; }

void CopyIntoPlace(RunContext& run, const std::u16string& source, const std::u16string& target) {
  const std::u16string waiting = WaitingNameBeside(target);
  try {
    // A copy that did not raise is whole, also when it replaced a waiting copy left by a run
    // that was cut short (BestFileCopy then answers false).
    (void)BestFileCopy(run, source, waiting);
  } catch (const FileError&) {
    (void)UniRemoveFile(run, waiting);
    throw;
  }
  if (ReplaceFileInOneStep(run, waiting, target)) return;
  const std::uint32_t error = run.files.LastSystemError;
  (void)UniRemoveFile(run, waiting);
  RaiseSystemError(error, kMapSharingAsDenied, u"CopyIntoPlace", u"MoveFileExW error ");
}

}  // namespace qoz
