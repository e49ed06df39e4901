/*
 * Works out an unmarked text's encoding in a single pass that can take the bytes in pieces, and
 * converts between UTF-16 and the byte forms of the supported encodings. TextEncodingDetector
 * keeps a small window of bytes, and Scan puts each byte through two checks. At offset 0 and at
 * spaces, CR or LF, Examine reads the zero bytes around the byte for a UTF-16 or UTF-32 label,
 * while every byte also advances a UTF-8 sequence tracker. Result weighs the tracker's valid_ and
 * invalid_ flags against the label. DecodeText and EncodeText handle UTF-16 and UTF-32 through
 * Unit and AppendUnit, try DecodePlainUtf8 for UTF-8, and pass every other code page to the
 * system's conversion calls.
 */
#include "files/TextEncoding.h"

#include <algorithm>

namespace qoz {
namespace {

using Label = TextEncodingDetector::Label;

// The label the bytes around offset k suggest (kNone when they suggest none). `at(i)` is the
// byte i places after k (negative: before); `following` and `before` count the bytes there
// are after and before k, at most 3 each.
template <class At>
Label Examine(At at, std::size_t k, std::size_t following, std::size_t before) {
  // A follower beyond the bytes there are reads as 0, so in a text of 2 or 3 bytes the missing
  // bytes count as zero bytes.
  auto f = [&](std::size_t i) -> std::uint8_t {
    return i <= following ? at(static_cast<std::ptrdiff_t>(i)) : 0;
  };
  auto p = [&](std::size_t i) -> std::uint8_t {
    return i <= before ? at(-static_cast<std::ptrdiff_t>(i)) : 0;
  };
  // At offset 0 the first four bytes decide. A zero first byte points to big-endian, a zero second
  // byte to little-endian.
  if (k == 0) {
    if (following == 0) return Label::kNone;
    // 00 xx 00 yy, or a 2- or 3-byte text starting 00 xx, is UTF-16 BE; 00 00 followed by a
    // nonzero fourth byte is UTF-32 BE.
    if (at(0) == 0) {
      if (f(1) != 0) {
        if (following < 3 || (f(2) == 0 && f(3) != 0)) return Label::kUtf16Be;
      } else if (following == 3 && f(3) != 0) {
        return Label::kUtf32Be;
      }
      return Label::kNone;
    }
    // A nonzero second byte gives a label only as xx yy 00 00, which reads as UTF-32 LE.
    if (f(1) != 0) {
      if (following == 3 && f(2) == 0 && f(3) == 0) return Label::kUtf32Le;
      return Label::kNone;
    }
    // xx 00 00 00 is UTF-32 LE and xx 00 yy 00 is UTF-16 LE; other four-byte starts give no label.
    if (following == 3) {
      if (f(2) == 0 && f(3) == 0) return Label::kUtf32Le;
      if (f(2) != 0 && f(3) == 0) return Label::kUtf16Le;
      return Label::kNone;
    }
    // A 2- or 3-byte text xx 00 is UTF-16 LE.
    return Label::kUtf16Le;
  }
  // Past the start, a space, CR or LF at an even offset is the low byte of a little-endian unit,
  // so zeros after it give the width: three zeros mean UTF-32 LE, one zero before a nonzero byte
  // means UTF-16 LE.
  if (k % 2 == 0) {
    if (following == 3) {
      if (f(1) == 0 && f(2) == 0 && f(3) == 0) return Label::kUtf32Le;
      if (f(1) == 0 && f(2) != 0) return Label::kUtf16Le;
    } else if (following >= 1 && f(1) == 0) {
      return Label::kUtf16Le;
    }
    return Label::kNone;
  }
  // At an odd offset the byte closes a big-endian unit, so the zeros lie before it. For example,
  // with k 7 and bytes 4 to 6 zero the result is UTF-32 BE.
  if (before == 3) {
    if (p(1) == 0 && p(2) == 0 && p(3) == 0) return Label::kUtf32Be;
    if (p(1) == 0 && p(2) != 0) return Label::kUtf16Be;
  } else if (before >= 1 && p(1) == 0) {
    return Label::kUtf16Be;
  }
  return Label::kNone;
}

// Joins `size` bytes from `at` into one code unit. For example, bytes 12 34 give 0x1234 big-endian
// and 0x3412 little-endian.
std::uint32_t Unit(std::span<const std::uint8_t> b, std::size_t at, std::size_t size,
                   bool bigEndian) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint32_t byte = b[at + i];
    value |= bigEndian ? byte << (8 * (size - 1 - i)) : byte << (8 * i);
  }
  return value;
}

