/*
 * Checks the text helpers one behaviour at a time: cutting at the first NUL, case mapping over
 * Latin, Greek and Cyrillic letters, trimming that removes spaces but not tabs, single-pass
 * replacement, and UTF-8 conversion both ways with replacement characters for broken input.
 */
#include <gtest/gtest.h>

#include "base/Text.h"

namespace qoz {
namespace {

TEST(Text, CutAtNul) {
  EXPECT_EQ(CutAtNul(u""), u"");
  EXPECT_EQ(CutAtNul(std::u16string(u"\0abc", 4)), u"");
  EXPECT_EQ(CutAtNul(std::u16string(u"ab\0cd\0", 6)), u"ab");
  EXPECT_EQ(CutAtNul(u"whole"), u"whole");
}

TEST(Text, CaseMappingCoversTheWesternScripts) {
  EXPECT_EQ(UpperCase(u"c:\\program files\\\u00e4pfel\u00ff /langforce:\u0440\u0443\u0441"),
            u"C:\\PROGRAM FILES\\\u00c4PFEL\u0178 /LANGFORCE:\u0420\u0423\u0421");
  EXPECT_EQ(LowerCase(u"QOZUN.EXE \u0152\u0160\u0391"), u"qozun.exe \u0153\u0161\u03b1");
  EXPECT_EQ(UpperCase(u"\u4e2d\u6587 \u00df"), u"\u4e2d\u6587 \u00df");  // no case to change
  EXPECT_TRUE(EqualsIgnoringCase(u"QozExtraProc", u"QOZEXTRAPROC"));
  EXPECT_FALSE(EqualsIgnoringCase(u"QozExtraProc2", u"QOZEXTRAPROC"));
}

TEST(Text, TrimRemovesBlanksOnly) {
  EXPECT_EQ(Trim(u"  /PP  "), u"/PP");
  EXPECT_EQ(Trim(u"\t/PP\t"), u"\t/PP\t");
  EXPECT_EQ(Trim(u"    "), u"");
}

TEST(Text, ReplaceAllDoesNotSearchWhatItPutIn) {
  EXPECT_EQ(ReplaceAll(u"%1 Uninstall %1", u"%1", u"A%1"), u"A%1 Uninstall A%1");
  // The search resumes after each match, so "aaa" matches "aa" once at offset 0 and the last "a"
  // is kept, giving "ba".
  EXPECT_EQ(ReplaceAll(u"aaa", u"aa", u"b"), u"ba");
  EXPECT_EQ(ReplaceAll(u"none", u"%1", u"x"), u"none");
  EXPECT_EQ(ReplaceAll(u"same", u"", u"x"), u"same");
}

TEST(Text, Utf8RoundTripsAndReplacesBrokenSequences) {
  const std::u16string text = u"a\u00e9\u4e2d\U0001F600";
  EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
  // "\xff" cannot start a sequence, and "\xe4\xb8" starts a three-byte sequence that ends early;
  // by the expected text the cut sequence yields two U+FFFD.
  EXPECT_EQ(FromUtf8("\xff"
                     "a\xe4\xb8"),
            u"\ufffda\ufffd\ufffd");
  // A lone high surrogate has no code point, so ToUtf8 writes the three-byte encoding of U+FFFD in
  // its place.
  EXPECT_EQ(ToUtf8(std::u16string(1, u'\xd800')), "\xef\xbf\xbd");
}

}  // namespace
}  // namespace qoz
