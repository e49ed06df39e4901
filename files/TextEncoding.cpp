#include "files/TextEncoding.h"

#include <algorithm>

namespace qoz {
namespace {

enum class Label { kNone, kUtf16Le, kUtf16Be, kUtf32Le, kUtf32Be, kStop };

// The label the bytes around offset k suggest (kNone when they suggest none).
Label Examine(std::span<const std::uint8_t> b, std::size_t k) {
  const std::size_t n = b.size();
  const std::size_t following = std::min<std::size_t>(3, n - 1 - k);
  const std::size_t before = std::min<std::size_t>(3, k);
  auto f = [&](std::size_t i) -> std::uint8_t { return i <= following ? b[k + i] : 0; };
  auto p = [&](std::size_t i) -> std::uint8_t { return i <= before ? b[k - i] : 0; };
  if (k == 0) {
    if (following == 0) return Label::kNone;
    if (b[0] == 0) {
      if (f(1) != 0) {
        if (following < 3 || (f(2) == 0 && f(3) != 0)) return Label::kUtf16Be;
      } else if (following == 3 && f(3) != 0) {
        return Label::kUtf32Be;
      }
      return Label::kNone;
    }
    if (f(1) != 0) {
      if (following == 3 && f(2) == 0 && f(3) == 0) return Label::kUtf32Le;
      return Label::kNone;
    }
    if (following == 3) {
      if (f(2) == 0 && f(3) == 0) return Label::kUtf32Le;
      if (f(2) != 0 && f(3) == 0) return Label::kUtf16Le;
      return Label::kNone;
    }
    return Label::kUtf16Le;
  }
  if (k % 2 == 0) {
    if (following == 3) {
      if (f(1) == 0 && f(2) == 0 && f(3) == 0) return Label::kUtf32Le;
      if (f(1) == 0 && f(2) != 0) return Label::kUtf16Le;
    } else if (following >= 1 && f(1) == 0) {
      return Label::kUtf16Le;
    }
    return Label::kNone;
  }
  if (before == 3) {
    if (p(1) == 0 && p(2) == 0 && p(3) == 0) return Label::kUtf32Be;
    if (p(1) == 0 && p(2) != 0) return Label::kUtf16Be;
  } else if (before >= 1 && p(1) == 0) {
    return Label::kUtf16Be;
  }
  return Label::kNone;
}

std::uint32_t Unit(std::span<const std::uint8_t> b, std::size_t at, std::size_t size,
                   bool bigEndian) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint32_t byte = b[at + i];
    value |= bigEndian ? byte << (8 * (size - 1 - i)) : byte << (8 * i);
  }
  return value;
}

void AppendUnit(std::vector<std::uint8_t>& out, std::uint32_t value, std::size_t size,
                bool bigEndian) {
  for (std::size_t i = 0; i < size; ++i) {
    const std::size_t shift = bigEndian ? 8 * (size - 1 - i) : 8 * i;
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

}  // namespace

std::uint32_t DetectTextEncoding(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return kEncodingAnsi;
  bytes = bytes.first(std::min(bytes.size(), kDetectionLimit));
  Label label = Label::kNone;
  int examinations = 0;
  bool valid = false;
  bool invalid = false;
  int expected = 0;
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    const std::uint8_t b = bytes[k];
    if (label == Label::kNone && (k == 0 || b == 0x20 || b == 0x0A || b == 0x0D)) {
      const Label found = Examine(bytes, k);
      if (k != 0 && ++examinations == 6)
        label = Label::kStop;
      else if (found != Label::kNone)
        label = found;
    }
    if (expected > 0) {
      if (b >= 0x80 && b <= 0xBF) {
        if (--expected == 0) valid = true;
        continue;
      }
      if (label != Label::kNone && label != Label::kStop) {
        valid = false;
        break;
      }
      invalid = true;
      valid = false;
      if (label == Label::kStop) break;
      expected = 0;
      continue;
    }
    if (b <= 0x7F) {
      expected = 0;
    } else if ((b & 0xE0) == 0xC0) {
      expected = 1;
    } else if ((b & 0xF0) == 0xE0) {
      expected = 2;
    } else if ((b & 0xF8) == 0xF0) {
      expected = 3;
    } else {
      valid = false;
      if (label != Label::kNone) break;
      invalid = true;
    }
  }
  if (!valid) {
    switch (label) {
      case Label::kUtf16Le:
        return kEncodingUtf16Le;
      case Label::kUtf16Be:
        return kEncodingUtf16Be;
      case Label::kUtf32Le:
        return kEncodingUtf32Le;
      case Label::kUtf32Be:
        return kEncodingUtf32Be;
      default:
        break;
    }
  }
  return valid && !invalid ? kEncodingUtf8 : kEncodingAnsi;
}

