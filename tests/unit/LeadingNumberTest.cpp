/*
 * Tests LeadingNumber, which reads a decimal number after leading blanks and gives 0 when no
 * number starts the text. It also tests LeadingSmallInteger, which rounds that number half to even
 * and gives no value once the result leaves the signed 16-bit range.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/LeadingNumber.h"
#include "base/Text.h"

namespace qoz {
namespace {

TEST(LeadingNumber, ReadsTheNumberAtTheStartAfterBlanks) {
  struct Case {
    std::u16string text;
    double number;
  };
  // "2d2" gives 200, so d marks an exponent as e does. "5e" stops before the bare e. "- 3" gives 0
  // because a sign must touch its digits, and "0x10" reads only its 0.
  const Case cases[] = {
      {u"", 0},    {u"abc", 0},    {u"  12 files", 12}, {u"\t7", 7},    {u"-3.25x", -3.25},
      {u"+4", 4},  {u".5", 0.5},   {u"-.5", -0.5},      {u"1E3", 1000}, {u"2d2", 200},
      {u"5e", 5},  {u"5e-1", 0.5}, {u"12.", 12},        {u"- 3", 0},    {u"0x10", 0},
      {u"007", 7}, {u"1 2", 1},    {u"\u0661", 0},  // only ASCII digits count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.number);
  }
  // Out-of-range input is not an error: a value too large, by exponent or by 1000 digits, gives
  // infinity, and an exponent too small gives 0.
  EXPECT_TRUE(std::isinf(LeadingNumber(u"1e999")));
  EXPECT_TRUE(std::isinf(LeadingNumber(std::u16string(1000, u'9'))));
  EXPECT_EQ(LeadingNumber(u"1e-999"), 0.0);
}

TEST(LeadingNumber, SmallIntegersRoundHalvesToEvenAndStayIn16Bits) {
  struct Case {
    std::u16string text;
    std::optional<std::int16_t> value;
  };
  // 32767.5 rounds to 32768, one past the range, so it gives no value; -32768.5 rounds to the even
  // -32768, which fits. Text with no number reads as 0 and gives 0.
  const Case cases[] = {
      {u"2.5", 2},
      {u"3.5", 4},
      {u"-2.5", -2},
      {u"2.51", 3},
      {u"32767", 32767},
      {u"32767.4", 32767},
      {u"32767.5", std::nullopt},
      {u"-32768", -32768},
      {u"-32768.5", -32768},
      {u"-32769", std::nullopt},
      {u"99999", std::nullopt},
      {u"1e999", std::nullopt},
      {u"none", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    EXPECT_EQ(LeadingSmallInteger(c.text), c.value);
  }
}

}  // namespace
}  // namespace qoz
