// The text-file layer on the simulated machine: file numbers, encoding detection, reading
// lines in every encoding, writing with marks and line ends, and the write-access probe.
#include <gtest/gtest.h>

#include "base/Text.h"
#include "files/FileOperations.h"
#include "files/TextFiles.h"
#include "tests/support/FileBed.h"

namespace qoz::testing {
namespace {

using namespace std::string_literals;

template <class F>
FileError Raised(F&& f) {
  try {
    f();
  } catch (const FileError& e) {
    return e;
  }
  ADD_FAILURE() << "no file error raised";
  return FileError(0);
}

std::span<const std::uint8_t> Span(const std::string& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// Every line of a file through OpenForInput and ReadLine.
struct ReadResult {
  std::uint32_t encoding = 0;
  bool mark = false;
  std::vector<std::u16string> lines;
};
ReadResult ReadAll(RunContext& run, const std::u16string& path) {
  ReadResult result;
  const int number = FreeFileNumber(run);
  const InputOpened opened = OpenForInput(run, path, number);
  result.encoding = opened.encoding;
  result.mark = opened.byteOrderMark;
  for (int guard = 0; guard < 10'000; ++guard) {
    const LineRead line = ReadLine(run, number);
    result.lines.push_back(line.text);
    if (!line.moreFollows) break;
  }
  CloseFile(run, number);
  return result;
}

TEST(TextEncoding, DetectionOfUnmarkedText) {
  struct Case {
    std::string bytes;
    std::uint32_t encoding;
  };
  const Case cases[] = {
      {"", kEncodingAnsi},
      {"plain ASCII text\r\n", kEncodingAnsi},
      {"caf\xC3\xA9 cr\xC3\xA8me", kEncodingUtf8},
      {"caf\xC3\xA9 cr\xE8me", kEncodingAnsi},  // one malformed byte
      {"\xC3\xA9 then \x80", kEncodingAnsi},    // a stray continuation byte
      {"truncated \xE2\x82", kEncodingAnsi},    // no sequence completed
      {"A\0 \0B\0"s, kEncodingUtf16Le},         // at offset 0
      {"\0A\0 \0B"s, kEncodingUtf16Be},
      {"A\0\0\0B\0\0\0"s, kEncodingUtf32Le},
      {"\0\0\0A\0\0\0B"s, kEncodingUtf32Be},
      {"\xE9\0t\0\xE9\0"s, kEncodingUtf16Le},  // UTF-16 bytes that start UTF-8 sequences
      {"ab cd\0e"s, kEncodingAnsi},            // a space at an odd offset, no zero before
      {"ab \0d\0"s, kEncodingUtf16Le},         // a later even offset: F1 00, F2 non-zero
      {"x x x x x  \0x\0"s, kEncodingAnsi},    // the sixth examination stops the labels
      {"x x x x  \0x\0"s, kEncodingUtf16Le},   // the fifth still finds one
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DetectTextEncoding(Span(c.bytes)), c.encoding) << ::testing::PrintToString(c.bytes);
    // Fed in two pieces cut anywhere, or byte by byte, the detector finds the same.
    for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
      TextEncodingDetector detector(c.bytes.size());
      if (detector.Feed(Span(c.bytes).first(cut))) (void)detector.Feed(Span(c.bytes).subspan(cut));
      EXPECT_EQ(detector.Result(), c.encoding) << ::testing::PrintToString(c.bytes) << " " << cut;
    }
    TextEncodingDetector bytewise(c.bytes.size());
    for (std::size_t i = 0; i < c.bytes.size(); ++i)
      (void)bytewise.Feed(Span(c.bytes).subspan(i, 1));
    EXPECT_EQ(bytewise.Result(), c.encoding) << ::testing::PrintToString(c.bytes);
  }
  // Only the first kDetectionLimit bytes count: a malformed byte beyond them changes nothing.
  TextEncodingDetector limited(kDetectionLimit + 10);
  const std::string utf8 = "caf\xC3\xA9";
  (void)limited.Feed(Span(utf8));
  const std::string filler(1 << 20, 'x');
  for (std::size_t fed = utf8.size(); fed < kDetectionLimit; fed += filler.size())
    (void)limited.Feed(Span(filler));
  (void)limited.Feed(Span("\xFF"));
  EXPECT_EQ(limited.Result(), kEncodingUtf8);
}

TEST(TextEncoding, DecodingAndBuffers) {
  FileBed bed;
  port::System& system = bed.process.port().system;
  EXPECT_EQ(DecodeText(system, Span("A\0B\0C"s), kEncodingUtf16Le), u"AB");  // odd byte ignored
  EXPECT_EQ(DecodeText(system, Span("\0A\0B"s), kEncodingUtf16Be), u"AB");
  EXPECT_EQ(DecodeText(system, Span("\xFF\xFE\0\0A\0\0\0"s), kEncodingUtf32Le), u"A");
  EXPECT_EQ(DecodeText(system, Span("\xFF\xFE\0\0"s), kEncodingUtf32Le), u"\uFEFF");
  EXPECT_EQ(DecodeText(system, Span("\0\x01\xF6\x00"s), kEncodingUtf32Be), u"\U0001F600");
  EXPECT_EQ(DecodeText(system, Span("\0\0\x11\0"s), kEncodingUtf32Le), kUtf32ReadError);
  EXPECT_EQ(DecodeText(system, Span("\x80 caf\xE9"), kEncodingAnsi), u"\u20AC caf\u00E9");
  EXPECT_EQ(DecodeText(system, Span("ab\0defgh"s), kEncodingAnsi), kAnsiReadError);
  EXPECT_EQ(DecodeText(system, Span("abcd\0fgh"s), kEncodingAnsi), u"abcd"s + u'\0' + u"fgh");
  EXPECT_EQ(DecodeText(system, Span("ab\0defgh"s), kEncodingUtf8), u"ab"s + u'\0' + u"defgh");
  // UTF-8 of the first plane is decoded by the file layer itself, anything else (characters
  // beyond it, invalid bytes, non-characters) as the system reads it.
  const struct {
    std::string bytes;
    std::u16string text;
  } plain[] = {
      {"caf\xC3\xA9 \xE2\x82\xAC 12 \xDF\xBF\xE0\xA0\x80", u"caf\u00E9 \u20AC 12 \u07FF\u0800"},
      {"\xEF\xBB\xBFx\xEF\xBF\xBD\xED\x9F\xBF\xEE\x80\x80", u"\uFEFFx\uFFFD\uD7FF\uE000"},
  };
  for (const auto& c : plain)
    EXPECT_EQ(DecodeText(system, Span(c.bytes), kEncodingUtf8), c.text) << c.bytes;
  for (const std::string bytes :
       {"\xF0\x9F\x98\x80!",
        "a\xC0\x80"
        "b",
        "\xED\xA0\x80", "x\xE2\x82", "\xEF\xBF\xBF", "\xC3", "\x80x", "\xF8\x88\x80\x80\x80"})
    EXPECT_EQ(DecodeText(system, Span(bytes), kEncodingUtf8),
              system.MultiByteToWideChar(kEncodingUtf8, bytes).value)
        << bytes;

  const DecodedText utf16 = DecodeTextBuffer(system, Span("\xFF\xFEH\0i\0\0\0x\0"s));
  EXPECT_EQ(utf16.encoding, kEncodingUtf16Le);
  EXPECT_EQ(utf16.text, u"Hi");  // cut at the first NUL
  const DecodedText utf8 = DecodeTextBuffer(system, Span("\xEF\xBB\xBF\xC3\xA9"));
  EXPECT_EQ(utf8.encoding, kEncodingUtf8);
  EXPECT_EQ(utf8.text, u"\u00E9");
  const DecodedText one = DecodeTextBuffer(system, Span("\xFF"));
  EXPECT_EQ(one.encoding, kEncodingAnsi);
  EXPECT_EQ(one.text, u"\u00FF");
  EXPECT_EQ(DecodeTextBuffer(system, Span("\0\0\xFE\xFF\0\0\0Z"s)).encoding, kEncodingUtf32Be);
}

TEST(TextFiles, ReadingLinesInEveryEncoding) {
  FileBed bed;
  RunContext& run = bed.run;
  struct Case {
    const char* name;
    std::string bytes;
    std::uint32_t encoding;
    bool mark;
    std::vector<std::u16string> lines;
  };
  const std::string chunkEdge = std::string(999, 'x') + "\r\nnext";  // CR ends the first chunk
  const Case cases[] = {
      {"empty", "", kEncodingAnsi, false, {u""}},
      {"crlf", "A\r\nB\r\n", kEncodingAnsi, false, {u"A", u"B"}},
      {"no end", "A\r\nB", kEncodingAnsi, false, {u"A", u"B"}},
      {"mixed", "A\rB\nC\r\rD", kEncodingAnsi, false, {u"A", u"B", u"C", u"", u"D"}},
      {"cr last", "A\r", kEncodingAnsi, false, {u"A"}},
      {"chunk", chunkEdge, kEncodingAnsi, false, {std::u16string(999, u'x'), u"next"}},
      {"utf8 bom",
       "\xEF\xBB\xBF\xC3\xA9t\xC3\xA9\r\nx",
       kEncodingUtf8,
       true,
       {u"\u00E9t\u00E9", u"x"}},
      {"utf8 plain", "\xC3\xA9\nx\n", kEncodingUtf8, false, {u"\u00E9", u"x"}},
      {"utf16le bom only", "\xFF\xFE", kEncodingUtf16Le, true, {u""}},
      {"utf16le",
       "\xFF\xFE"
       "A\0\r\0\n\0B\0\x0A\x0D\n\0"s,
       kEncodingUtf16Le,
       true,
       {u"A", u"B\u0D0A"}},
      {"utf16le unmarked", "A\0 \0B\0\r\0\n\0C\0"s, kEncodingUtf16Le, false, {u"A B", u"C"}},
      {"utf16be", "\xFE\xFF\0A\0\r\0B\0\n"s, kEncodingUtf16Be, true, {u"A", u"B"}},
      {"utf32le",
       "\xFF\xFE\0\0A\0\0\0\r\0\0\0\n\0\0\0B\0\0\0"s,
       kEncodingUtf32Le,
       true,
       {u"A", u"B"}},
      {"utf32be", "\0\0\xFE\xFF\0\0\0A\0\0\0\n\0\0\0B"s, kEncodingUtf32Be, true, {u"A", u"B"}},
      {"ansi nul", "first\r\nse\0cond line\r\nthird"s, kEncodingAnsi, false, {u"first", u""}},
  };
  for (const auto& c : cases) {
    const std::u16string path = u"C:\\Text\\" + FromUtf8(c.name) + u".txt";
    bed.disk().PutText(path, c.bytes);
    const ReadResult read = ReadAll(run, path);
    EXPECT_EQ(read.encoding, c.encoding) << c.name;
    EXPECT_EQ(read.mark, c.mark) << c.name;
    EXPECT_EQ(read.lines, c.lines) << c.name;
  }
  // A UTF-16 line end across two chunks: CR as the last unit of the first chunk.
  std::string wide = "\xFF\xFE";
  for (int i = 0; i < 499; ++i) wide += "x\0"s;
  wide += "\r\0\n\0y\0"s;
  bed.disk().PutText(u"C:\\Text\\wide.txt", wide);
  EXPECT_EQ(ReadAll(run, u"C:\\Text\\wide.txt").lines,
            (std::vector<std::u16string>{std::u16string(499, u'x'), u"y"}));
  // A long path.
  const std::u16string far =
      u"C:\\Text\\" + std::u16string(200, u'd') + u"\\" + std::u16string(60, u'f') + u".txt";
  bed.disk().PutText(far, "far\r\n");
  EXPECT_EQ(ReadAll(run, far).lines, std::vector<std::u16string>{u"far"});
}

// Lines are read ahead in blocks of 64 KB: a CR LF split by a block's end, and lines longer
// than a block, in every unit size.
TEST(TextFiles, LinesAcrossReadAheadBlocks) {
  FileBed bed;
  struct Encoding {
    const char* name;
    std::string mark;
    std::size_t unit;
  };
  const Encoding encodings[] = {
      {"utf8", "\xEF\xBB\xBF", 1}, {"utf16le", "\xFF\xFE", 2}, {"utf32le", "\xFF\xFE\0\0"s, 4}};
  for (const Encoding& e : encodings) {
    const auto encode = [&](const std::string& ascii) {
      std::string bytes;
      for (const char c : ascii) bytes += c + std::string(e.unit - 1, '\0');
      return bytes;
    };
    for (const int shift : {-1, 0, 1}) {
      SCOPED_TRACE(std::string(e.name) + " shift " + std::to_string(shift));
      // With shift 0 the CR is the first block's last unit and its LF the next block's first.
      const std::size_t first =
          static_cast<std::size_t>(65536 / static_cast<int>(e.unit) - 1 + shift);
      const std::string text =
          std::string(first, 'x') + "\r\ny\r\n" + std::string(150'000, 'z') + "\rend\r\n";
      const std::u16string path = u"C:\\Text\\" + FromUtf8(e.name) + u".txt";
      bed.disk().PutText(path, e.mark + encode(text));
      EXPECT_EQ(ReadAll(bed.run, path).lines,
                (std::vector<std::u16string>{std::u16string(first, u'x'), u"y",
                                             std::u16string(150'000, u'z'), u"end"}));
    }
  }
}

TEST(TextFiles, InputFailures) {
  FileBed bed;
  RunContext& run = bed.run;
  bed.disk().PutText(u"C:\\T\\a.txt", "line\r\nline");
  EXPECT_EQ(Raised([&] { OpenForInput(run, u"C:\\T\\none.txt", 1); }).Number, kFileErrorNotFound);
  EXPECT_EQ(run.files.OpenFiles[1].handle, 0u);
  bed.machine.Faults().Fail(sim::SimCall::ReadFile, port::fileerr::kLockViolation);
  EXPECT_EQ(Raised([&] { OpenForInput(run, u"C:\\T\\a.txt", 1); }).Number, kFileErrorDeviceIo);
  EXPECT_EQ(FreeFileNumber(run), 1);  // the failed open left the number free
  auto busy = bed.disk().Occupy(u"C:\\T\\a.txt", port::kGenericWrite, 0);
  EXPECT_EQ(Raised([&] { OpenForInput(run, u"C:\\T\\a.txt", 1); }).Number,
            kFileErrorOther);  // a sharing violation is no mapped error when opening
  busy.reset();
  OpenForInput(run, u"C:\\T\\a.txt", 1);
  bed.machine.Faults().Fail(sim::SimCall::ReadFile, port::fileerr::kLockViolation);
  EXPECT_EQ(Raised([&] { ReadLine(run, 1); }).Number, kFileErrorAccess);
  CloseFile(run, 1);
  EXPECT_FALSE(ReadLine(run, 1).moreFollows);  // a free number reads nothing
  EXPECT_EQ(ReadLine(run, 1).text, u"");
}

TEST(TextFiles, WritingMarksAndLineEnds) {
  FileBed bed;
  RunContext& run = bed.run;
  struct Case {
    std::int32_t encoding;
    std::string expected;
  };
  const Case cases[] = {
      {kEncodingAnsi,
       "\x80"
       "A\r\n\r\n"},
      {kEncodingUtf8,
       "\xEF\xBB\xBF\xE2\x82\xAC"
       "A\r\n\r\n"},
      {kEncodingUtf16Le,
       "\xFF\xFE\xAC\x20"
       "A\0\r\0\n\0\r\0\n\0"s},
      {kEncodingUtf16Be, "\xFE\xFF\x20\xAC\0A\0\r\0\n\0\r\0\n"s},
      {kEncodingUtf32Le, "\xFF\xFE\0\0\xAC\x20\0\0A\0\0\0\r\0\0\0\n\0\0\0\r\0\0\0\n\0\0\0"s},
      {kEncodingUtf32Be, "\0\0\xFE\xFF\0\0\x20\xAC\0\0\0A\0\0\0\r\0\0\0\n\0\0\0\r\0\0\0\n"s},
  };
  for (const auto& c : cases) {
    bed.disk().PutText(u"C:\\Out\\file.txt", "old content");
    const int number = FreeFileNumber(run);
    OpenForOutput(run, u"C:\\Out\\file.txt", number, c.encoding, true);
    WriteText(run, number, u"\u20ACA");
    WriteText(run, number, u"");  // only the line end
    CloseFile(run, number);
    EXPECT_EQ(bed.disk().Text(u"C:\\Out\\file.txt"), c.expected) << c.encoding;
    // What was written reads back.
    const ReadResult back = ReadAll(run, u"C:\\Out\\file.txt");
    if (c.encoding != kEncodingAnsi) {
      EXPECT_EQ(back.encoding, static_cast<std::uint32_t>(c.encoding));
    }
    EXPECT_EQ(back.lines, (std::vector<std::u16string>{u"\u20ACA", u""})) << c.encoding;
  }
  // -1 is the default output encoding.
  run.files.DefaultWriteCodePage = kEncodingUtf16Be;
  OpenForOutput(run, u"C:\\Out\\default.txt", 1, kDefaultEncoding, false);
  WriteText(run, 1, u"x");
  CloseFile(run, 1);
  EXPECT_EQ(bed.disk().Text(u"C:\\Out\\default.txt"), "\0x\0\r\0\n"s);
  // A read-only file cannot be replaced.
  bed.disk().PutText(u"C:\\Out\\ro.txt", "r").attributes = sim::kAttributeReadOnly;
  EXPECT_EQ(Raised([&] { OpenForOutput(run, u"C:\\Out\\ro.txt", 1, 0, false); }).Number,
            kFileErrorPermissionDenied);
  EXPECT_EQ(FreeFileNumber(run), 1);
  // The first open is the deletion of an earlier file of that name.
  bed.machine.Faults().Fail(sim::SimCall::CreateFileW, 1117, 2);
  const FileError other = Raised([&] { OpenForOutput(run, u"C:\\Out\\x.txt", 1, 0, false); });
  EXPECT_EQ(other.Source, u"OpenForOutput");
  EXPECT_EQ(other.Description, u"OpenForOutput error 1117");
  // A failed write.
  OpenForOutput(run, u"C:\\Out\\w.txt", 1, 0, false);
  bed.machine.Faults().Fail(sim::SimCall::WriteFile, port::fileerr::kLockViolation);
  EXPECT_EQ(Raised([&] { WriteText(run, 1, u"x"); }).Number, kFileErrorAccess);
  CloseFile(run, 1);
}

TEST(TextFiles, AppendingKeepsTheFilesEncoding) {
  FileBed bed;
  RunContext& run = bed.run;
  bed.disk().PutText(u"C:\\Log\\utf8.txt", "\xEF\xBB\xBFold\r\n");
  OpenForAppend(run, u"C:\\Log\\utf8.txt", 1, kEncodingUtf16Le, true);
  WriteText(run, 1, u"\u00E9");
  CloseFile(run, 1);
  EXPECT_EQ(bed.disk().Text(u"C:\\Log\\utf8.txt"), "\xEF\xBB\xBFold\r\n\xC3\xA9\r\n");

  OpenForAppend(run, u"C:\\Log\\new.txt", 1, kEncodingUtf16Le, true);
  WriteText(run, 1, u"A");
  CloseFile(run, 1);
  EXPECT_EQ(bed.disk().Text(u"C:\\Log\\new.txt"),
            "\xFF\xFE"
            "A\0\r\0\n\0"s);
  // An empty file takes the requested encoding and its mark.
  bed.disk().PutText(u"C:\\Log\\empty.txt", "");
  OpenForAppend(run, u"C:\\Log\\empty.txt", 1, kEncodingUtf8, true);
  WriteText(run, 1, u"B");
  CloseFile(run, 1);
  EXPECT_EQ(bed.disk().Text(u"C:\\Log\\empty.txt"),
            "\xEF\xBB\xBF"
            "B\r\n");
  // Appending again extends and writes no second mark.
  OpenForAppend(run, u"C:\\Log\\new.txt", 1, kEncodingAnsi, true);
  WriteText(run, 1, u"B");
  CloseFile(run, 1);
  EXPECT_EQ(bed.disk().Text(u"C:\\Log\\new.txt"),
            "\xFF\xFE"
            "A\0\r\0\n\0B\0\r\0\n\0"s);
}

TEST(TextFiles, NumbersBinaryOutputAndHandles) {
  FileBed bed;
  RunContext& run = bed.run;
  bed.disk().MakeFolders(u"C:\\Bin");
  const std::size_t handles = bed.process.HandleCount();
  for (int i = 1; i <= kFileNumbers; ++i) {
    EXPECT_EQ(FreeFileNumber(run), i);
    OpenForBinaryOutput(run, u"C:\\Bin\\f" + FromUtf8(std::to_string(i)) + u".bin", i);
  }
  EXPECT_EQ(FreeFileNumber(run), 0);
  const std::uint8_t bytes[] = {0, 1, 2, 0xFF};
  EXPECT_EQ(WriteBytes(run, 3, bytes), 4u);
  EXPECT_EQ(WriteBytes(run, 3, {}), 0u);
  CloseFile(run, 5);
  EXPECT_EQ(FreeFileNumber(run), 5);
  EXPECT_EQ(WriteBytes(run, 5, bytes), 0u);  // a free number writes nothing
  CloseFile(run, -1);
  EXPECT_EQ(FreeFileNumber(run), 1);
  EXPECT_EQ(bed.process.HandleCount(), handles);
  EXPECT_EQ(bed.disk().Text(u"C:\\Bin\\f3.bin"), "\0\1\2\xFF"s);
  // Opening a number that is in use closes its file first.
  OpenForBinaryOutput(run, u"C:\\Bin\\a.bin", 1);
  OpenForBinaryOutput(run, u"C:\\Bin\\b.bin", 1);
  EXPECT_EQ(bed.process.HandleCount(), handles + 1);
  EXPECT_TRUE(Kill(run, u"C:\\Bin\\a.bin"));
  CloseFile(run, 1);
  EXPECT_EQ(Raised([&] { OpenForBinaryOutput(run, u"C:\\Bin\\x.bin", 21); }).Number,
            kFileErrorBadFileNumber);
}

TEST(TextFiles, CanWriteToFolder) {
  FileBed bed;
  RunContext& run = bed.run;
  bed.disk().MakeFolders(u"C:\\Target");
  EXPECT_TRUE(CanWriteToFolder(run, u"C:\\Target\\"));
  EXPECT_TRUE(bed.disk().Find(u"C:\\Target")->children.empty());
  // A missing folder: its first missing level is made, probed and removed again.
  EXPECT_TRUE(CanWriteToFolder(run, u"C:\\Target\\New\\Deeper"));
  EXPECT_TRUE(bed.disk().Find(u"C:\\Target")->children.empty());
  // Leftovers of an earlier probe go.
  bed.disk().PutText(u"C:\\Target\\kdjkfjpop76.dat", "old");
  bed.disk().MakeFolders(u"C:\\Target\\1928283Test");
  EXPECT_TRUE(CanWriteToFolder(run, u"C:\\Target"));
  EXPECT_TRUE(bed.disk().Find(u"C:\\Target")->children.empty());
  // No file can be written: false, and nothing is left behind.
  bed.machine.Faults().Fail(sim::SimCall::WriteFile, winerr::kAccessDenied,
                            sim::SimFaults::kAlways);
  EXPECT_FALSE(CanWriteToFolder(run, u"C:\\Target\\New"));
  bed.machine.Faults().Clear(sim::SimCall::WriteFile);
  EXPECT_TRUE(bed.disk().Find(u"C:\\Target")->children.empty());
  EXPECT_FALSE(CanWriteToFolder(run, u"Q:\\Nowhere"));
  EXPECT_EQ(FreeFileNumber(run), 1);
}

}  // namespace
}  // namespace qoz::testing