ByteOrderMark FindByteOrderMark(std::span<const std::uint8_t> b) {
  const std::size_t n = b.size();
  if (n >= 4 && b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0)
    return {kEncodingUtf32Le, 4};
  if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) return {kEncodingUtf16Le, 2};
  if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) return {kEncodingUtf16Be, 2};
  if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return {kEncodingUtf8, 3};
  if (n >= 4 && b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF)
    return {kEncodingUtf32Be, 4};
  return {};
}

std::u16string DecodeText(port::System& system, std::span<const std::uint8_t> bytes,
                          std::uint32_t encoding) {
  std::u16string text;
  switch (encoding) {
    case kEncodingUtf16Le:
    case kEncodingUtf16Be: {
      const bool big = encoding == kEncodingUtf16Be;
      text.reserve(bytes.size() / 2);
      for (std::size_t at = 0; at + 2 <= bytes.size(); at += 2)
        text.push_back(static_cast<char16_t>(Unit(bytes, at, 2, big)));
      return text;
    }
    case kEncodingUtf32Le:
    case kEncodingUtf32Be: {
      const bool big = encoding == kEncodingUtf32Be;
      text.reserve(bytes.size() / 4);
      for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) {
        const std::uint32_t value = Unit(bytes, at, 4, big);
        if (value > 0x10FFFF) return kUtf32ReadError;
        if (value > 0xFFFF) {
          // A character beyond the first plane: its surrogate pair.
          const std::uint32_t v = value - 0x10000;
          text.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
          text.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
          text.push_back(static_cast<char16_t>(value));
        }
      }
      if (text.size() > 1 && text.front() == 0xFEFF) text.erase(0, 1);
      return text;
    }
    default:
      break;
  }
  if (bytes.empty()) return text;
  const auto converted = system.MultiByteToWideChar(
      encoding, std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!converted.ok()) return text;
  text = converted.value;
  if (encoding == kEncodingAnsi && text.size() > 4) {
    const std::size_t nul = text.find(u'\0');
    if (nul != std::u16string::npos && nul < text.size() - 4) return kAnsiReadError;
  }
  return text;
}

DecodedText DecodeTextBuffer(port::System& system, std::span<const std::uint8_t> bytes) {
  DecodedText decoded;
  const ByteOrderMark mark = bytes.size() > 1 ? FindByteOrderMark(bytes) : ByteOrderMark{};
  decoded.encoding = mark.encoding;
  decoded.text = DecodeText(system, bytes.subspan(mark.length), mark.encoding);
  const std::size_t nul = decoded.text.find(u'\0');
  if (nul != std::u16string::npos) decoded.text.resize(nul);
  return decoded;
}

bool EncodeText(port::System& system, const std::u16string& text, std::uint32_t encoding,
                std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  switch (encoding) {
    case kEncodingUtf16Le:
    case kEncodingUtf16Be:
      bytes.reserve(text.size() * 2);
      for (char16_t c : text) AppendUnit(bytes, c, 2, encoding == kEncodingUtf16Be);
      return true;
    case kEncodingUtf32Le:
    case kEncodingUtf32Be:
      bytes.reserve(text.size() * 4);
      for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t value = text[i];
        // A surrogate pair is one character; a lone surrogate is written as it stands.
        if (value >= 0xD800 && value <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
          value = 0x10000 + ((value - 0xD800) << 10) + (text[i + 1] - 0xDC00);
          ++i;
        }
        AppendUnit(bytes, value, 4, encoding == kEncodingUtf32Be);
      }
      return true;
    default:
      break;
  }
  if (text.empty()) return true;
  const auto converted = system.WideCharToMultiByte(encoding, text);
  if (!converted.ok()) return false;
  bytes.assign(converted.value.begin(), converted.value.end());
  return true;
}

std::vector<std::uint8_t> ByteOrderMarkBytes(std::uint32_t encoding) {
  switch (encoding) {
    case kEncodingUtf16Le:
      return {0xFF, 0xFE};
    case kEncodingUtf16Be:
      return {0xFE, 0xFF};
    case kEncodingUtf32Le:
      return {0xFF, 0xFE, 0x00, 0x00};
    case kEncodingUtf32Be:
      return {0x00, 0x00, 0xFE, 0xFF};
    case kEncodingUtf8:
      return {0xEF, 0xBB, 0xBF};
    default:
      return {};
  }
}

std::vector<std::uint8_t> LineEndBytes(std::uint32_t encoding) {
  switch (encoding) {
    case kEncodingUtf16Le:
      return {0x0D, 0x00, 0x0A, 0x00};
    case kEncodingUtf16Be:
      return {0x00, 0x0D, 0x00, 0x0A};
    case kEncodingUtf32Le:
      return {0x0D, 0, 0, 0, 0x0A, 0, 0, 0};
    case kEncodingUtf32Be:
      return {0, 0, 0, 0x0D, 0, 0, 0, 0x0A};
    default:
      return {0x0D, 0x0A};
  }
}

}  // namespace qoz
