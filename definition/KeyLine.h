// One definition line prepared for the key and tag tests: the line trimmed, and its upper-cased
// copy in which keys and tags are found. Upper-casing keeps every character in place, so a
// position found in the upper-cased text cuts the trimmed text, whose letter case is kept.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qoz {

class KeyLine {
 public:
  static constexpr std::size_t npos = std::u16string::npos;

  explicit KeyLine(std::u16string_view line);

  const std::u16string& Trimmed() const { return trimmed_; }
  const std::u16string& Upper() const { return upper_; }

  // The first position of `tag` in the upper-cased text at or after `from`, or npos.
  std::size_t Find(std::u16string_view tag, std::size_t from = 0) const;
  bool Has(std::u16string_view tag) const { return Find(tag) != npos; }
  // The position just after the first occurrence of `tag`, or npos.
  std::size_t FindEnd(std::u16string_view tag, std::size_t from = 0) const;

  // The trimmed line's text from `from` up to `to` (npos: the end); empty when `from` lies at
  // or beyond `to`.
  std::u16string Cut(std::size_t from, std::size_t to = npos) const;

  // A key line's value: the trimmed line's text after the first occurrence of `key`, unchanged;
  // nullopt when the line does not contain the key.
  std::optional<std::u16string> ValueOf(std::u16string_view key) const;

 private:
  std::u16string trimmed_;
  std::u16string upper_;
};

}  // namespace qoz
