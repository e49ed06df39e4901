// Text and binary files addressed by file numbers 1 to 20. Text goes in and out as UTF-16;
// a file read has its encoding detected (byte-order mark first, then a scan of its bytes),
// and a file written gets its encoding's byte-order mark and line ends. Failures raise
// FileError (files/FileError.h): 53 a missing file, 57 a failed first read, 58/70/other for
// a file that cannot be opened, 75 a failed read, write or seek.
//
// Order of use: FreeFileNumber, one OpenFor... on that number, then ReadLine until no more
// lines follow, or WriteText / WriteBytes, then CloseFile.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/RunContext.h"
#include "files/FileError.h"
#include "files/TextEncoding.h"

namespace qoz {

// The encoding argument that stands for the default (output: the default output encoding).
inline constexpr std::int32_t kDefaultEncoding = -1;

// The lowest free number, 0 when all 20 are open.
int FreeFileNumber(RunContext& run);

// CloseFile's number for every open number.
inline constexpr int kAllFiles = -1;

// Closes a number (kAllFiles: every open number); the number is free again once its handle
// closed.
void CloseFile(RunContext& run, int number);

struct InputOpened {
  std::uint32_t encoding = kEncodingAnsi;  // the file's encoding
  bool byteOrderMark = false;              // it was marked
};
// Opens an existing text file for ReadLine.
InputOpened OpenForInput(RunContext& run, const std::u16string& path, int number);

struct LineRead {
  std::u16string text;
  bool moreFollows = false;  // another line follows this one
  bool undecodable = false;  // the line's bytes are not text in the file's encoding
};
// The next line, without its line end (CR, LF or CR LF in the file's encoding). Text that
// cannot be decoded comes back empty, marked undecodable, with no more lines; a free number
// reads nothing.
LineRead ReadLine(RunContext& run, int number);

// Creates or replaces a text file; with `writeMark` the encoding's byte-order mark starts it.
void OpenForOutput(RunContext& run, const std::u16string& path, int number,
                   std::int32_t encoding = kDefaultEncoding, bool writeMark = false);
// Extends a text file (creating it when missing) in the encoding it already has; the mark is
// written only into a new or empty file.
void OpenForAppend(RunContext& run, const std::u16string& path, int number,
                   std::int32_t encoding = kDefaultEncoding, bool writeMark = false);
// Creates or replaces a file for WriteBytes.
void OpenForBinaryOutput(RunContext& run, const std::u16string& path, int number);

// FlushFileBuffers of an open number: what was written is on the disk. False for a free number
// or when the system fails; never raises.
bool FlushFile(RunContext& run, int number);

// Writes the text and a line end in the file's encoding.
void WriteText(RunContext& run, int number, const std::u16string& text);

// Writes `lines` (default encoding, with its mark) whole beside `path` ("<path>.tmp"), flushes
// them and puts the file in the place of `path` in one step, so that a reader finds the old file
// or the new one, never a part. False when any of it failed: `path` is then as it was and the
// file beside it is gone.
bool WriteLinesInOneStep(RunContext& run, const std::u16string& path,
                         const std::vector<std::u16string>& lines);

// Writes the bytes as they are; the number of bytes written.
std::size_t WriteBytes(RunContext& run, int number, std::span<const std::uint8_t> bytes);

// Whether a folder and a file can be created in `folder` (a missing folder's first missing
// level is made for the test and removed again). Never raises.
bool CanWriteToFolder(RunContext& run, const std::u16string& folder);

}  // namespace qoz
