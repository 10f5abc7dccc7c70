/*
 * Checks how a file record is turned into one line of text and read back. Records go through
 * FormatRecordLine, and the text is compared with literal lines, with the output of snprintf, or
 * with the fields that ParseRecordLine recovers from it. Parsing is also tried on hand-written
 * lines in the current tab-separated form and in the legacy blank-separated form, including lines
 * that must be refused. SplitField, which takes one tab-ended field off a line in place, is tested
 * on its own at the end.
 */
#include "engine/RecordLine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace {

// Packs the date as year since 1980, month and day in 7, 4 and 5 bits, and the time as hour,
// minute and half seconds in 5, 6 and 5 bits. An odd second is therefore rounded down: 59 is
// stored as 29 and prints as 58. The crc is set even when crcValid is false, so that tests can
// show it is not written then.
FileRecord MakeRecord(int year, int month, int day, int hour, int minute, int second, uint32_t size,
                      uint32_t checksum, bool crcValid, uint32_t crc, const char* name) {
  FileRecord record{};
  record.date = static_cast<uint32_t>((year - 1980) * 512 + month * 32 + day);
  record.time = static_cast<uint32_t>(hour * 2048 + minute * 32 + second / 2);
  record.size = size;
  record.checksum = checksum;
  record.crcValid = crcValid ? 1 : 0;
  record.crc = crc;
  record.name = name;
  return record;
}

std::string Format(const FileRecord& record) {
  char line[kRecordLineCapacity];
  FormatRecordLine(record, line, sizeof line);
  return line;
}

void ExpectRoundTrip(const FileRecord& record) {
  const std::string line = Format(record);
  StoredRecord stored;
  // A failed ASSERT leaves only this helper, not the test that called it; a caller that loops has
  // to check for failure itself.
  ASSERT_TRUE(ParseRecordLine(line.c_str(), CurrentForm, &stored)) << line;
  EXPECT_EQ(stored.date, record.date) << line;
  EXPECT_EQ(stored.time, record.time) << line;
  EXPECT_EQ(stored.size, record.size) << line;
  EXPECT_EQ(stored.checksum, record.checksum) << line;
  EXPECT_EQ(stored.crcValid != 0, record.crcValid != 0) << line;
  // Without a valid CRC the line has an empty field there, so the record's crc value cannot come
  // back.
  if (record.crcValid) {
    EXPECT_EQ(stored.crc, record.crc) << line;
  }
  EXPECT_STREQ(stored.name, record.name) << line;
}

struct LineCase {
  FileRecord record;
  const char* line;
};

// The cases sit on the edges of the format. Years 1980 to 2079 take two digits and later ones
// four; hour 0 prints as 12 AM and hour 12 as 12 PM. A valid CRC of 0 is written as "0", which
// keeps it apart from the empty field of a missing one. A tab inside the name is harmless because
// the name comes last.
TEST(RecordLineTest, WritesTheCurrentForm) {
  const LineCase cases[] = {
      {MakeRecord(2000, 1, 1, 0, 0, 0, 10, 477, true, 0xCBF43926u, "a.txt"),
       "10\t1/1/00\t12:00:00 AM\t477\tcbf43926\ta.txt\n"},
      {MakeRecord(1999, 12, 31, 23, 59, 58, 0, 0, false, 0, "b c.txt"),
       "0\t12/31/99\t11:59:58 PM\t0\t\tb c.txt\n"},
      {MakeRecord(2080, 2, 29, 12, 0, 0, 4294967295u, 4294967295u, true, 0, "noon"),
       "4294967295\t2/29/2080\t12:00:00 PM\t4294967295\t0\tnoon\n"},
      {MakeRecord(1980, 1, 1, 1, 2, 4, 5, 6, true, 0xABC, "tab\tname"),
       "5\t1/1/80\t1:02:04 AM\t6\tabc\ttab\tname\n"},
      {MakeRecord(2079, 6, 15, 13, 5, 7, 1, 2, false, 0xFFFF, "x"), "1\t6/15/79\t1:05:06 PM\t2\t\tx\n"},
      {MakeRecord(2107, 12, 31, 11, 59, 59, 1, 2, false, 0, "y"), "1\t12/31/2107\t11:59:58 AM\t2\t\ty\n"},
  };
  for (const LineCase& c : cases) EXPECT_EQ(Format(c.record), c.line);

  // Hours 24 to 31 cannot come from a clock but fit the packed field; they are written as they are.
  FileRecord late = MakeRecord(2001, 3, 4, 0, 0, 0, 1, 1, false, 0, "z");
  late.time = 25u * 2048u;
  EXPECT_EQ(Format(late), "1\t3/4/01\t25:00:00 AM\t1\t\tz\n");
}

