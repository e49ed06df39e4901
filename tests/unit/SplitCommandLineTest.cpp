#include <gtest/gtest.h>

#include "base/SplitCommandLine.h"
#include "base/Text.h"

namespace qoz {
namespace {

struct SplitCase {
  std::u16string line;
  std::u16string folder, fileName, programPath, arguments;
};

TEST(SplitCommandLine, Table) {
  const SplitCase cases[] = {
      // Dots of folder names do not end the program path; blanks in folders need no quotes.
      {u"C:\\Program Files\\My.App\\prog.exe /s", u"C:\\Program Files\\My.App", u"prog.exe",
       u"C:\\Program Files\\My.App\\prog.exe", u"/s"},
      // A dot in a folder name followed by a file name without an extension.
      {u"C:\\a.b\\prog x", u"C:\\a.b", u"prog", u"C:\\a.b\\prog", u"x"},
      // No dot at all: the whole line, blanks included.
      {u"C:\\Tools\\run me now", u"C:\\Tools", u"run me now", u"C:\\Tools\\run me now", u""},
      // No blank after the dot: the whole line, less a final quote.
      {u"C:\\Tools\\setup.exe\"", u"C:\\Tools", u"setup.exe", u"C:\\Tools\\setup.exe", u""},
      // Quoted program with arguments, which are trimmed.
      {u"\"C:\\Program Files\\App\\qozun.exe\"   C:\\Program Files\\App\\qozun.dat /PP ",
       u"C:\\Program Files\\App", u"qozun.exe", u"C:\\Program Files\\App\\qozun.exe",
       u"C:\\Program Files\\App\\qozun.dat /PP"},
      // A bare program name has no folder.
      {u"notepad.exe readme.txt", u"", u"notepad.exe", u"notepad.exe", u"readme.txt"},
      {u"\"\\prog.exe\" -x", u"", u"prog.exe", u"\\prog.exe", u"-x"},
      // The file name also stands inside the folder: the folder is still the whole folder.
      {u"C:\\app\\app", u"C:\\app", u"app", u"C:\\app\\app", u""},
      {u"C:\\setup.exe\\setup.exe /q", u"C:\\setup.exe", u"setup.exe", u"C:\\setup.exe\\setup.exe",
       u"/q"},
      // A folder dot whose folder leads on to a later dot: the search goes on past it.
      {u"C:\\d.e\\f g.h", u"C:\\d.e", u"f g.h", u"C:\\d.e\\f g.h", u""},
      {u"C:\\x\\a.b c.d", u"C:\\x", u"a.b", u"C:\\x\\a.b", u"c.d"},
  };
  for (const SplitCase& c : cases) {
    const SplitCommand split = SplitCommandLine(c.line);
    SCOPED_TRACE(ToUtf8(c.line));
    EXPECT_TRUE(split.ok);
    EXPECT_EQ(ToUtf8(split.folder), ToUtf8(c.folder));
    EXPECT_EQ(ToUtf8(split.fileName), ToUtf8(c.fileName));
    EXPECT_EQ(ToUtf8(split.programPath), ToUtf8(c.programPath));
    EXPECT_EQ(ToUtf8(split.arguments), ToUtf8(c.arguments));
  }
}

TEST(SplitCommandLine, QuoteWithoutItsPartnerFails) {
  EXPECT_FALSE(SplitCommandLine(u"\"C:\\Program Files\\App\\qozun.exe /PP").ok);
}

}  // namespace
}  // namespace qoz
