/*
 * Records font loads and removals in the journal; while it is off both calls go straight to the
 * inner fonts. In a preview neither is made: a load counts one font when the file's attributes can
 * be read, and a removal succeeds when the font's description can be read.
 */
#include "platform/journal/JournalingFonts.h"

#include <string>

namespace qoz::journal {
namespace {

// GDI sets no error for a font it could not load or remove; the journal says what it means.
constexpr std::uint32_t kNotLoaded = winerr::kFileNotFound;
constexpr std::uint32_t kInvalidFileAttributes = 0xFFFFFFFF;
constexpr std::uint32_t kDescriptionChars = 260;

// Builds the journal detail from the count: 1 gives "1 font" and 3 gives "3 fonts". The text is
// ASCII, so each char widens to one char16_t.
std::u16string FontsAdded(std::int32_t added) {
  const std::string text = std::to_string(added) + (added == 1 ? " font" : " fonts");
  return {text.begin(), text.end()};
}

}  // namespace

std::int32_t JournalingFonts::AddFontResourceW(const std::u16string& path) {
  if (!c_.journal.active()) return inner_.AddFontResourceW(path);
  std::int32_t added = 0;
  if (c_.journal.previewing()) {
    const Result<std::uint32_t> attributes = c_.inner.files.GetFileAttributesW(path);
    added = attributes.ok() && attributes.value != kInvalidFileAttributes ? 1 : 0;
  } else {
    added = inner_.AddFontResourceW(path);
  }
  // A count of zero is recorded with no detail and kNotLoaded; any positive count is recorded as a
  // success with its count.
  c_.journal.Record(Action::kAddFont, path, added > 0 ? FontsAdded(added) : u"",
                    added > 0 ? 0 : kNotLoaded);
  return added;
}

bool JournalingFonts::RemoveFontResourceW(const std::u16string& path) {
  if (!c_.journal.active()) return inner_.RemoveFontResourceW(path);
  const bool removed =
      c_.journal.previewing()
          ? inner_.GetFontResourceInfoW(path, kDescriptionChars, port::kFontInfoDescription).ok()
          : inner_.RemoveFontResourceW(path);
  c_.journal.Record(Action::kRemoveFont, path, {}, removed ? 0 : kNotLoaded);
  return removed;
}

}  // namespace qoz::journal