TEST(RecordLineTest, TheLineIsExactlyWhatTheFormatStringGives) {
  // Random values, also packed words no valid date or time has, against the format itself.
  std::mt19937 random(3);
  // The generator has a fixed seed, so a failing round fails again on the next run.
  for (int round = 0; round < 20000; ++round) {
    FileRecord record{};
    record.size = random();
    record.checksum = random();
    // The shift of 0 to 31 bits gives CRCs of differing lengths, which checks that they are
    // written without leading zeros.
    record.crc = random() >> (random() % 32);
    record.crcValid = static_cast<uint8_t>(random() % 2);
    record.date = random() & 0xFFFFu;
    record.time = random() & 0xFFFFu;
    record.name = "name " + std::to_string(round) + ".txt";
    const unsigned y = record.date >> 9;
    // The year field holds 0 to 127. For example 19 (1999) gives 99, 25 (2005) gives 5, padded to
    // "05" by the format, and 100 (2080) gives 2080 in full.
    const int year = y < 20 ? static_cast<int>(y) + 80 : y <= 99 ? static_cast<int>(y) - 20 : static_cast<int>(y) + 1980;
    int hour = static_cast<int>(record.time >> 11);
    char letter = 'A';
    // Hour 12 becomes 0 here and is turned back into 12 below, now with P. Hours 24 to 31 skip
    // this branch and keep their number and the A.
    if (hour >= 12 && hour <= 23) {
      hour -= 12;
      letter = 'P';
    }
    if (hour == 0) hour = 12;
    char expected[400];
    const int month = static_cast<int>((record.date >> 5) & 15u);
    const int day = static_cast<int>(record.date & 31u);
    const int minute = static_cast<int>((record.time >> 5) & 63u);
    const int second = static_cast<int>(record.time & 31u) * 2;
    if (record.crcValid) {
      std::snprintf(expected, sizeof expected, "%u\t%d/%d/%02d\t%d:%02d:%02d %cM\t%u\t%x\t%s\n", record.size,
                    month, day, year, hour, minute, second, letter, record.checksum, record.crc, record.name.c_str());
    } else {
      std::snprintf(expected, sizeof expected, "%u\t%d/%d/%02d\t%d:%02d:%02d %cM\t%u\t\t%s\n", record.size,
                    month, day, year, hour, minute, second, letter, record.checksum, record.name.c_str());
    }
    char line[400];
    ASSERT_EQ(FormatRecordLine(record, line, sizeof line), std::strlen(expected));
    ASSERT_STREQ(line, expected);
    // Cut at a small capacity exactly as the format would be.
    char cut[12];
    char cutExpected[12];
    std::snprintf(cutExpected, sizeof cutExpected, "%s", expected);
    // The expected result is the length after cutting, at most 11 characters plus the terminator,
    // unlike snprintf, which returns the length the whole text would have had.
    EXPECT_EQ(FormatRecordLine(record, cut, sizeof cut), std::strlen(cutExpected));
    EXPECT_STREQ(cut, cutExpected);
  }
}

TEST(RecordLineTest, EveryYearAndHourRoundTrips) {
  // These 128 years are the full range of the 7-bit year field, so both the two-digit and the
  // four-digit spelling are read back.
  for (int year = 1980; year <= 2107; ++year) {
    for (int hour = 0; hour < 24; ++hour) {
      const int minute = (year * 7 + hour) % 60;
      // Only even seconds from 0 to 58 are used, since the packed time counts in steps of two.
      const int second = (year + hour * 3) % 30 * 2;
      const bool crcValid = (year + hour) % 2 == 0;
      const FileRecord record =
          MakeRecord(year, 1 + hour % 12, 1 + year % 31, hour, minute, second, static_cast<uint32_t>(year * hour),
                     static_cast<uint32_t>(year) << 20, crcValid, static_cast<uint32_t>(hour) * 0x11111111u, "n");
      ExpectRoundTrip(record);
      // Stops at the first bad record; otherwise one fault could be reported for up to 3072
      // combinations.
      if (HasFatalFailure() || HasNonfatalFailure()) return;
    }
  }
}

