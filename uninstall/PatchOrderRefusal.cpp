/*
 * Stops the removal of a patch that the patch order check rejects: the user is told why, the
 * definition file is hidden and read-only again, and the run ends with 0.
 */
#include "uninstall/PatchOrderRefusal.h"

#include "base/Text.h"
#include "core/EndProgram.h"
#include "core/RunContext.h"
#include "files/FileOperations.h"
#include "files/TextFiles.h"
#include "steps/MainRunList.h"
#include "ui/ShowNotice.h"
#include "uninstall/UninstQuestion.h"

namespace qoz {

void RefuseUnlessNewestPatch(RunContext& run) {
  const std::u16string mainDefinition = Trim(run.definition.AddedAutorunUninstallTo);
  if (mainDefinition.empty() || CheckPatchRemovalOrder(run, mainDefinition)) return;

  const std::u16string& blocking = run.BlockingPatchName;
  const auto& texts = run.CurrentLanguage.Text;
  // An empty blocking name gets text 21 and the never-removable marker gets text 22. Any other
  // name gets text 20, followed by a blank line and the name.
  if (blocking.empty())
    run.question.TheCaptionLine = texts[21];
  else if (blocking == kPatchNeverRemovable)
    run.question.TheCaptionLine = texts[22];
  else
    run.question.TheCaptionLine = texts[20] + u"\r\n\r\n" + blocking;
  (void)ShowNotice(run, run.question.TheCaptionLine, u"", 0, false, 1);
  (void)SetAttributes(run, run.question.UninstallSettingsFile,
                      port::kFileAttributeHidden | port::kFileAttributeReadOnly);
  ScheduleOwnExecutableRemoval(run);
  CloseFile(run, kAllFiles);
  EndProgram(run, 0);
}

}  // namespace qoz
