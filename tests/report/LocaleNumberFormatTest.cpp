/*
 * Tests how counts, seconds, sums and elapsed times become text under a given number format, and
 * how such a format is loaded from the environment. The formatting tests build their formats by
 * hand through Format, most of them running a table of cases, so the expected texts do not follow
 * the machine's locale settings. The loading test instead sets LC_ALL and checks both the loaded
 * fields and that the process's own locale is unchanged.
 */
#include "report/LocaleNumberFormat.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "report/RunStatistics.h"
#include "tests/support/LocaleEnvironment.h"

namespace {

// Sets only the four fields that the formatting tests vary; snprintf cuts a separator that is too
// long for its array and still terminates it.
LocaleNumberFormat Format(unsigned leadingZero, unsigned grouping, const char* decimalSep,
                          const char* thousandSep) {
  LocaleNumberFormat format;
  format.LeadingZero = leadingZero;
  format.Grouping = grouping;
  std::snprintf(format.decimalSep, sizeof format.decimalSep, "%s", decimalSep);
  std::snprintf(format.thousandSep, sizeof format.thousandSep, "%s", thousandSep);
  return format;
}

struct CountCase {
  uint32_t value;
  unsigned grouping;
  const char* thousandSep;
  const char* expected;
};

TEST(LocaleNumberFormatTest, CountsAreGroupedWholeNumbers) {
  const CountCase cases[] = {
      {0, 3, ",", "0"},
      {999, 3, ",", "999"},
      {1234, 3, ",", "1,234"},
      {56789012, 3, ",", "56,789,012"},
      {4294967295u, 3, ",", "4,294,967,295"},
      {1234567, 0, ",", "1234567"},
      {1234567, 2, ".", "1.23.45.67"},
      {1234567, 3, "''", "1''234''567"},
      {1234567, 3, "", "1234567"},
      // Nine-character separators make the text longer than 31 characters; it is kept whole.
      {4294967295u, 3, "<-group->", "4<-group->294<-group->967<-group->295"},
  };
  for (const CountCase& test : cases) {
    SCOPED_TRACE(std::to_string(test.value) + " with \"" + test.thousandSep + "\"");
    EXPECT_EQ(FormatCount(Format(1, test.grouping, ".", test.thousandSep), test.value),
              test.expected);
  }
}

struct SecondsCase {
  float seconds;
  unsigned leadingZero;
  const char* decimalSep;
  const char* expected;
};

TEST(LocaleNumberFormatTest, SecondsShowTwoDecimalsRoundedFromThreePrinted) {
  // With leadingZero 0 a whole part of zero is left out, so 0.25 reads .25. The whole part is
  // grouped as counts are, as 1234.5 shows.
  const SecondsCase cases[] = {
      {5.43f, 1, ".", "5.43"},
      // 5.435 is held as 5.43499994 in single precision; printed with three decimals it reads
      // 5.435, which rounds half up.
      {5.435f, 1, ".", "5.44"},
      {5.434f, 1, ".", "5.43"},
      {59.999f, 1, ".", "60.00"},
      {0.25f, 1, ".", "0.25"},
      {0.25f, 0, ".", ".25"},
      {0.0f, 1, ".", "0.00"},
      {0.0f, 0, ".", ".00"},
      {5.5f, 1, ",", "5,50"},
      {1234.5f, 1, " dec ", "1,234 dec 50"},
  };
  for (const SecondsCase& test : cases) {
    SCOPED_TRACE(std::to_string(test.seconds) + " leading zero " +
                 std::to_string(test.leadingZero));
    EXPECT_EQ(FormatSeconds(Format(test.leadingZero, 3, test.decimalSep, ","), test.seconds),
              test.expected);
  }
}

TEST(LocaleNumberFormatTest, ExtendedValuesAreRoundedToWholeGroupedNumbers) {
  LocaleNumberFormat format = Format(1, 3, ".", ",");
  EXPECT_EQ(FormatExtended(format, "%0.Lf", 56789012.0L), "56,789,012");
  // The result is a whole number even though this printf format prints six decimals: .620107
  // rounds up, .499999 down.
  EXPECT_EQ(FormatExtended(format, "%Lf", 452754.620107L), "452,755");
  EXPECT_EQ(FormatExtended(format, "%Lf", 452754.499999L), "452,754");
  EXPECT_EQ(FormatExtended(format, "%Lf", 0.25L), "0");
  // Sums beyond 2^64 keep every digit.
  EXPECT_EQ(FormatExtended(format, "%0.Lf", 1e21L), "1,000,000,000,000,000,000,000");
  EXPECT_EQ(FormatExtended(Format(1, 0, ",", "."), "%0.Lf", 1234567.0L), "1234567");
}

TEST(LocaleNumberFormatTest, ElapsedTimeSplitsIntoHoursMinutesAndSeconds) {
  // elapsed is in milliseconds: 3725500 is 3600000 + 120000 + 5500, thus 1 hour, 2 minutes and
  // 5.50 seconds. 3599999 leaves 59.999 seconds, which shows as 60.00 without a carry into the
  // minutes.
  struct Case {
    uint32_t elapsed;
    uint32_t hours;
    int minutes;
    const char* seconds;
  } cases[] = {
      {0, 0, 0, "0.00"},
      {5435, 0, 0, "5.44"},
      {3725500, 1, 2, "5.50"},
      {3599999, 0, 59, "60.00"},
      {4294967295u, 1193, 2, "47.30"},
  };
  LocaleNumberFormat format = Format(1, 3, ".", ",");
  for (const Case& test : cases) {
    SCOPED_TRACE(test.elapsed);
    ElapsedTime split = SplitElapsedTime(test.elapsed);
    EXPECT_EQ(split.hours, test.hours);
    EXPECT_EQ(split.minutes, test.minutes);
    EXPECT_EQ(FormatSeconds(format, split.seconds), test.seconds);
  }
}

// The user's numeric locale comes from the environment; the process's own locale stays "C".
using LoadLocaleTest = LocaleEnvironmentTest;

TEST_F(LoadLocaleTest, ClassicAndUnknownLocalesGiveLeadingZeroGroupsOfThreeCommaAndPoint) {
  for (const char* name : {"C", "POSIX", "xx_NOWHERE.UTF-8"}) {
    SCOPED_TRACE(name);
    setenv("LC_ALL", name, 1);
    // Starts from values that no check below expects, so a field that loading leaves alone fails
    // the test.
    LocaleNumberFormat format = Format(0, 7, "#", "#");
    format.NegativeOrder = 9;
    LoadLocaleNumberFormat(format);
    EXPECT_EQ(format.LeadingZero, 1u);
    EXPECT_EQ(format.Grouping, 3u);
    EXPECT_EQ(format.NegativeOrder, 1u);
    EXPECT_STREQ(format.decimalSep, ".");
    EXPECT_STREQ(format.thousandSep, ",");
    // A null locale only asks for the current one. The printf below also covers a locale set for
    // the thread alone, which this query does not report.
    EXPECT_STREQ(setlocale(LC_NUMERIC, nullptr), "C");
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.1f", 1.5);
    EXPECT_STREQ(printed, "1.5");
  }
}

}  // namespace