// A valid CRC of 0 must come back as valid, and blanks or tabs at the ends of a name must survive.
// The name of 255 characters is the longest one accepted; BadCurrentFormLines shows 256 being
// refused.
TEST(RecordLineTest, SpecialValuesAndNamesRoundTrip) {
  const FileRecord records[] = {
      MakeRecord(2000, 1, 1, 0, 0, 0, 0, 0, true, 0, "crc zero"),
      MakeRecord(2000, 1, 1, 12, 0, 0, 1, 1, false, 0x1234, "no crc"),
      MakeRecord(1995, 7, 4, 23, 59, 58, 4294967295u, 4294967295u, true, 0xFFFFFFFFu, " leading and trailing "),
      MakeRecord(2050, 5, 5, 5, 5, 5, 5, 5, true, 5, "\ttab\tat both ends\t"),
      MakeRecord(2090, 10, 10, 10, 10, 10, 1, 1, true, 1, "!bang !blank"),
      MakeRecord(2000, 1, 1, 0, 0, 0, 1, 1, true, 1, std::string(255, 'n').c_str()),
  };
  for (const FileRecord& record : records) ExpectRoundTrip(record);

  // Every packed value of the 16-bit words survives, including months and days that no calendar has.
  FileRecord odd = MakeRecord(2000, 1, 1, 0, 0, 0, 1, 1, false, 0, "odd");
  // As a date 0xFFFF is month 15, day 31 of 2107, and as a time 31:63:62; 0x0000 has month and day
  // 0.
  for (uint32_t word : {0x0000u, 0xFFFFu, 0x01E0u, 0x001Fu, 0xC3A5u}) {
    odd.date = word;
    odd.time = word;
    ExpectRoundTrip(odd);
  }
}

TEST(RecordLineTest, ReadsFieldsAsA32BitProgramDid) {
  StoredRecord stored;
  // Numbers wrap to 32 bits: 4294967301 is 2^32 + 5 and reads as 5, -1 reads as 4294967295, and
  // the nine-digit CRC loses its leading 1.
  ASSERT_TRUE(ParseRecordLine("4294967301\t1/1/00\t12:00:00 AM\t-1\t1cbf43926\tbig\n", CurrentForm, &stored));
  EXPECT_EQ(stored.size, 5u);
  EXPECT_EQ(stored.checksum, 4294967295u);
  EXPECT_EQ(stored.crc, 0xCBF43926u);
  EXPECT_STREQ(stored.name, "big");

  // Lower-case p is not the afternoon; the numeric fields are not validated.
  ASSERT_TRUE(ParseRecordLine("1\t13/40/99\t1:00:00 pM\t1\t\tx\n", CurrentForm, &stored));
  EXPECT_EQ(stored.time, 1u * 2048u);
  // The parts are added, not masked: day 40 does not fit in 5 bits and carries into the month, so
  // this word unpacks as month 14, day 8.
  EXPECT_EQ(stored.date, 19u * 512u + 13u * 32u + 40u);
  EXPECT_EQ(stored.crcValid, 0);

  // A field that does not convert stays 0.
  ASSERT_TRUE(ParseRecordLine("size\tdate\ttime\tsum\tnone\tname\n", CurrentForm, &stored));
  EXPECT_EQ(stored.size, 0u);
  EXPECT_EQ(stored.checksum, 0u);
  EXPECT_EQ(stored.crcValid, 0);
  EXPECT_STREQ(stored.name, "name");

  // The last line of a file may lack its line end; the name is then read whole.
  ASSERT_TRUE(ParseRecordLine("1\t1/1/00\t12:00:00 AM\t1\t\tlast name", CurrentForm, &stored));
  EXPECT_STREQ(stored.name, "last name");
}

// A current-form line needs all five tabs and a name that is not empty, even though its other
// fields may hold nonsense.
TEST(RecordLineTest, BadCurrentFormLines) {
  const char* bad[] = {
      "1\t1/1/00\t12:00:00 AM\t1\t\n",   // empty name
      "1\t1/1/00\t12:00:00 AM\t1\t",     // empty name, no line end
      "1\t1/1/00\t12:00:00 AM\t1\tabc\n",  // four tabs only
      "\n",
      "",
      "garbage without tabs\n",
  };
  for (const char* line : bad) {
    StoredRecord stored;
    EXPECT_FALSE(ParseRecordLine(line, CurrentForm, &stored)) << line;
  }
  // A name longer than a name buffer holds comes only from a damaged file.
  const std::string longName = "1\t1/1/00\t12:00:00 AM\t1\t\t" + std::string(256, 'n') + "\n";
  StoredRecord stored;
  EXPECT_FALSE(ParseRecordLine(longName.c_str(), CurrentForm, &stored));
}

