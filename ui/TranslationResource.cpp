#include "ui/TranslationResource.h"

#include "base/Text.h"

namespace qoz {
namespace {

// Decodes an in-memory text by its byte-order mark; without one, as ANSI text.
std::u16string DecodeBuffer(Port& port, const std::vector<std::uint8_t>& bytes) {
  const auto starts = [&](std::initializer_list<std::uint8_t> mark) {
    return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
  };
  const auto utf16 = [&](std::size_t from, bool bigEndian) {
    std::u16string text;
    for (std::size_t i = from; i + 1 < bytes.size(); i += 2)
      text += static_cast<char16_t>(bigEndian ? (bytes[i] << 8) | bytes[i + 1]
                                              : bytes[i] | (bytes[i + 1] << 8));
    return text;
  };
  std::u16string text;
  if (bytes.size() >= 4 && starts({0xFF, 0xFE, 0x00, 0x00})) {
    return {};  // UTF-32 is not a format the table comes in
  } else if (starts({0xFF, 0xFE})) {
    text = utf16(2, false);
  } else if (starts({0xFE, 0xFF})) {
    text = utf16(2, true);
  } else {
    const bool utf8 = starts({0xEF, 0xBB, 0xBF});
    const std::string narrow(bytes.begin() + (utf8 ? 3 : 0), bytes.end());
    const auto wide =
        port.system.MultiByteToWideChar(utf8 ? port::kCodePageUtf8 : port::kCodePageAnsi, narrow);
    if (wide.ok()) text = wide.value;
  }
  return CutAtNul(text);
}

}  // namespace

std::optional<std::u16string> LoadTranslationText(Port& port) {
  const auto bytes = port.resources.LoadModuleResource(
      port::ResourceId::Number(port::kRtRcData), port::ResourceId::Number(kTranslationTableId));
  if (!bytes.ok()) return std::nullopt;
  return DecodeBuffer(port, bytes.value);
}

}  // namespace qoz
