/*
 * Picks a dialog control's face, fallback face, character set and size from the current language,
 * the Windows version and ClearType, then lets the diagnostic flags override the face.
 * DialogFontContextOf gathers these inputs from the run context. ApplyDialogFont writes the result
 * into the control's FontSpec. For English, or for a language without its own face, it then asks
 * the dialogs port which face was realised and swaps in the fallback when the system substituted
 * another.
 */
#include "ui/DialogFont.h"

#include <optional>

#include "base/Text.h"
#include "core/RunContext.h"

namespace qoz {
namespace {

constexpr char16_t kArial[] = u"ARIAL";
constexpr char16_t kTahoma[] = u"TAHOMA";
constexpr char16_t kSegoeUi[] = u"Segoe UI";
constexpr char16_t kSegoeUiSemibold[] = u"Segoe UI Semibold";

// A fallback that defaults to `face` takes it when it is empty or the same as the new face.
void DefaultFallback(std::u16string& fallback, const std::u16string& newFace,
                     const char16_t* face) {
  if (fallback.empty() || EqualsIgnoringCase(fallback, newFace)) fallback = face;
}

// The face the system realised for the font, or nullopt when it cannot say.
std::optional<std::u16string> ReportedFace(port::Dialogs& dialogs, const port::FontSpec& font) {
  const auto reported = dialogs.GetRealizedFaceName(font);
  if (!reported.ok()) return std::nullopt;
  return reported.value;
}

}  // namespace

DialogFontContext DialogFontContextOf(RunContext& run) {
  return {run.CurrentLanguage, run.windows, run.ClearTypeEnabled, run.definition.UninstallDiagFlags,
          run.port.dialogs};
}

void ApplyDialogFont(const DialogFontContext& context, port::FontSpec& font, std::int16_t size,
                     bool emphasised, std::u16string faceName, std::int16_t charset) {
  const LanguageRecord& language = context.language;
  std::u16string face = std::move(faceName);
  std::u16string fallback;
  if (!language.FontName.empty()) face = language.FontName;
  if (!language.FallbackFontName.empty()) fallback = language.FallbackFontName;
  if (language.Charset > 0) charset = language.Charset;
  // Size 0 keeps the control's points, for example 8.25; any other size replaces them.
  const double points = size == 0 ? font.sizePoints : size;

  // An empty face, or Segoe UI in any case, goes through the choice by Windows version below; any
  // other face is kept.
  if (!face.empty() && !EqualsIgnoringCase(face, u"SEGOE UI")) {
    // The language brings its own face.
    if (fallback.empty() || EqualsIgnoringCase(fallback, face)) fallback = kArial;
    if (EqualsIgnoringCase(face, kArial) && EqualsIgnoringCase(fallback, kArial))
      fallback = kTahoma;
  } else {
    const int major = context.windows.MajorVersion;
    const int minor = context.windows.MinorVersion;
    // Major versions below 6, or any version without ClearType, get Arial with Tahoma as the
    // fallback.
    if (major < 6 || !context.clearTypeEnabled) {
      face = kArial;
      DefaultFallback(fallback, face, kTahoma);
    } else if (major == 6 && minor == 0) {
      face = kSegoeUi;
      DefaultFallback(fallback, face, kArial);
    } else if (emphasised) {
      face = kSegoeUiSemibold;
      DefaultFallback(fallback, face, kSegoeUi);
    } else {
      face = kSegoeUi;
      DefaultFallback(fallback, face, kArial);
    }
  }

  // The flags are tested in this order, so the later one wins: with both FONTXP and FONT7 the face
  // ends as Segoe UI.
  const std::u16string flags = UpperCase(context.diagFlags);
  if (Contains(flags, u"FONTXP")) face = kArial;
  if (Contains(flags, u"FONTVISTA")) face = kSegoeUi;
  if (Contains(flags, u"FONT7")) face = emphasised ? kSegoeUiSemibold : kSegoeUi;

  font.charset = static_cast<std::uint8_t>(charset);
  font.face = face;
  font.sizePoints = points;

  if (language.IsEnglish || language.FontName.empty()) {
    const auto reported = ReportedFace(context.dialogs, font);
    // A failed query keeps the chosen face; only a readable name that differs from it brings in
    // the fallback.
    if (reported && !EqualsIgnoringCase(*reported, face)) {
      font.face = fallback;
      const auto again = ReportedFace(context.dialogs, font);
      // If the Segoe UI fallback is also substituted, Arial is the last resort.
      if (EqualsIgnoringCase(fallback, u"SEGOE UI") && again &&
          !EqualsIgnoringCase(*again, u"SEGOE UI"))
        font.face = kArial;
    }
  }
}

}  // namespace qoz
