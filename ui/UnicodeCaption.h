// Window captions in any script. A standard command button reads "&" as the mark of an
// access key, so a caption meant to be shown as written has its single ampersands doubled
// before it goes to a button.
#pragma once

#include <string>
#include <string_view>

#include "ui/FormControl.h"

namespace qoz {

// The text to give a window so that it shows `text`: for a command button every single "&"
// is doubled (one at the very end too); an "&&" pair stays as it is.
std::u16string UnicodeCaptionText(std::u16string_view text, bool isCommandButton);

// Sets the caption of a control of a form as UTF-16 text.
void SetUnicodeCaption(FormControl& control, std::u16string_view text);

// Sets a form's window caption as UTF-16 text.
void SetUnicodeCaption(std::u16string& formCaption, std::u16string_view text);

}  // namespace qoz
