/*
 * Keys and tags are searched for in upper_. Text is cut from trimmed_ at the same positions, so
 * the original letter case is kept.
 */
#include "definition/KeyLine.h"

#include "base/Text.h"

namespace qoz {

// upper_ is built from trimmed_, which is declared first and so is initialized first.
KeyLine::KeyLine(std::u16string_view line) : trimmed_(Trim(line)), upper_(UpperCase(trimmed_)) {}

std::size_t KeyLine::Find(std::u16string_view tag, std::size_t from) const {
  return upper_.find(tag, from);
}

std::size_t KeyLine::FindEnd(std::u16string_view tag, std::size_t from) const {
  const std::size_t at = Find(tag, from);
  return at == npos ? npos : at + tag.size();
}

std::u16string KeyLine::Cut(std::size_t from, std::size_t to) const {
  // Clamping makes npos mean "to the end"; Cut(3) on "ab" returns empty.
  if (to > trimmed_.size()) to = trimmed_.size();
  if (from >= to) return {};
  return trimmed_.substr(from, to - from);
}

std::optional<std::u16string> KeyLine::ValueOf(std::u16string_view key) const {
  const std::size_t at = Find(key);
  if (at == npos) return std::nullopt;
  // The value is not trimmed: "KEY: x" gives " x".
  return Cut(at + key.size());
}

}  // namespace qoz