// The reverse of Unit: writes the low `size` bytes of the value in the chosen byte order.
void AppendUnit(std::vector<std::uint8_t>& out, std::uint32_t value, std::size_t size,
                bool bigEndian) {
  for (std::size_t i = 0; i < size; ++i) {
    const std::size_t shift = bigEndian ? 8 * (size - 1 - i) : 8 * i;
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

// Decodes UTF-8 in which every character is a valid sequence of one to three bytes, short of
// the surrogates and the two non-characters at the end of the first plane: such text reads the
// same on every Windows release, so it is decoded here, without a call per line. Anything else
// (invalid bytes, characters beyond the first plane, whose handling differs between releases)
// answers false and is left to MultiByteToWideChar.
bool DecodePlainUtf8(std::span<const std::uint8_t> bytes, std::u16string& text) {
  text.clear();
  text.reserve(bytes.size());
  const std::size_t size = bytes.size();
  auto continues = [&](std::size_t at) { return at < size && (bytes[at] & 0xC0) == 0x80; };
  for (std::size_t at = 0; at < size;) {
    const std::uint8_t b = bytes[at];
    if (b < 0x80) {
      text.push_back(b);
      at += 1;
    } else if (b >= 0xC2 && b <= 0xDF && continues(at + 1)) {
      text.push_back(static_cast<char16_t>(((b & 0x1F) << 6) | (bytes[at + 1] & 0x3F)));
      at += 2;
    } else if (b >= 0xE0 && b <= 0xEF && continues(at + 1) && continues(at + 2)) {
      const auto c = static_cast<char16_t>(((b & 0x0F) << 12) | ((bytes[at + 1] & 0x3F) << 6) |
                                           (bytes[at + 2] & 0x3F));
      // Values below 0x800 are overlong. For example, E2 82 AC gives 0x20AC and is kept.
      if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF) || c >= 0xFFFE) return false;
      text.push_back(c);
      at += 3;
    } else {
      // A four-byte lead, a stray continuation byte or a sequence cut short by the end stops the
      // decoding here.
      return false;
    }
  }
  return true;
}

}  // namespace

// total_ caps the scan at kDetectionLimit. An empty text is done at once, so Feed returns false
// and Result gives ANSI.
TextEncodingDetector::TextEncodingDetector(std::uint64_t totalBytes)
    : total_(std::min<std::uint64_t>(totalBytes, kDetectionLimit)) {
  done_ = total_ == 0;
}

bool TextEncodingDetector::Feed(std::span<const std::uint8_t> bytes) {
  if (done_) return false;
  // room keeps the window from reaching past total_; bytes beyond it are dropped unscanned.
  const std::uint64_t room = total_ - (windowStart_ + window_.size());
  bytes = bytes.first(static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), room)));
  window_.insert(window_.end(), bytes.begin(), bytes.end());
  Scan();
  // Keep the three bytes before the next one: the examinations look back that far.
  const std::size_t keepFrom = next_ > 3 ? next_ - 3 : 0;
  if (keepFrom > 0) {
    window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(keepFrom));
    windowStart_ += keepFrom;
    next_ -= keepFrom;
  }
  return !done_;
}

// Walks from next_ as far as the window allows. When a byte's followers have not arrived it stops
// with next_ on that byte, and the next Feed resumes there.
void TextEncodingDetector::Scan() {
  const std::uint64_t available = windowStart_ + window_.size();
  while (!done_) {
    const std::uint64_t k = windowStart_ + next_;
    // Every counted byte has been taken, so the scan is over.
    if (k >= total_) {
      done_ = true;
      break;
    }
    if (expected_ == 0 && label_ != Label::kNone) {
      // Once the label is settled, an ASCII byte changes nothing: a run of them, each with its
      // three followers at hand, is passed over at once.
      const std::uint64_t stop = std::min<std::uint64_t>(total_, available > 3 ? available - 3 : 0);
      if (k < stop) {
        const std::size_t end = static_cast<std::size_t>(stop - windowStart_);
        std::size_t i = next_;
        while (i < end && window_[i] < 0x80) ++i;
        if (i != next_) {
          next_ = i;
          continue;
        }
      }
    }
    // A byte is taken when the three after it (or all there are) have arrived.
    const std::uint64_t following = std::min<std::uint64_t>(3, total_ - 1 - k);
    // For example, with total_ 10 and k 8, following is 1, so byte 9 must be in the window before
    // byte 8 is taken.
    if (k + following >= available) break;
    const std::uint8_t b = window_[next_];
    if (expected_ == 0 && label_ != Label::kNone && b < 0x80) {
      // Once the label is settled, an ASCII byte changes nothing.
      ++next_;
      continue;
    }
    // Examine runs only while no label is set, and only at offset 0 or a space, CR or LF. `before`
    // is min(3, k), so it never reads before offset 0.
    if (label_ == Label::kNone && (k == 0 || b == 0x20 || b == 0x0A || b == 0x0D)) {
      const std::size_t at = next_;
      const Label found = Examine(
          [&](std::ptrdiff_t i) {
            return window_[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(at) + i)];
          },
          static_cast<std::size_t>(k), static_cast<std::size_t>(following),
          static_cast<std::size_t>(std::min<std::uint64_t>(3, k)));
      // Offset 0 is not counted. The sixth examination after it sets kStop in place of its own
      // finding, so at most five can give a label.
      if (k != 0 && ++examinations_ == 6)
        label_ = Label::kStop;
      else if (found != Label::kNone)
        label_ = found;
    }
    ++next_;
    // Inside a sequence, each continuation byte counts down, and the last one marks the text as
    // holding well-formed UTF-8.
    if (expected_ > 0) {
      if (b >= 0x80 && b <= 0xBF) {
        if (--expected_ == 0) valid_ = true;
        continue;
      }
      // A broken sequence after a UTF-16 or UTF-32 label ends the scan with valid_ false, so
      // Result gives the label.
      if (label_ != Label::kNone && label_ != Label::kStop) {
        valid_ = false;
        done_ = true;
        break;
      }
      // Without a real label the break goes into invalid_, which keeps Result from UTF-8. After
      // kStop no label can come, so the scan ends there.
      invalid_ = true;
      valid_ = false;
      if (label_ == Label::kStop) {
        done_ = true;
        break;
      }
      expected_ = 0;
      continue;
    }
    // 110xxxxx expects one continuation byte, 1110xxxx two and 11110xxx three. Any other byte of
    // 80 or above is malformed here.
    if (b <= 0x7F) {
      expected_ = 0;
    } else if ((b & 0xE0) == 0xC0) {
      expected_ = 1;
    } else if ((b & 0xF0) == 0xE0) {
      expected_ = 2;
    } else if ((b & 0xF8) == 0xF0) {
      expected_ = 3;
    } else {
      valid_ = false;
      // With any label, kStop included, a malformed lead ends the scan.
      if (label_ != Label::kNone) {
        done_ = true;
        break;
      }
      invalid_ = true;
    }
  }
}

