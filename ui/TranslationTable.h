// Reading the translation table's text: the language lines at its top, and the numbered
// entries of one language's series between its "[BEGINSERIES:n]" and "[ENDSERIES:n]"
// markers. Pure text work; LoadLanguage decides what a problem means.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qoz {

// At most this many language lines are accepted.
inline constexpr std::size_t kMaxLanguages = 50;

// One accepted "ADDLANGUAGE:" line.
struct LanguageLine {
  std::u16string Name;
  std::vector<std::uint32_t> PrimaryLangIds;  // hexadecimal in the table
  std::vector<std::uint32_t> SubLangIds;      // empty: any sub-language
  std::u16string FontName;                    // "face" or "face, second face"; may be empty
  std::int16_t FontSizeClass = 0;             // empty field: 0
  std::int16_t Charset = 1;                   // empty field: 1
  std::int32_t Series = 0;
};

enum class LanguageLinesProblem {
  kNone,
  kNoLanguage,     // no language line was accepted
  kTooMany,        // more than kMaxLanguages lines were accepted
  kSeriesMissing,  // an accepted line has no series number
};

struct LanguageLines {
  std::vector<LanguageLine> languages;  // in table order; the first is the fallback
  LanguageLinesProblem problem = LanguageLinesProblem::kNone;
};

// The text's lines; a CR before the LF belongs to the line end.
std::vector<std::u16string_view> SplitLines(std::u16string_view text);

// The number that the text's leading decimal digits (after an optional sign) spell; 0 when
// it starts with none. Values beyond the 32-bit range are clamped.
std::int64_t LeadingDecimal(std::u16string_view text);

// The same for hexadecimal digits.
std::int64_t LeadingHex(std::u16string_view text);

// Walks the language lines from the top of the text. A line that begins with "ADDLANGUAGE:"
// (any case) is accepted when it has seven fields of which the first two are not empty.
// Lines before the first accepted one are skipped; the first other line after it ends the
// walk.
LanguageLines ReadLanguageLines(std::u16string_view text);

// The entries "key=text" of the series, from the line after "[BEGINSERIES:n]" up to the
// line that begins at "[ENDSERIES:n]" (the first occurrence of each, exact case). Texts are
// trimmed; lines without "=" or beginning with it are left out. Keys are as written (the
// caller keeps those it stores). Nullopt when either marker is missing.
std::optional<std::vector<std::pair<std::int64_t, std::u16string>>> ReadSeriesEntries(
    std::u16string_view text, std::int32_t series);

}  // namespace qoz
