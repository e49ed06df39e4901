// Text encodings of the files the program reads and writes, as Windows code pages: 0 the
// system ANSI code page, 65001 UTF-8, 1200/1201 UTF-16 little/big-endian, 12000/12001 UTF-32
// little/big-endian. Detection of an unmarked file's encoding, decoding of bytes to UTF-16
// and encoding back, byte-order marks and line ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/System.h"

namespace qoz {

inline constexpr std::uint32_t kEncodingAnsi = 0;
inline constexpr std::uint32_t kEncodingUtf8 = 65001;
inline constexpr std::uint32_t kEncodingUtf16Le = 1200;
inline constexpr std::uint32_t kEncodingUtf16Be = 1201;
inline constexpr std::uint32_t kEncodingUtf32Le = 12000;
inline constexpr std::uint32_t kEncodingUtf32Be = 12001;

// At most this many bytes of an unmarked file are scanned for its encoding.
inline constexpr std::size_t kDetectionLimit = 100'000'000;

// What DecodeText gives for text it cannot decode; a reading loop ends on either.
inline constexpr char16_t kUtf32ReadError[] = u"<<***ERROR ON UTF32 READ***>>";
inline constexpr char16_t kAnsiReadError[] = u"<<***ERROR ON ANSI READ***>>";

// The encoding of unmarked text: UTF-16 or UTF-32 when line starts show the zero bytes of
// those encodings and the text is no valid UTF-8; UTF-8 when it holds a well-formed
// multi-byte sequence and nothing malformed; ANSI otherwise (plain ASCII included).
std::uint32_t DetectTextEncoding(std::span<const std::uint8_t> bytes);

// DetectTextEncoding over a text that arrives in pieces, holding only a few bytes of it: the
// result is the same however the text is cut. `totalBytes` is the length of the whole text
// (only the first kDetectionLimit bytes count).
class TextEncodingDetector {
 public:
  explicit TextEncodingDetector(std::uint64_t totalBytes);
  // Takes the next bytes; false once the scan has ended and more bytes would change nothing.
  bool Feed(std::span<const std::uint8_t> bytes);
  // The encoding, once every byte was fed or Feed returned false.
  std::uint32_t Result() const;

  // What the zero bytes around line starts suggest; kStop once too many places were looked at.
  enum class Label { kNone, kUtf16Le, kUtf16Be, kUtf32Le, kUtf32Be, kStop };

 private:
  void Scan();

  std::uint64_t total_;
  std::vector<std::uint8_t> window_;  // the bytes not yet scanned, and up to 3 before them
  std::uint64_t windowStart_ = 0;     // offset of window_[0] in the text
  std::size_t next_ = 0;              // index in window_ of the next byte to scan
  bool done_ = false;
  Label label_ = Label::kNone;
  int examinations_ = 0;
  bool valid_ = false;    // a multi-byte sequence was completed since the last malformed point
  bool invalid_ = false;  // a malformed point was met while no label was set
  int expected_ = 0;      // continuation bytes still expected
};

// The byte-order mark at the start of `bytes` (FF FE 00 00, FF FE, FE FF, EF BB BF,
// 00 00 FE FF in that order): its encoding and length; length 0 when there is none.
struct ByteOrderMark {
  std::uint32_t encoding = kEncodingAnsi;
  std::size_t length = 0;
};
ByteOrderMark FindByteOrderMark(std::span<const std::uint8_t> bytes);

// Bytes in `encoding` as UTF-16. UTF-16 ignores an odd last byte; UTF-32 gives
// kUtf32ReadError for a value beyond U+10FFFF and drops a leading U+FEFF; other code pages
// go through MultiByteToWideChar, and ANSI text with a NUL before its last four characters
// gives kAnsiReadError.
std::u16string DecodeText(port::System& system, std::span<const std::uint8_t> bytes,
                          std::uint32_t encoding);

// An in-memory text: its byte-order mark decides the encoding (ANSI without one); the text
// ends at its first NUL.
struct DecodedText {
  std::u16string text;
  std::uint32_t encoding = kEncodingAnsi;
};
DecodedText DecodeTextBuffer(port::System& system, std::span<const std::uint8_t> bytes);

// UTF-16 text as bytes in `encoding`; false when the system cannot convert to the code page.
bool EncodeText(port::System& system, const std::u16string& text, std::uint32_t encoding,
                std::vector<std::uint8_t>& bytes);

// The byte-order mark and the line end written in `encoding`.
std::vector<std::uint8_t> ByteOrderMarkBytes(std::uint32_t encoding);
std::vector<std::uint8_t> LineEndBytes(std::uint32_t encoding);

}  // namespace qoz
