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
