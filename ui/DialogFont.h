// The fonts of the dialogs' text controls: the language's own face for Chinese, Japanese and
// Korean; Segoe UI (its semibold cut for emphasised controls) where Windows renders it well;
// Arial elsewhere; and the diagnostic options that force one look.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/LanguageRecord.h"
#include "core/WindowsVersion.h"
#include "platform/Dialogs.h"

namespace qoz {

struct RunContext;

// What the font choice reads.
struct DialogFontContext {
  const LanguageRecord& language;
  const WindowsVersion& windows;
  bool clearTypeEnabled = false;
  std::u16string_view diagFlags;  // the definition's diagnostic option words
  port::Dialogs& dialogs;         // reads back the face a font was realised with
};

// The context of this run.
DialogFontContext DialogFontContextOf(RunContext& run);

// Gives a control's font (`font`, as the control holds it) the face, character set and size
// for the language and Windows. `size` 0 keeps the control's size; the dialogs pass an empty
// `faceName` and character set 1, which the language's settings replace. Nothing is
// reported; a face the system substitutes is replaced by the fallback face for English and
// for languages without a face of their own.
void ApplyDialogFont(const DialogFontContext& context, port::FontSpec& font, std::int16_t size,
                     bool emphasised, std::u16string faceName = {}, std::int16_t charset = 1);

}  // namespace qoz
