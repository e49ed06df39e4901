/*
 * Chooses each refusal's message and whether it is shown; RefuseDefinition applies both to the run
 * and then ends it.
 */
#include "uninstall/DefinitionRefusal.h"

#include "core/EndProgram.h"
#include "core/RunContext.h"
#include "files/TextFiles.h"
#include "ui/ShowNotice.h"

namespace qoz {

std::u16string DefinitionRefusalMessage(DefinitionRefusal refusal,
                                        std::u16string_view unreadableText) {
  switch (refusal) {
    case DefinitionRefusal::kUnreadable:
      return std::u16string(unreadableText);
    case DefinitionRefusal::kSectionsMissing:
      return kSectionsMissingMessage;
    case DefinitionRefusal::kIncomplete:
      break;
  }
  // kIncomplete leaves the switch and reaches this line, as would any value outside the enum, so
  // this is also the fallback message.
  return kIncompleteDefinitionMessage;
}

bool IsDefinitionRefusalShown(DefinitionRefusal refusal, bool automaticRun) {
  // Only the unreadable-file refusal is hidden, and only in automatic runs; the other two are
  // shown even then.
  return refusal != DefinitionRefusal::kUnreadable || !automaticRun;
}

void RefuseDefinition(RunContext& run, DefinitionRefusal refusal) {
  // Closing every file first means a refusal raised in the middle of reading leaves no file open.
  CloseFile(run, -1);
  // The language's text, or the English one when no language could be loaded.
  const std::u16string& text11 = run.CurrentLanguage.Text[11];
  run.question.TheCaptionLine =
      DefinitionRefusalMessage(refusal, text11.empty() ? kUnreadableDefinitionMessage : text11);
  if (IsDefinitionRefusalShown(refusal, run.question.AutoUninstallMode != kFlagFalse))
    (void)ShowNotice(run, run.question.TheCaptionLine, u"", 0, false, 1);
  EndProgram(run, 0);
}

}  // namespace qoz
