// The program's message routine: shows a message, an error or a simple question in the
// notice dialog, in the chosen language, and returns the answer.
#pragma once

#include <cstdint>
#include <string>

namespace qoz {

struct RunContext;

// Shows the notice dialog modally. `title` empty gives the language's "Notice"; the button
// set is 0 OK, 1 OK and Cancel, 4 Yes and No, 3 Yes, No and Cancel; `swapYesNoPositions`
// puts Yes on the right; `defaultButton` 1 to 3 makes the right, middle or left button the
// one Enter presses. Returns 1 OK, 2 Cancel, 6 Yes, 7 No, or 0 when the dialog was closed
// without a button.
std::int32_t ShowNotice(RunContext& run, const std::u16string& message, std::u16string title,
                        std::int32_t buttonsToShow, bool swapYesNoPositions,
                        std::int16_t defaultButton);

}  // namespace qoz
