/*
 * Checks two halves of number display: turning a plain decimal text into a grouped and rounded
 * one, and reading the separators and grouping from the user's locale variables. The formatter is
 * driven by a table and by tests of the buffer size; it returns the length with the terminator, or
 * 0 and an empty string when it refuses. The locale tests set LANG, LC_NUMERIC and LC_ALL, read
 * the values, and compare them as text.
 */
#include "platform/system/NumberFormat.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>

#include <cstring>
#include <string>

#include "tests/support/LocaleEnvironment.h"

// With LOCPATH set, the C library's newlocale keeps its copy of the path list for good; only
// the tests set LOCPATH, so the leak checker of sanitizer builds is told to let it be.
extern "C" const char* __lsan_default_suppressions() { return "leak:__argz_add_sep\n"; }

namespace {

struct FormatCase {
  const char* value;
  // Digits after the separator: shorter fractions are padded with zeros (5 with 3 gives 5.000) and
  // longer ones are rounded half up (5.435 with 2 gives 5.44).
  unsigned numDigits;
  // With 0, a whole part of zero is dropped before a fraction, so 0.25 becomes .25. This is
  // decided after rounding: 0.996 with two digits gives 1.00.
  unsigned leadingZero;
  // One group size, repeated towards the left: 1234567 becomes 1,234,567 with 3 and 1,23,45,67
  // with 2, and 0 turns grouping off.
  unsigned grouping;
  const char* decimalSep;
  const char* thousandSep;
  const char* expected;  // nullptr: the value is refused.
};

// A rounding carry can add a digit and with it a new separator, as when 999.5 becomes 1,000. The
// 25-digit value fits neither a 64-bit integer nor a double exactly, so converting through a
// machine number would fail here. Signs, spaces, exponents, a second point and a text without
// digits are refused, but .5 and 5. are accepted.
const FormatCase kFormatCases[] = {
    {"1234", 0, 1, 3, ".", ",", "1,234"},
    {"56789012", 0, 1, 3, ".", ",", "56,789,012"},
    {"123", 0, 1, 3, ".", ",", "123"},
    {"123456", 0, 1, 3, ".", ",", "123,456"},
    {"1234567890123456789012345", 0, 1, 3, ".", ",", "1,234,567,890,123,456,789,012,345"},
    {"5.430", 2, 1, 3, ".", ",", "5.43"},
    {"5.435", 2, 1, 3, ".", ",", "5.44"},
    {"5.434", 2, 1, 3, ".", ",", "5.43"},
    {"452754.620107", 0, 1, 3, ".", ",", "452,755"},
    {"452754.499999", 0, 1, 3, ".", ",", "452,754"},
    {"9.995", 2, 1, 3, ".", ",", "10.00"},
    {"999.5", 0, 1, 3, ".", ",", "1,000"},
    {"999999.999", 2, 1, 3, ".", ",", "1,000,000.00"},
    {"5", 3, 1, 3, ".", ",", "5.000"},
    {"1234.5", 2, 1, 3, ".", ",", "1,234.50"},
    {"007", 0, 1, 3, ".", ",", "7"},
    {"0.25", 2, 1, 3, ".", ",", "0.25"},
    {"0.25", 2, 0, 3, ".", ",", ".25"},
    {"0.000", 2, 1, 3, ".", ",", "0.00"},
    {"0.000", 2, 0, 3, ".", ",", ".00"},
    {"0.996", 2, 0, 3, ".", ",", "1.00"},
    {".5", 1, 1, 3, ".", ",", "0.5"},
    {"5.", 0, 1, 3, ".", ",", "5"},
    // With no fraction digits a zero value still shows its zero.
    {"0", 0, 0, 3, ".", ",", "0"},
    {"0.4", 0, 0, 3, ".", ",", "0"},
    {"0.5", 0, 0, 3, ".", ",", "1"},
    {"1234567", 0, 1, 0, ".", ",", "1234567"},
    {"1234567.5", 0, 1, 0, ".", ",", "1234568"},
    {"1234567", 0, 1, 2, ".", ",", "1,23,45,67"},
    {"1234567.891", 2, 1, 3, " dec ", "''", "1''234''567 dec 89"},
    {"1234.5", 1, 1, 3, ",", "\xc2\xa0", "1\xc2\xa0" "234,5"},
    {"1234.5", 1, 1, 3, ",", "", "1234,5"},
    {"", 0, 1, 3, ".", ",", nullptr},
    {".", 0, 1, 3, ".", ",", nullptr},
    {"abc", 0, 1, 3, ".", ",", nullptr},
    {"-5", 0, 1, 3, ".", ",", nullptr},
    {" 12", 0, 1, 3, ".", ",", nullptr},
    {"12 ", 0, 1, 3, ".", ",", nullptr},
    {"1.2.3", 0, 1, 3, ".", ",", nullptr},
    {"1e5", 0, 1, 3, ".", ",", nullptr},
};

TEST(NumberFormatTest, FormatTable) {
  for (const FormatCase& test : kFormatCases) {
    SCOPED_TRACE(std::string("value \"") + test.value + "\" digits " + std::to_string(test.numDigits));
    NumberFormat format{test.numDigits, test.leadingZero, test.grouping, test.decimalSep,
                        test.thousandSep, 1};
    char out[64];
    // The filler makes a missing terminator or an untouched buffer visible, above all when the
    // value is refused.
    std::memset(out, 'x', sizeof out);
    int written = GetNumberFormat(test.value, format, out, sizeof out);
    if (test.expected == nullptr) {
      EXPECT_EQ(0, written);
      EXPECT_STREQ("", out);
    } else {
      EXPECT_STREQ(test.expected, out);
      EXPECT_EQ(static_cast<int>(std::strlen(test.expected) + 1), written);
    }
  }
}

TEST(NumberFormatTest, ResultMustFitCapacityWithItsTerminator) {
  NumberFormat format{0, 1, 3, ".", ",", 1};
  char out[8];
  // The text 1,234 has five characters and a terminator, so a capacity of 6 just fits and 5 must
  // fail.
  EXPECT_EQ(6, GetNumberFormat("1234", format, out, 6));
  EXPECT_STREQ("1,234", out);
  std::memset(out, 'x', sizeof out);
  EXPECT_EQ(0, GetNumberFormat("1234", format, out, 5));
  EXPECT_STREQ("", out);
  // With no capacity there is no room even for a terminator, so only the return value is checked.
  EXPECT_EQ(0, GetNumberFormat("1234", format, out, 0));
  // Separators of several characters can make a short number long.
  NumberFormat wide{2, 1, 1, "<dec>", "<sep>", 1};
  std::memset(out, 'x', sizeof out);
  EXPECT_EQ(0, GetNumberFormat("12", wide, out, sizeof out));
  EXPECT_STREQ("", out);
  char large[32];
  // Groups of one digit put a separator between 1 and 2. That makes 1 + 5 + 1 + 5 + 2 = 14
  // characters, and 15 with the terminator, too many for the 8 bytes above.
  EXPECT_EQ(15, GetNumberFormat("12", wide, large, sizeof large));
  EXPECT_STREQ("1<sep>2<dec>00", large);
}

TEST(NumberFormatTest, MissingSeparatorsAreRefused) {
  // The missing decimal separator is refused even though this format has no fraction digits and
  // would not print it.
  NumberFormat format{0, 1, 3, nullptr, ",", 1};
  char out[16] = "x";
  EXPECT_EQ(0, GetNumberFormat("1234", format, out, sizeof out));
  EXPECT_STREQ("", out);
}

void ExpectValues(const LocaleNumberValues& values, const char* decimal, const char* thousands,
                  const char* grouping) {
  EXPECT_STREQ(decimal, values.decimalSep);
  EXPECT_STREQ(thousands, values.thousandSep);
  EXPECT_STREQ(grouping, values.grouping);
  EXPECT_STREQ("1", values.leadingZero);
  EXPECT_STREQ("1", values.negativeOrder);
}

TEST_F(LocaleEnvironmentTest, ClassicLocalesGiveTheUsDefaults) {
  // Each pair is a variable and its value. The null pair sets nothing, and an empty LC_ALL must
  // count as not set.
  const char* settings[][2] = {{nullptr, nullptr}, {"LC_ALL", "C"},         {"LC_NUMERIC", "POSIX"},
                               {"LANG", "C.UTF-8"}, {"LC_ALL", ""}};
  for (const auto& setting : settings) {
    SCOPED_TRACE(setting[0] != nullptr ? setting[0] : "nothing set");
    // Each round starts from nothing, because an LC_ALL left from an earlier round would override
    // the variable under test.
    unsetenv("LC_ALL");
    unsetenv("LC_NUMERIC");
    unsetenv("LANG");
    if (setting[0] != nullptr) setenv(setting[0], setting[1], 1);
    LocaleNumberValues values;
    std::memset(&values, 'x', sizeof values);
    EXPECT_TRUE(ReadUserNumberLocale(&values));
    ExpectValues(values, ".", ",", "3;0");
  }
}

TEST_F(LocaleEnvironmentTest, UnknownLocaleFallsBackToDefaultsAndSaysSo) {
  setenv("LANG", "xx_NOWHERE.UTF-8", 1);
  LocaleNumberValues values;
  std::memset(&values, 'x', sizeof values);
  // The result is false, yet the fields must still be filled with usable defaults.
  EXPECT_FALSE(ReadUserNumberLocale(&values));
  ExpectValues(values, ".", ",", "3;0");
}

TEST_F(LocaleEnvironmentTest, ReadsTheNamedLocaleWithoutChangingTheProcessLocale) {
  // The arguments after the name are the decimal separator, the thousands separator, the grouping
  // and the character set. The C library's grouping lists sizes from the right, repeats the last
  // one, and uses -1 to stop. The values read back mark repetition with a final 0 instead: 3;3
  // becomes 3;0, 3;2 becomes 3;2;0, and 3;-1 becomes a plain 3.
  if (!MakeLocale("xx_COMMA", "<U002C>", "<U002E>", "3;3", "ANSI_X3.4-1968") ||
      !MakeLocale("xx_SPACE", "<U002E>", "<U00A0>", "3;2", "UTF-8") ||
      !MakeLocale("xx_ONCE", "<U002C>", "<U0027>", "3;-1", "ANSI_X3.4-1968")) {
    GTEST_SKIP() << "localedef cannot build test locales here";
  }
  // Copied into a string, because a later setlocale call may overwrite the text it returned.
  std::string before = setlocale(LC_ALL, nullptr);
  LocaleNumberValues values;

  setenv("LANG", "xx_COMMA", 1);
  EXPECT_TRUE(ReadUserNumberLocale(&values));
  ExpectValues(values, ",", ".", "3;0");

  // LC_NUMERIC wins over LANG, and LC_ALL over both.
  setenv("LC_NUMERIC", "xx_SPACE", 1);
  EXPECT_TRUE(ReadUserNumberLocale(&values));
  ExpectValues(values, ".", "\xc2\xa0", "3;2;0");
  setenv("LC_ALL", "xx_ONCE", 1);
  EXPECT_TRUE(ReadUserNumberLocale(&values));
  ExpectValues(values, ",", "'", "3");
  setenv("LC_ALL", "C", 1);
  EXPECT_TRUE(ReadUserNumberLocale(&values));
  ExpectValues(values, ".", ",", "3;0");

  EXPECT_EQ(before, setlocale(LC_ALL, nullptr));
}

}  // namespace