// A label counts only while no UTF-8 sequence stands valid. For example, 41 00 42 00 is labelled
// UTF-16 LE and, being all ASCII, never sets valid_, so UTF-16 LE comes back. kStop falls through
// to the choice between UTF-8 and ANSI.
std::uint32_t TextEncodingDetector::Result() const {
  if (!valid_) {
    switch (label_) {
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
  return valid_ && !invalid_ ? kEncodingUtf8 : kEncodingAnsi;
}

std::uint32_t DetectTextEncoding(std::span<const std::uint8_t> bytes) {
  // The whole span, up to the limit, goes in one Feed, so the detector sees every counted byte at
  // once.
  TextEncodingDetector detector(bytes.size());
  (void)detector.Feed(bytes);
  return detector.Result();
}

ByteOrderMark FindByteOrderMark(std::span<const std::uint8_t> b) {
  const std::size_t n = b.size();
  // FF FE 00 00 is tested before FF FE because the UTF-16 LE mark is its prefix.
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
        // One value beyond U+10FFFF makes the whole text the error string.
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
      // A leading U+FEFF is dropped only when more text follows it; a lone U+FEFF stays.
      if (text.size() > 1 && text.front() == 0xFEFF) text.erase(0, 1);
      return text;
    }
    default:
      break;
  }
  // No bytes give empty text without a call to the system.
  if (bytes.empty()) return text;
  // When DecodePlainUtf8 declines, the system's conversion decodes the bytes instead.
  if (encoding == kEncodingUtf8 && DecodePlainUtf8(bytes, text)) return text;
  const auto converted = system.MultiByteToWideChar(
      encoding, std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!converted.ok()) return text;
  text = converted.value;
  // For example, in ten decoded characters a NUL at index 3 (below 6) gives kAnsiReadError, while
  // one at index 7 does not.
  if (encoding == kEncodingAnsi && text.size() > 4) {
    const std::size_t nul = text.find(u'\0');
    if (nul != std::u16string::npos && nul < text.size() - 4) return kAnsiReadError;
  }
  return text;
}

DecodedText DecodeTextBuffer(port::System& system, std::span<const std::uint8_t> bytes) {
  DecodedText decoded;
  // A single byte is never taken as a mark. With no mark, the encoding stays ANSI and the length
  // 0, so every byte is decoded.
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
          // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
          value = 0x10000 + ((value - 0xD800) << 10) + (text[i + 1] - 0xDC00);
          ++i;
        }
        AppendUnit(bytes, value, 4, encoding == kEncodingUtf32Be);
      }
      return true;
    default:
      break;
  }
  // Empty text gives no bytes and true, without a call to the system.
  if (text.empty()) return true;
  const auto converted = system.WideCharToMultiByte(encoding, text);
  if (!converted.ok()) return false;
  bytes.assign(converted.value.begin(), converted.value.end());
  return true;
}

// ANSI and any other code page get no mark, so writing a mark for them writes nothing.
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

// Every code page other than UTF-16 and UTF-32 uses the single-byte CR LF.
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
