/*
 * Pins down how text is converted to numbers and matched against a pattern. Calls are chained on
 * one scanner, each going on where the last stopped, and Converted tells how many values were
 * stored.
 */
#include "engine/FieldScan.h"

#include <gtest/gtest.h>

namespace {

struct NumberCase {
  const char* text;
  bool converts;
  uint32_t value;
};

TEST(FieldScanTest, DecimalNumbersAreTakenModulo2To32) {
  // Values keep their low 32 bits: 4294967297 is 2^32 + 1 and gives 1, and "-1" wraps to
  // 4294967295. A sign needs a digit directly after it, so "- 1" fails.
  const NumberCase cases[] = {
      {"0", true, 0},
      {"4294967295", true, 4294967295u},
      {"4294967296", true, 0},
      {"4294967297", true, 1},
      {"99999999999999999999", true, 1661992959u},
      {"-1", true, 4294967295u},
      {"+12", true, 12},
      {"  \t 42abc", true, 42},
      {"", false, 0},
      {"abc", false, 0},
      {"-", false, 0},
      {"- 1", false, 0},
  };
  for (const NumberCase& c : cases) {
    // The odd start value shows that a failed conversion leaves its target untouched.
    uint32_t value = 0xDEADBEEF;
    const int converted = FieldScan(c.text).Decimal(&value).Converted();
    EXPECT_EQ(converted == 1, c.converts) << c.text;
    EXPECT_EQ(value, c.converts ? c.value : 0xDEADBEEFu) << c.text;
  }
}

TEST(FieldScanTest, HexNumbersAcceptAPrefixAndWrap) {
  // In "0xg" the leading zero alone already counts as a number, so it converts to 0.
  const NumberCase cases[] = {
      {"cbf43926", true, 0xCBF43926u}, {"CBF43926", true, 0xCBF43926u}, {"0x1f", true, 0x1F},
      {"1ffffffff", true, 0xFFFFFFFFu}, {"100000000", true, 0},          {"0", true, 0},
      {"0xg", true, 0},                 {"", false, 0},                  {"g", false, 0},
  };
  for (const NumberCase& c : cases) {
    uint32_t value = 0;
    EXPECT_EQ(FieldScan(c.text).Hex(&value).Converted() == 1, c.converts) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST(FieldScanTest, APatternStopsAtTheFirstMismatch) {
  int hour = 0, minute = 0, second = 0;
  char letter = 0;
  FieldScan scan("11:59:58 PM");
  scan.Decimal(&hour).Literal(':').Decimal(&minute).Literal(':').Decimal(&second).Space().Character(&letter).Literal('M');
  // Three numbers and one character count; literals and blanks do not.
  EXPECT_EQ(scan.Converted(), 4);
  EXPECT_EQ(hour * 10000 + minute * 100 + second, 115958);
  EXPECT_EQ(letter, 'P');
  EXPECT_STREQ(scan.Next(), "");

  int month = 7, day = 7, year = 7;
  // The '-' fails the first '/', so day and year keep their 7 although more digits follow.
  EXPECT_EQ(FieldScan("12-31-99").Decimal(&month).Literal('/').Decimal(&day).Literal('/').Decimal(&year).Converted(), 1);
  EXPECT_EQ(month, 12);
  EXPECT_EQ(day, 7);
}

TEST(FieldScanTest, LeadingNumberOfACountLine) {
  EXPECT_EQ(LeadingNumber("\t12\n"), 12u);
  EXPECT_EQ(LeadingNumber(" \t 7 records"), 7u);
  EXPECT_EQ(LeadingNumber("\n"), 0u);
  EXPECT_EQ(LeadingNumber("x1"), 0u);
  EXPECT_EQ(LeadingNumber(""), 0u);
  EXPECT_EQ(LeadingNumber("4294967298"), 2u);
}

}  // namespace