// The legacy form puts "!" before the checksum and has no CRC field, so crcValid must be 0. Unlike
// the current form, it refuses a line whose date does not convert.
TEST(RecordLineTest, ReadsTheLegacyForm) {
  StoredRecord stored;
  ASSERT_TRUE(ParseRecordLine("1234 12/31/99 11:59:58 PM!477 my file name.txt\n", LegacyForm, &stored));
  EXPECT_EQ(stored.size, 1234u);
  EXPECT_EQ(stored.date, 19u * 512u + 12u * 32u + 31u);
  // 11 PM becomes hour 23, and 58 seconds are stored as 29.
  EXPECT_EQ(stored.time, 23u * 2048u + 59u * 32u + 29u);
  EXPECT_EQ(stored.checksum, 477u);
  EXPECT_EQ(stored.crcValid, 0);
  EXPECT_STREQ(stored.name, "my file name.txt");

  ASSERT_TRUE(ParseRecordLine("5 1/1/00 12:00:00 AM!9 a\n", LegacyForm, &stored));
  EXPECT_EQ(stored.time, 0u);
  EXPECT_EQ(stored.date, 20u * 512u + 32u + 1u);

  // A date without a time reads with time 0.
  ASSERT_TRUE(ParseRecordLine("7 3/4/2085!99 dated only\n", LegacyForm, &stored));
  EXPECT_EQ(stored.size, 7u);
  EXPECT_EQ(stored.date, 105u * 512u + 3u * 32u + 4u);
  EXPECT_EQ(stored.time, 0u);
  EXPECT_EQ(stored.checksum, 99u);
  EXPECT_STREQ(stored.name, "dated only");

  // The name starts after the first blank that follows the "!".
  ASSERT_TRUE(ParseRecordLine("1 1/1/80 1:00:00 PM!2  two blanks", LegacyForm, &stored));
  EXPECT_EQ(stored.time, 13u * 2048u);
  EXPECT_STREQ(stored.name, " two blanks");

  const char* bad[] = {
      "1 1/1/80 1:00:00 PM 2 no mark\n",  // no "!"
      "1 1/1/80 1:00:00 PM!2\n",          // no blank after the "!"
      "1 1/1!2 name\n",                   // the date does not convert
      "x\n",
      "",
  };
  for (const char* line : bad) EXPECT_FALSE(ParseRecordLine(line, LegacyForm, &stored)) << line;
}

// The line is used up from the front by repeated calls. With no tab left, the field takes
// everything, line end included, and the line becomes empty; a further call yields an empty field.
TEST(RecordLineTest, SplitFieldMovesTheRestToTheFront) {
  char line[64] = "first\tsecond\tthird\n";
  char field[kFieldCapacity];
  SplitField(line, field, sizeof field);
  EXPECT_STREQ(field, "first");
  EXPECT_STREQ(line, "second\tthird\n");
  SplitField(line, field, sizeof field);
  SplitField(line, field, sizeof field);
  EXPECT_STREQ(field, "third\n");
  EXPECT_STREQ(line, "");
  SplitField(line, field, sizeof field);
  EXPECT_STREQ(field, "");
  EXPECT_STREQ(line, "");

  // A tab at the front gives an empty field and is still consumed, as with the empty CRC column of
  // a current-form line.
  char leading[16] = "\tafter";
  SplitField(leading, field, sizeof field);
  EXPECT_STREQ(field, "");
  EXPECT_STREQ(leading, "after");

  // A field longer than the field buffer is cut; the rest is still found after the tab.
  std::string text = std::string(300, 'f') + "\trest";
  // SplitField changes the text in place, so it gets a writable copy with its own terminator.
  std::vector<char> longLine(text.begin(), text.end());
  longLine.push_back('\0');
  char small[8];
  SplitField(longLine.data(), small, sizeof small);
  // Seven characters and the terminator fill the buffer of 8; the other 293 are dropped and do not
  // stay in the line.
  EXPECT_STREQ(small, "fffffff");
  EXPECT_STREQ(longLine.data(), "rest");
}

}  // namespace
