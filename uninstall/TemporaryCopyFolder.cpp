/*
 * Makes and recognises the names of working-copy folders. A name is a fixed prefix followed by 16
 * lowercase hexadecimal digits from the system's random source, and a folder is recognised only as
 * a direct child of the temporary folder.
 */
#include "uninstall/TemporaryCopyFolder.h"

#include <string_view>

#include "base/Text.h"

namespace qoz {
namespace {

constexpr std::size_t kRandomDigits = 16;

bool IsHexDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

}  // namespace

std::optional<std::u16string> DrawTemporaryCopyFolderName(port::System& system) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  std::u16string name = kTemporaryCopyFolderPrefix;
  for (int draw = 0; draw < 2; ++draw) {
    const auto number = system.RtlGenRandom();
    if (!number.ok()) return std::nullopt;
    // Each draw gives eight digits from its low 32 bits, highest nibble first, so two draws give
    // the 16 that kRandomDigits expects.
    for (int shift = 28; shift >= 0; shift -= 4) name += kDigits[(number.value >> shift) & 0xF];
  }
  return name;
}

bool IsTemporaryCopyFolder(const std::u16string& folder, const std::u16string& tempFolder) {
  // The path must be longer than the temporary folder plus its backslash, so the temporary folder
  // itself never matches.
  if (tempFolder.empty() || folder.size() <= tempFolder.size() + 1) return false;
  if (!EqualsIgnoringCase(std::u16string_view(folder).substr(0, tempFolder.size()), tempFolder) ||
      folder[tempFolder.size()] != u'\\')
    return false;
  const std::u16string_view name = std::u16string_view(folder).substr(tempFolder.size() + 1);
  const std::u16string_view prefix = kTemporaryCopyFolderPrefix;
  if (name.size() != prefix.size() + kRandomDigits ||
      !EqualsIgnoringCase(name.substr(0, prefix.size()), prefix))
    return false;
  for (char16_t c : name.substr(prefix.size()))
    if (!IsHexDigit(c)) return false;
  return true;
}

}  // namespace qoz
