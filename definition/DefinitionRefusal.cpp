/*
 * Ends the run when the definition cannot be used. The refusal kind chooses the message, which
 * goes to the caption line. Files are closed, and the program ends with 0.
 */
#include "definition/DefinitionRefusal.h"

#include "app/Main.h"
#include "app/RunContext.h"
#include "files/TextFiles.h"

namespace qoz {

std::u16string DefinitionRefusalMessage(DefinitionRefusal refusal,
                                        std::u16string_view unreadableText) {
  switch (refusal) {
    case DefinitionRefusal::kUnreadable:
      // Only an unreadable file uses the caller's text. kIncomplete, and any value outside the
      // enum, falls through to the incomplete-definition message.
      return std::u16string(unreadableText);
    case DefinitionRefusal::kSectionsMissing:
      return kSectionsMissingMessage;
    case DefinitionRefusal::kIncomplete:
      break;
  }
  return kIncompleteDefinitionMessage;
}

bool IsDefinitionRefusalShown(DefinitionRefusal refusal, bool automaticRun) {
  // Only an unreadable file in an automatic run stays silent; the other refusals are shown even
  // then.
  return refusal != DefinitionRefusal::kUnreadable || !automaticRun;
}

void RefuseDefinition(RunContext& run, DefinitionRefusal refusal) {
  CloseFile(run, -1);
  run.question.TheCaptionLine = DefinitionRefusalMessage(refusal, kUnreadableDefinitionMessage);
  EndProgram(run, 0);
}

}  // namespace qoz
