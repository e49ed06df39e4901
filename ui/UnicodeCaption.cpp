/*
 * Turns caption text into what a window needs: only command buttons get their single ampersands
 * doubled, while forms and other controls take the text unchanged.
 */
#include "ui/UnicodeCaption.h"

namespace qoz {

std::u16string UnicodeCaptionText(std::u16string_view text, bool isCommandButton) {
  if (!isCommandButton) return std::u16string(text);
  std::u16string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An existing pair is copied and skipped as one, so "A&&B" stays "A&&B" while "A&B" becomes
    // "A&&B".
    if (text[i] == u'&' && i + 1 < text.size() && text[i + 1] == u'&') {
      out += u"&&";
      ++i;
    } else if (text[i] == u'&') {
      out += u"&&";
    } else {
      out += text[i];
    }
  }
  return out;
}

void SetUnicodeCaption(FormControl& control, std::u16string_view text) {
  control.text = UnicodeCaptionText(text, control.kind == port::ControlKind::kButton);
}

void SetUnicodeCaption(std::u16string& formCaption, std::u16string_view text) {
  formCaption = std::u16string(text);
}

}  // namespace qoz
