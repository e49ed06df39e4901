#include "ui/FontAvailability.h"

#include <algorithm>

#include "base/Text.h"

namespace qoz {
namespace {

// The faces that the system puts in for a face it does not have.
constexpr std::u16string_view kCommonLatinFaces =
    u"ARIAL, SEGOE UI, SEGOE UI SEMIBOLD, TAHOMA, VERDANA, MS SANS SERIF";

bool HasNonAscii(const std::u16string& text) {
  return std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 127; });
}

// The face a standard font object reports after being given a face name: the realised one,
// or `unchanged` (what it reported before) when the system cannot realise the font.
std::u16string RealisedFace(port::Dialogs& dialogs, const std::u16string& face,
                            const std::u16string& unchanged) {
  const port::FontSpec font{face, 8.25, false, port::kAnsiCharset};
  const auto realised = dialogs.GetRealizedFaceName(font);
  return realised.ok() ? realised.value : unchanged;
}

}  // namespace

int FontAvailability(port::Dialogs& dialogs, const std::u16string& faceName) {
  const std::u16string standard = RealisedFace(dialogs, kStandardFontFace, kStandardFontFace);
  if (EqualsIgnoringCase(faceName, standard)) return 1;
  const std::u16string realised = RealisedFace(dialogs, faceName, standard);
  if (EqualsIgnoringCase(realised, standard)) return 0;
  if (EqualsIgnoringCase(realised, faceName)) return 1;

  const bool askedInOtherScript = faceName.empty() || HasNonAscii(faceName);
  const bool realisedInOtherScript = HasNonAscii(realised);
  if (askedInOtherScript == realisedInOtherScript) return 0;
  if (Contains(kCommonLatinFaces, UpperCase(faceName)) ||
      Contains(kCommonLatinFaces, UpperCase(realised)))
    return 0;
  return 2;
}

}  // namespace qoz
