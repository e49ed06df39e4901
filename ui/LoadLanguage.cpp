#include "ui/LoadLanguage.h"

#include <vector>

#include "base/Text.h"
#include "core/EndProgram.h"
#include "core/RunContext.h"
#include "ui/FontAvailability.h"
#include "ui/LanguageChoice.h"
#include "ui/TranslationResource.h"
#include "ui/TranslationTable.h"

namespace qoz {
namespace {

constexpr char16_t kNoLanguages[] = u"Error: No languages could be found for use.";
constexpr char16_t kNoLanguagesEnd[] =
    u"Error: No languages could be found for use. This will end.";
constexpr char16_t kTranslationNotLoaded[] = u"Error: A language translation could not be loaded.";

// The table cannot be used: the system message box (the notice dialog needs the table), then
// the end of the program.
[[noreturn]] void FailLoading(RunContext& run, const std::u16string& message) {
  (void)run.port.ui.MessageBoxW(0, message, u"Error", port::kMbOk | port::kMbIconError);
  EndProgram(run, 0);
}

// Splits "face, second face" into the two faces.
void SplitFontName(LanguageRecord& language) {
  const std::size_t comma = language.FontName.find(u',');
  if (comma == std::u16string::npos) {
    language.FallbackFontName.clear();
    return;
  }
  language.FallbackFontName = Trim(std::u16string_view(language.FontName).substr(comma + 1));
  language.FontName = Trim(std::u16string_view(language.FontName).substr(0, comma));
}

// One load. `restarted` is set in the English load that a missing face leads to; that load
// does not restart again, so a table without an English line whose font is missing cannot
// loop.
void Load(RunContext& run, const std::u16string& requestedName, bool restarted) {
  LanguageRecord& language = run.CurrentLanguage;
  const auto text = LoadTranslationText(run.port);
  if (!text) FailLoading(run, kNoLanguages);

  language.IsEnglish = false;
  const LanguageLines lines = ReadLanguageLines(*text);
  switch (lines.problem) {
    case LanguageLinesProblem::kNone:
      break;
    case LanguageLinesProblem::kNoLanguage:
      FailLoading(run, kNoLanguagesEnd);
    case LanguageLinesProblem::kTooMany:
      FailLoading(run, kNoLanguages);
    case LanguageLinesProblem::kSeriesMissing:
      FailLoading(run, kTranslationNotLoaded);
  }

  const LanguageChoice choice =
      ChooseLanguage(lines.languages, requestedName, run.port.system.GetSystemDefaultLangID());
  language.IsEnglish = choice.isEnglish;
  const LanguageLine& chosen = lines.languages[choice.index];
  language.Series = chosen.Series;
  language.Name = chosen.Name;
  language.FontName = chosen.FontName;
  language.FontSizeClass = chosen.FontSizeClass;
  language.Charset = chosen.Charset;
  SplitFontName(language);

  // A language whose own face is missing speaks English instead, unless its second face is
  // there; the Latin languages use Segoe UI, which the dialogs replace where it is missing.
  if (!language.FontName.empty() && FontAvailability(run.port.dialogs, language.FontName) == 0) {
    if (!language.FallbackFontName.empty() &&
        FontAvailability(run.port.dialogs, language.FallbackFontName) > 0) {
      language.FontName = language.FallbackFontName;
      language.FallbackFontName.clear();
    } else if (!EqualsIgnoringCase(language.FontName, u"SEGOE UI") && !language.IsEnglish &&
               !restarted) {
      Load(run, u"ENGLISH", true);
      return;
    }
  }

  const auto entries = ReadSeriesEntries(*text, language.Series);
  if (!entries)
    FailLoading(run, u"Error: Language support for language: " + language.Name +
                         u" is corrupted. This will end.");
  std::vector<bool> present(kLastTextKey + 1, false);
  for (const auto& [key, entry] : *entries) {
    if (key < 0 || key > kLastTextKey) continue;
    language.Text[static_cast<std::size_t>(key)] = entry;
    present[static_cast<std::size_t>(key)] = true;
  }
  // The texts added after the basic ones may be missing from a language: it shows the first
  // language's instead of nothing.
  const std::int32_t fallbackSeries = lines.languages.front().Series;
  if (fallbackSeries == language.Series) return;
  const auto fallback = ReadSeriesEntries(*text, fallbackSeries);
  if (!fallback) return;
  for (const auto& [key, entry] : *fallback) {
    if (key <= kLastBasicTextKey || key > kLastTextKey || present[static_cast<std::size_t>(key)])
      continue;
    language.Text[static_cast<std::size_t>(key)] = entry;
  }
}

}  // namespace

void LoadLanguage(RunContext& run, const std::u16string& requestedName) {
  Load(run, requestedName, false);
}

}  // namespace qoz
