// Whether a dialog face is installed, judged the way a standard font object shows it: the
// face is assigned and the face that the system realised is read back.
#pragma once

#include <string>

#include "platform/Dialogs.h"

namespace qoz {

// The face a fresh standard font object carries.
inline constexpr char16_t kStandardFontFace[] = u"MS Sans Serif";

// 0: the face is not installed; 1: installed under this name; 2: installed under a name in
// another script (a font asked for by its native name and realised under its Latin one, or
// the other way round). A common Latin face that the system merely substituted counts as 0.
int FontAvailability(port::Dialogs& dialogs, const std::u16string& faceName);

}  // namespace qoz
