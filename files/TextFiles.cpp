/*
 * Reads and writes files opened under a number, each number a slot in run.files.OpenFiles. Each
 * open first releases what the slot held. OpenForInput settles the encoding from a byte-order
 * mark, or by feeding the file to TextEncodingDetector, then leaves the file at its first text
 * byte. ReadLine keeps a read-ahead buffer in the slot: readAhead holds the bytes from file offset
 * readStart, and position is where the next line starts. It cuts lines at CR, LF or CR LF in the
 * encoding's code units. Failures are thrown as FileError, and an open that fails once it holds a
 * handle closes it and clears the slot.
 */
#include "files/TextFiles.h"

#include <algorithm>
#include <vector>

#include "files/FileOperations.h"
#include "files/LongPaths.h"

namespace qoz {
namespace {

// ReadLine reads at least this much at a time, unless the file ends sooner.
constexpr std::int64_t kReadAheadBlock = 64 * 1024;
// Detection feeds the file in blocks of this size, so only one block is in memory beside the
// detector's few bytes.
constexpr std::uint32_t kDetectionBlock = 64 * 1024;
// Text files are read and written front to back, so they get the sequential-scan hint; binary
// output uses the plain attribute only.
constexpr std::uint32_t kTextOpenFlags = port::kFileFlagSequentialScan | port::kFileAttributeNormal;
// Other handles may read and write the file while it is open here.
constexpr std::uint32_t kShareReadWrite = port::kFileShareRead | port::kFileShareWrite;

OpenFileSlot& Slot(RunContext& run, int number) {
  // Numbers run from 1 to kFileNumbers and index OpenFiles directly. The opens throw for any other
  // number, while the calls on an already open number return quietly instead.
  if (number < 1 || number > kFileNumbers) throw FileError(kFileErrorBadFileNumber);
  return run.files.OpenFiles[static_cast<std::size_t>(number)];
}

// Frees a slot whose open failed half-way.
void Abandon(RunContext& run, OpenFileSlot& slot) {
  // The result of the close is ignored: the slot is emptied either way.
  if (slot.handle != 0) (void)run.port.system.CloseHandle(slot.handle);
  slot.handle = 0;
  slot.readAhead = {};
}

// A handle still in the slot is closed before the slot takes a new file, so that a number
// opened twice leaves no file open behind it.
void Release(RunContext& run, OpenFileSlot& slot) {
  if (slot.handle != 0) (void)run.port.system.CloseHandle(slot.handle);
  slot.handle = 0;
  slot.readAhead = {};
}

void Seek(RunContext& run, Handle handle, std::int64_t position) {
  if (!run.port.files.SetFilePointerEx(handle, position, port::kFileBegin).ok())
    throw FileError(kFileErrorAccess);
}

void ReadExactly(RunContext& run, Handle handle, std::uint8_t* buffer, std::uint32_t count) {
  const auto read = run.port.files.ReadFile(handle, buffer, count);
  // A short read counts as a failure, so callers can rely on every requested byte being there.
  if (!read.ok() || read.value != count) throw FileError(kFileErrorAccess);
}

void WriteAll(RunContext& run, Handle handle, const std::vector<std::uint8_t>& bytes) {
  // Nothing to write makes no call at all, which lets the empty mark of ANSI pass.
  if (bytes.empty()) return;
  const auto written =
      run.port.files.WriteFile(handle, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  if (!written.ok() || written.value != bytes.size()) throw FileError(kFileErrorAccess);
}

std::uint32_t OutputEncoding(RunContext& run, std::int32_t encoding) {
  // kDefaultEncoding stands for the run's DefaultWriteCodePage; any other value is taken as a code
  // page.
  return encoding == kDefaultEncoding ? run.files.DefaultWriteCodePage
                                      : static_cast<std::uint32_t>(encoding);
}

void KillQuietly(RunContext& run, const std::u16string& path) {
  // A file that is missing or cannot be removed is passed over; only FileError is swallowed.
  try {
    (void)Kill(run, path);
  } catch (const FileError&) {
  }
}

void RmDirQuietly(RunContext& run, const std::u16string& path) {
  try {
    (void)RmDir(run, path);
  } catch (const FileError&) {
  }
}

// Creates or replaces a file for writing; the handle.
Handle CreateForWriting(RunContext& run, const std::u16string& path, std::uint32_t disposition,
                        std::uint32_t flags, const std::u16string& operation) {
  // Paths past kLongPathThreshold go in long-path form. A failure is raised as a system error
  // named after the operation.
  const auto created =
      run.port.files.CreateFileW(LongPathForm(run.files, path, kLongPathThreshold),
                                 port::kGenericWrite, kShareReadWrite, disposition, flags);
  if (!created.ok())
    RaiseSystemError(created.error, kMapExistsAsExists, operation, operation + u" error ");
  return created.value;
}

// How ReadLine finds line ends: code units of 1, 2 or 4 bytes, CR and LF among them.
struct LineUnits {
  std::uint32_t size = 1;
  bool bigEndian = false;

  // ANSI, UTF-8 and any other code page scan single bytes; UTF-16 uses 2-byte units and UTF-32
  // 4-byte units.
  explicit LineUnits(std::uint32_t encoding) {
    if (encoding == kEncodingUtf16Le || encoding == kEncodingUtf16Be) size = 2;
    if (encoding == kEncodingUtf32Le || encoding == kEncodingUtf32Be) size = 4;
    bigEndian = encoding == kEncodingUtf16Be || encoding == kEncodingUtf32Be;
  }
  // For example, UTF-16 BE bytes 00 0D and UTF-16 LE bytes 0D 00 both read as 0x0D, a CR.
  std::uint32_t Value(const std::uint8_t* at) const {
    std::uint32_t value = 0;
    for (std::uint32_t i = 0; i < size; ++i)
      value |= static_cast<std::uint32_t>(at[i]) << (bigEndian ? 8 * (size - 1 - i) : 8 * i);
    return value;
  }
};

std::int64_t ReadAheadEnd(const OpenFileSlot& slot) {
  // The slot holds the file bytes from readStart up to this offset.
  return slot.readStart + static_cast<std::int64_t>(slot.readAhead.size());
}

// Reads on in blocks until the bytes up to `through` (or the file's end) are at hand; bytes
// before `keepFrom`, lines already given out, are let go first.
void ReadAhead(RunContext& run, OpenFileSlot& slot, std::int64_t keepFrom, std::int64_t through) {
  // keepFrom must not lie before readStart or after ReadAheadEnd. ReadLine passes the current
  // line's start, which always lies in that range.
  const auto dropped = static_cast<std::size_t>(keepFrom - slot.readStart);
  slot.readAhead.erase(slot.readAhead.begin(),
                       slot.readAhead.begin() + static_cast<std::ptrdiff_t>(dropped));
  slot.readStart = keepFrom;
  const std::int64_t limit = std::min(through, slot.size);
  while (ReadAheadEnd(slot) < limit) {
    const std::int64_t at = ReadAheadEnd(slot);
    // For example, with 65536 bytes held from offset 0, a need through 65537 and a 200000-byte
    // file, count = min(max(65536, 1), 134464) = 65536.
    const auto count = static_cast<std::uint32_t>(std::min<std::int64_t>(
        std::max<std::int64_t>(kReadAheadBlock, limit - at), slot.size - at));
    slot.readAhead.resize(slot.readAhead.size() + count);
    try {
      ReadExactly(run, slot.handle, slot.readAhead.data() + (at - slot.readStart), count);
    } catch (const FileError&) {
      // A failed read takes back the room it added, so readAhead holds only bytes actually read.
      slot.readAhead.resize(slot.readAhead.size() - count);
      throw;
    }
  }
}

// Forgets what was read ahead of a slot.
void ForgetReadAhead(OpenFileSlot& slot, std::int64_t position) {
  // Called after each seek, so the buffer, its offset and the next line start agree with the file
  // pointer.
  slot.readAhead.clear();
  slot.readStart = position;
  slot.position = position;
}

}  // namespace

int FreeFileNumber(RunContext& run) {
  // Gives the lowest number whose slot has no handle, or 0 when all are in use.
  for (int number = 1; number <= kFileNumbers; ++number)
    if (run.files.OpenFiles[static_cast<std::size_t>(number)].handle == 0) return number;
  return 0;
}

void CloseFile(RunContext& run, int number) {
  // -1 closes every number; other numbers out of range are ignored.
  if (number == -1) {
    for (int n = 1; n <= kFileNumbers; ++n) CloseFile(run, n);
    return;
  }
  if (number < 1 || number > kFileNumbers) return;
  OpenFileSlot& slot = run.files.OpenFiles[static_cast<std::size_t>(number)];
  // The slot is cleared only when the close succeeds; a failed close leaves its handle there.
  if (slot.handle != 0 && run.port.system.CloseHandle(slot.handle).ok()) {
    slot.handle = 0;
    slot.readAhead = {};
  }
}

bool FlushFile(RunContext& run, int number) {
  if (number < 1 || number > kFileNumbers) return false;
  const OpenFileSlot& slot = run.files.OpenFiles[static_cast<std::size_t>(number)];
  if (slot.handle == 0) return false;
  const Status flushed = run.port.files.FlushFileBuffers(slot.handle);
  // The system error is kept in LastSystemError for the caller.
  if (!flushed.ok()) run.files.LastSystemError = flushed.error;
  return flushed.ok();
}

InputOpened OpenForInput(RunContext& run, const std::u16string& path, int number) {
  OpenFileSlot& slot = Slot(run, number);
  Release(run, slot);
  // size stays -1 until the file is known to exist and its length is known.
  slot.size = -1;
  if (!FileExists(run, path)) throw FileError(kFileErrorNotFound);
  slot.size = FileLength(run, path);
  if (slot.size == -1) throw FileError(kFileErrorNotFound);

  const auto opened = run.port.files.CreateFileW(LongPathForm(run.files, path, kLongPathThreshold),
                                                 port::kGenericRead, kShareReadWrite,
                                                 port::kOpenExisting, kTextOpenFlags);
  if (!opened.ok())
    RaiseSystemError(opened.error, kMapExistsAsExists, u"OpenForInput", u"OpenForInput error ");
  slot.handle = opened.value;

  std::uint8_t head[4] = {0, 0, 0, 0};
  // Up to four bytes, the longest mark; a shorter file reads only what it has.
  const auto headSize = static_cast<std::uint32_t>(std::min<std::int64_t>(4, slot.size));
  if (headSize > 0 && !run.port.files.ReadFile(slot.handle, head, headSize).ok()) {
    Abandon(run, slot);
    throw FileError(kFileErrorDeviceIo);
  }
  try {
    InputOpened result;
    const ByteOrderMark mark = FindByteOrderMark(std::span<const std::uint8_t>(head, headSize));
    if (mark.length > 0) {
      result.encoding = mark.encoding;
      result.byteOrderMark = true;
      // Both the file pointer and the slot's position move past the mark, so the first line starts
      // after it.
      Seek(run, slot.handle, static_cast<std::int64_t>(mark.length));
      ForgetReadAhead(slot, static_cast<std::int64_t>(mark.length));
    } else {
      // The detection reads the text in blocks and keeps only a few bytes of it.
      const auto scanSize =
          static_cast<std::uint64_t>(std::min<std::int64_t>(slot.size, kDetectionLimit));
      TextEncodingDetector detector(scanSize);
      std::vector<std::uint8_t> block(kDetectionBlock);
      Seek(run, slot.handle, 0);
      for (std::uint64_t at = 0; at < scanSize;) {
        const auto count =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(scanSize - at, kDetectionBlock));
        ReadExactly(run, slot.handle, block.data(), count);
        at += count;
        if (!detector.Feed(std::span<const std::uint8_t>(block.data(), count))) break;
      }
      result.encoding = detector.Result();
      // Back to offset 0: an unmarked text is read from its first byte.
      Seek(run, slot.handle, 0);
      ForgetReadAhead(slot, 0);
    }
    slot.encoding = result.encoding;
    return result;
  } catch (const FileError&) {
    Abandon(run, slot);
    throw;
  }
}

LineRead ReadLine(RunContext& run, int number) {
  // An invalid or closed number gives an empty LineRead, not an error.
  if (number < 1 || number > kFileNumbers) return {};
  OpenFileSlot& slot = run.files.OpenFiles[static_cast<std::size_t>(number)];
  if (slot.handle == 0) return {};
  const LineUnits units(slot.encoding);
  const std::int64_t start = slot.position;
  // A slot opened for output has size -1, so its position stands in for the size and it reads as
  // being at its end.
  const std::int64_t size = slot.size < 0 ? start : slot.size;

  std::int64_t next = size;  // where the next line starts
  std::int64_t end = size;   // where this line's text ends
  if (start >= size) {
    // Already at the end: a 1-byte read finds it.
    std::uint8_t probe = 0;
    // The read fails only when the system refuses it; otherwise an empty, final line comes back.
    if (!run.port.files.ReadFile(slot.handle, &probe, 1).ok()) throw FileError(kFileErrorAccess);
  } else {
    const std::int64_t unit = units.size;
    std::int64_t at = start;
    // For example, for ANSI "ab\r\nc" from 0 the CR at 2 is followed by an LF, so end is 2 and
    // next is 4, giving "ab" with more to follow.
    while (at + unit <= size) {
      if (at + unit > ReadAheadEnd(slot)) ReadAhead(run, slot, start, at + unit);
      // The next CR or LF among the units at hand.
      const std::int64_t scanEnd = std::min(ReadAheadEnd(slot), size);
      const std::uint8_t* data = slot.readAhead.data();
      const std::int64_t base = slot.readStart;  // the file offset of data[0]
      std::uint32_t value = 0;
      if (unit == 1) {
        const std::uint8_t* hit =
            std::find_if(data + (at - base), data + (scanEnd - base),
                         [](std::uint8_t byte) { return byte == 0x0A || byte == 0x0D; });
        at = base + (hit - data);
        if (at < scanEnd) value = *hit;
      } else {
        for (; at + unit <= scanEnd; at += unit) {
          value = units.Value(data + (at - base));
          if (value == 0x0A || value == 0x0D) break;
        }
      }
      // No line end among the bytes at hand: the loop reads on from `at`. Once `at` reaches the
      // file's end, the loop exits with end = size, and the rest of the file is the last line.
      if (at + unit > scanEnd) continue;  // none yet: read on
      std::int64_t endLength = unit;
      // A CR followed directly by an LF is one line end; a lone CR or LF ends a line too. The unit
      // after the CR may not be read yet, so it is read first.
      if (value == 0x0D && at + 2 * unit <= size) {
        if (at + 2 * unit > ReadAheadEnd(slot)) ReadAhead(run, slot, start, at + 2 * unit);
        const std::uint8_t* follow = slot.readAhead.data() + (at + unit - slot.readStart);
        if (units.Value(follow) == 0x0A) endLength += unit;
      }
      end = at;
      next = at + endLength;
      break;
    }
    // A last line without a line end, or a tail shorter than one unit, must be held whole before
    // it is cut out.
    if (end == size && ReadAheadEnd(slot) < size) ReadAhead(run, slot, start, size);
  }
  // The line's bytes, decoded where they lie in the read-ahead.
  const std::span<const std::uint8_t> line =
      start >= size ? std::span<const std::uint8_t>()
                    : std::span<const std::uint8_t>(slot.readAhead)
                          .subspan(static_cast<std::size_t>(start - slot.readStart),
                                   static_cast<std::size_t>(end - start));
  // The position moves past the line even when the line turns out undecodable.
  slot.position = next;
  LineRead result;
  result.moreFollows = next < size;
  result.text = DecodeText(run.port.system, line, slot.encoding);
  // The two error texts mark bytes that could not be decoded; the result then carries only the
  // undecodable flag.
  if (result.text == kUtf32ReadError || result.text == kAnsiReadError) {
    LineRead undecodable;
    undecodable.undecodable = true;
    return undecodable;
  }
  return result;
}

void OpenForOutput(RunContext& run, const std::u16string& path, int number, std::int32_t encoding,
                   bool writeMark) {
  OpenFileSlot& slot = Slot(run, number);
  Release(run, slot);
  slot.encoding = OutputEncoding(run, encoding);
  slot.size = -1;
  // Any old file is removed first and a new one is created, so the text starts empty.
  KillQuietly(run, path);
  slot.handle = CreateForWriting(run, path, port::kCreateAlways, kTextOpenFlags, u"OpenForOutput");
  if (writeMark) {
    try {
      WriteAll(run, slot.handle, ByteOrderMarkBytes(slot.encoding));
    } catch (const FileError&) {
      Abandon(run, slot);
      throw;
    }
  }
}

void OpenForAppend(RunContext& run, const std::u16string& path, int number, std::int32_t encoding,
                   bool writeMark) {
  OpenFileSlot& slot = Slot(run, number);
  Release(run, slot);
  std::uint32_t chosen = OutputEncoding(run, encoding);
  const std::int64_t size = FileLength(run, path);
  // Only a file with content has an encoding of its own, which it keeps. An existing empty
  // file is read as a new one: detection would find no mark and report the default code page,
  // which would replace the requested encoding with one the caller never asked for; so the
  // requested encoding stands and, with `writeMark`, its mark is written first.
  if (size > 0) {
    try {
      // OpenForInput takes the same number to read the file's encoding. If it fails, the requested
      // encoding stays.
      chosen = OpenForInput(run, path, number).encoding;
    } catch (const FileError&) {
    }
    // CloseFile empties the slot only when the close succeeds; Release then clears it in any case.
    CloseFile(run, number);
    Release(run, slot);
  }
  slot.encoding = chosen;
  slot.size = size;
  // kOpenAlways creates a missing file and keeps an existing one.
  slot.handle = CreateForWriting(run, path, port::kOpenAlways, kTextOpenFlags, u"OpenForAppend");
  try {
    // A new or empty file gets the mark when asked; a file with content is written from its end
    // instead.
    if (writeMark && size <= 0) WriteAll(run, slot.handle, ByteOrderMarkBytes(chosen));
    if (size > 0 && !run.port.files.SetFilePointerEx(slot.handle, 0, port::kFileEnd).ok())
      throw FileError(kFileErrorAccess);
  } catch (const FileError&) {
    Abandon(run, slot);
    throw;
  }
}

void OpenForBinaryOutput(RunContext& run, const std::u16string& path, int number) {
  OpenFileSlot& slot = Slot(run, number);
  Release(run, slot);
  slot.encoding = kEncodingAnsi;
  slot.size = -1;
  KillQuietly(run, path);
  slot.handle = CreateForWriting(run, path, port::kCreateAlways, port::kFileAttributeNormal,
                                 u"OpenForBinaryOutput");
}

void WriteText(RunContext& run, int number, const std::u16string& text) {
  if (number < 1 || number > kFileNumbers) return;
  const OpenFileSlot& slot = run.files.OpenFiles[static_cast<std::size_t>(number)];
  if (slot.handle == 0) return;
  // Empty text writes only the line end, so each call adds exactly one line.
  if (!text.empty()) {
    std::vector<std::uint8_t> bytes;
    if (!EncodeText(run.port.system, text, slot.encoding, bytes)) throw FileError(kFileErrorAccess);
    WriteAll(run, slot.handle, bytes);
  }
  WriteAll(run, slot.handle, LineEndBytes(slot.encoding));
}

std::size_t WriteBytes(RunContext& run, int number, std::span<const std::uint8_t> bytes) {
  // An invalid number, a closed slot or no bytes give 0, with no error.
  if (number < 1 || number > kFileNumbers || bytes.empty()) return 0;
  const OpenFileSlot& slot = run.files.OpenFiles[static_cast<std::size_t>(number)];
  if (slot.handle == 0) return 0;
  const auto written =
      run.port.files.WriteFile(slot.handle, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  if (!written.ok() || written.value != bytes.size()) throw FileError(kFileErrorAccess);
  return written.value;
}

bool CanWriteToFolder(RunContext& run, const std::u16string& folder) {
  const int number = FreeFileNumber(run);
  if (number == 0) return false;
  std::u16string tested = folder;
  std::u16string createdLevel;
  // A missing folder is created for the test. Its level CreatedFolders.front() is tested in and
  // removed afterwards.
  if (!FolderExists(run, folder)) {
    if (!CreateFolderPath(run, folder, true) || run.files.CreatedFolders.empty()) return false;
    createdLevel = run.files.CreatedFolders.front();
    tested = createdLevel;
  }
  const std::u16string base = !tested.empty() && tested.back() == u'\\' ? tested : tested + u"\\";
  const std::u16string probeFile = base + u"kdjkfjpop76.dat";
  const std::u16string probeFolder = base + u"1928283Test";
  // Leftovers of an earlier probe are removed first, so that MkDir and the create start clean.
  KillQuietly(run, probeFile);
  RmDirQuietly(run, probeFolder);
  bool written = true;
  try {
    (void)MkDir(run, probeFolder);
    // ANSI has no mark, so writeMark adds nothing here.
    OpenForOutput(run, probeFile, number, static_cast<std::int32_t>(kEncodingAnsi), true);
    WriteText(run, number, u"H");
    CloseFile(run, number);
    (void)Kill(run, probeFile);
    (void)RmDir(run, probeFolder);
  } catch (const FileError&) {
    written = false;
    CloseFile(run, number);
    // Cleanup runs two times, ignoring failures.
    for (int attempt = 0; attempt < 2; ++attempt) {
      KillQuietly(run, probeFile);
      RmDirQuietly(run, probeFolder);
    }
  }
  if (!createdLevel.empty()) RmDirQuietly(run, createdLevel);
  return written;
}

bool WriteLinesInOneStep(RunContext& run, const std::u16string& path,
                         const std::vector<std::u16string>& lines) {
  // The lines go to path + ".tmp" first; the real file is replaced only when every line was
  // written and the flush succeeded.
  const std::u16string temporary = path + u".tmp";
  // With no free number, OpenForOutput throws for number 0, so nothing is written and false comes
  // back.
  const int number = FreeFileNumber(run);
  bool written = false;
  try {
    OpenForOutput(run, temporary, number, kDefaultEncoding, true);
    for (const std::u16string& line : lines) WriteText(run, number, line);
    written = FlushFile(run, number);
  } catch (const FileError&) {
    // Not written whole: the file stays as it was.
  }
  if (number > 0) CloseFile(run, number);
  // ReplaceFileInOneStep puts the temporary file in the real file's place. When that fails or the
  // writing failed, the temporary file is removed.
  if (written && ReplaceFileInOneStep(run, temporary, path)) return true;
  (void)UniRemoveFile(run, temporary);
  return false;
}

}  // namespace qoz
