/*
 * Parses the translation table's text. ReadLanguageLines turns the first run of ADDLANGUAGE lines
 * into LanguageLine records, and ReadSeriesEntries takes the numbered key=value lines between a
 * series' BEGINSERIES and ENDSERIES markers. SplitLines, SplitFields and the leading-number
 * readers do the tokenising. Numbers are read only as far as their digits go, so a malformed field
 * gives 0 rather than failing.
 */
#include "ui/TranslationTable.h"

#include <limits>

#include "base/Text.h"

namespace qoz {
namespace {

constexpr std::u16string_view kLanguagePrefix = u"ADDLANGUAGE:";

// Gives -1 for a non-digit and for a digit not below the base. For example, 'a' in base 10 is 10,
// so it gives -1.
int DigitValue(char16_t c, int base) {
  int value = -1;
  if (c >= u'0' && c <= u'9') value = c - u'0';
  if (c >= u'a' && c <= u'f') value = c - u'a' + 10;
  if (c >= u'A' && c <= u'F') value = c - u'A' + 10;
  return value < base ? value : -1;
}

// Reads an optional sign, then digits up to the first non-digit; no digits gives 0. The value is
// capped at 2147483648, so "99999999999" gives that, and "-99999999999" gives -2147483648.
std::int64_t LeadingNumber(std::u16string_view text, int base) {
  std::size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) negative = text[at++] == u'-';
  constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
  std::int64_t value = 0;
  for (; at < text.size() && DigitValue(text[at], base) >= 0; ++at)
    value = std::min<std::int64_t>(value * base + DigitValue(text[at], base), kLimit + 1);
  return negative ? -value : value;
}

// Every separator starts a new field, so "a;;b" gives three fields with an empty middle one. Empty
// text gives one empty field, and each field is trimmed.
std::vector<std::u16string> SplitFields(std::u16string_view text, char16_t separator) {
  std::vector<std::u16string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    fields.push_back(
        Trim(text.substr(start, end == std::u16string_view::npos ? end : end - start)));
    if (end == std::u16string_view::npos) return fields;
    start = end + 1;
  }
}

// An empty field gives no ids rather than one 0. Each comma part is read as leading hex, so "09,
// 0x1" gives 9 and 0.
std::vector<std::uint32_t> HexIds(const std::u16string& field) {
  std::vector<std::uint32_t> ids;
  if (field.empty()) return ids;
  for (const std::u16string& id : SplitFields(field, u','))
    ids.push_back(static_cast<std::uint32_t>(LeadingHex(id)));
  return ids;
}

// Only the first 12 characters are uppercased and compared, so "AddLanguage:" matches. The prefix
// must start the line, with no spaces before it.
bool IsLanguageLine(std::u16string_view line) {
  return StartsWith(UpperCase(line.substr(0, kLanguagePrefix.size())), kLanguagePrefix);
}

// Example: ("BEGINSERIES:", 3) gives "[BEGINSERIES:3]".
std::u16string SeriesMarker(std::u16string_view kind, std::int32_t series) {
  std::u16string marker = u"[";
  marker += kind;
  for (char c : std::to_string(series)) marker += static_cast<char16_t>(c);
  return marker + u"]";
}

}  // namespace

// Splits on LF and drops a CR before it. Because the loop runs while start <= size, text ending in
// "\n" yields a final empty line and empty text yields one empty line. The views point into
// `text`, so it must outlive them.
std::vector<std::u16string_view> SplitLines(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(u'\n', start);
    if (end == std::u16string_view::npos) end = text.size();
    std::u16string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::int64_t LeadingDecimal(std::u16string_view text) { return LeadingNumber(text, 10); }

std::int64_t LeadingHex(std::u16string_view text) { return LeadingNumber(text, 16); }

LanguageLines ReadLanguageLines(std::u16string_view text) {
  LanguageLines result;
  for (std::u16string_view line : SplitLines(text)) {
    if (!IsLanguageLine(line)) {
      // Lines before the first language line are skipped; the first other line after it ends the
      // list.
      if (!result.languages.empty()) break;
      continue;
    }
    const std::vector<std::u16string> fields =
        SplitFields(Trim(line.substr(kLanguagePrefix.size())), u';');
    // A line with fewer than seven fields, or with an empty name or empty primary ids, is skipped
    // without a problem.
    if (fields.size() < 7 || fields[0].empty() || fields[1].empty()) continue;
    // An empty series field stops the read with kSeriesMissing and returns the languages gathered
    // so far.
    if (fields[6].empty()) {
      result.problem = LanguageLinesProblem::kSeriesMissing;
      return result;
    }
    // kTooMany is raised only when another usable line follows kMaxLanguages of them.
    if (result.languages.size() == kMaxLanguages) {
      result.problem = LanguageLinesProblem::kTooMany;
      return result;
    }
    LanguageLine language;
    language.Name = fields[0];
    language.PrimaryLangIds = HexIds(fields[1]);
    language.SubLangIds = HexIds(fields[2]);
    language.FontName = fields[3];
    // An empty size class or charset field keeps LanguageLine's defaults.
    if (!fields[4].empty())
      language.FontSizeClass = static_cast<std::int16_t>(LeadingDecimal(fields[4]));
    if (!fields[5].empty()) language.Charset = static_cast<std::int16_t>(LeadingDecimal(fields[5]));
    language.Series = static_cast<std::int32_t>(LeadingDecimal(fields[6]));
    result.languages.push_back(std::move(language));
  }
  if (result.languages.empty()) result.problem = LanguageLinesProblem::kNoLanguage;
  return result;
}

std::optional<std::vector<std::pair<std::int64_t, std::u16string>>> ReadSeriesEntries(
    std::u16string_view text, std::int32_t series) {
  const std::u16string begin = SeriesMarker(u"BEGINSERIES:", series);
  const std::u16string end = SeriesMarker(u"ENDSERIES:", series);
  // Only the first occurrence of each marker is used, and markers match case exactly.
  const std::size_t beginAt = text.find(begin);
  const std::size_t endAt = text.find(end);
  if (beginAt == std::u16string_view::npos || endAt == std::u16string_view::npos)
    return std::nullopt;

  std::vector<std::pair<std::int64_t, std::u16string>> entries;
  // The entries start on the line after the begin marker's line.
  const std::size_t lineEnd = text.find(u'\n', beginAt);
  // A begin marker on the last line, or an end marker before the begin line ends, gives an empty
  // list rather than nullopt.
  if (lineEnd == std::u16string_view::npos || lineEnd + 1 > endAt) return entries;
  for (std::u16string_view line : SplitLines(text.substr(lineEnd + 1, endAt - lineEnd - 1))) {
    const std::size_t equals = line.find(u'=');
    // Lines with no '=' or starting with it are skipped. The key is the trimmed left side's
    // leading decimal, so " 12 = Hello" gives (12, "Hello") and a non-numeric key gives 0.
    // Duplicate keys are all kept, in order.
    if (equals == std::u16string_view::npos || equals == 0) continue;
    entries.emplace_back(LeadingDecimal(Trim(line.substr(0, equals))),
                         Trim(line.substr(equals + 1)));
  }
  return entries;
}

}  // namespace qoz
