/*
 * Keeps the installed font families and the face substitutions, finds controls of shown dialogs,
 * and gives the text metrics used to lay out dialog text. Realize tries the installed names first,
 * then FontSubstitutes, then fallbackFace. MeasureWrappedText counts wrapped lines, using half-em
 * and full-em character widths, and multiplies the count by LineHeight.
 */
#include "platform/sim/SimScreen.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "base/Text.h"

namespace qoz::sim {

// Eight Latin faces with no other names, and four East Asian faces, each with one name in its own
// script.
SimFontTable::SimFontTable() {
  for (const char16_t* face : {u"Arial", u"Tahoma", u"Verdana", u"Segoe UI", u"Segoe UI Semibold",
                               u"MS Sans Serif", u"Microsoft Sans Serif", u"Courier New"})
    Install(face);
  Install(u"SimSun", {u"宋体"});
  Install(u"PMingLiU", {u"新細明體"});
  Install(u"MS PGothic", {u"ＭＳ Ｐゴシック"});
  Install(u"Gulim", {u"굴림"});
}

void SimFontTable::Install(std::u16string name, std::vector<std::u16string> otherNames) {
  // Any family that answers to the new name is removed first, so installing a face again replaces
  // it instead of listing it twice.
  Remove(name);
  fonts_.push_back({std::move(name), std::move(otherNames)});
}

void SimFontTable::Remove(const std::u16string& name) {
  // A family is removed when `name` matches its name or any of its other names, ignoring case.
  std::erase_if(fonts_, [&](const SimFont& font) {
    return EqualsIgnoringCase(font.name, name) ||
           std::any_of(
               font.otherNames.begin(), font.otherNames.end(),
               [&](const std::u16string& other) { return EqualsIgnoringCase(other, name); });
  });
}

void SimFontTable::Substitute(const std::u16string& from, const std::u16string& to) {
  // The key is upper-cased so that lookup ignores case; a second substitution for the same face
  // replaces the first.
  substitutes_[UpperCase(from)] = to;
}

const SimFont* SimFontTable::Find(const std::u16string& face) const {
  for (const SimFont& font : fonts_) {
    if (EqualsIgnoringCase(font.name, face)) return &font;
    for (const std::u16string& other : font.otherNames)
      if (EqualsIgnoringCase(other, face)) return &font;
  }
  return nullptr;
}

// Example: after Substitute("MS Shell Dlg", "Tahoma"), the uninstalled "ms shell dlg" finds its
// upper-cased key, and the installed Tahoma is returned. The substitution is followed only one
// step, and a target that is not installed gives fallbackFace.
std::u16string SimFontTable::Realize(const std::u16string& face) const {
  if (const SimFont* font = Find(face)) return font->name;
  const auto substitute = substitutes_.find(UpperCase(face));
  if (substitute != substitutes_.end()) {
    if (const SimFont* font = Find(substitute->second)) return font->name;
  }
  return fallbackFace;
}

const port::ControlSpec& SimDialog::Control(const std::u16string& name) const {
  for (const port::ControlSpec& control : layout.controls)
    if (control.name == name) return control;
  // The exception text names the missing control in UTF-8.
  throw std::out_of_range("the dialog has no control " + ToUtf8(name));
}

namespace {

// A 9-point font at 96 dpi has a 12-pixel em.
double EmPixels(const port::FontSpec& font, int dpi) { return font.sizePoints * dpi / 72.0; }

// Code units from U+1100 up take a full em, except those from U+2000 to U+2E7F; each surrogate
// unit counts on its own.
bool IsWide(char16_t c) { return c >= 0x1100 && !(c >= 0x2000 && c < 0x2E80); }

}  // namespace

int SimScreen::LineHeight(const port::FontSpec& font) const {
  // A 12-pixel em gives ceil(14.4) = 15 pixels per line.
  return static_cast<int>(std::ceil(EmPixels(font, dpi) * 1.2));
}

// Example: with a 12-pixel em and widthPx 30, "ab cd" has the word "ab " at 18 px and "cd" at 12
// px. Together they reach exactly 30, which is not more than 30, so the text fits on one line.
int SimScreen::MeasureWrappedText(const port::FontSpec& font, const std::u16string& text,
                                  int widthPx) const {
  const double em = EmPixels(font, dpi);
  const auto widthOf = [&](std::u16string_view part) {
    double width = 0;
    for (char16_t c : part) width += IsWide(c) ? em : em / 2;
    return width;
  };
  int lines = 0;
  std::size_t start = 0;
  while (true) {
    // One paragraph per line end; each wraps on its own.
    std::size_t end = text.find(u'\n', start);
    // A trailing carriage return is dropped. An empty paragraph still counts one line, so "" gives
    // one line and "a\n" gives two.
    std::u16string paragraph = text.substr(start, end == std::u16string::npos ? end : end - start);
    if (!paragraph.empty() && paragraph.back() == u'\r') paragraph.pop_back();
    int paragraphLines = 1;
    double lineWidth = 0;
    std::size_t at = 0;
    while (at < paragraph.size()) {
      // A word with its trailing blank; East Asian characters break anywhere.
      std::size_t next = at + 1;
      if (!IsWide(paragraph[at])) {
        while (next < paragraph.size() && paragraph[next] != u' ' && !IsWide(paragraph[next]))
          ++next;
        if (next < paragraph.size() && paragraph[next] == u' ') ++next;
      }
      const double word = widthOf(std::u16string_view(paragraph).substr(at, next - at));
      // The first word on a line is always placed, even when it is wider than widthPx, because a
      // line breaks only when it already holds something; the trailing blank counts toward the
      // word's width.
      if (lineWidth > 0 && lineWidth + word > widthPx) {
        ++paragraphLines;
        lineWidth = 0;
      }
      lineWidth += word;
      at = next;
    }
    lines += paragraphLines;
    if (end == std::u16string::npos) break;
    start = end + 1;
  }
  return lines * LineHeight(font);
}

}  // namespace qoz::sim
