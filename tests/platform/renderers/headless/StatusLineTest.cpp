#include "platform/renderers/headless/StatusLine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FitCase {
  const char* name;
  std::string caption;
  std::string progress;
  int columns;
  std::string expected;
};

class FitStatusLineTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitStatusLineTest, FitsTheTerminalWithoutWrapping) {
  const FitCase& c = GetParam();
  const std::string line = FitStatusLine(c.caption, c.progress, c.columns);
  EXPECT_EQ(line, c.expected);
  EXPECT_LE(StatusLineColumns(line), c.columns > 0 ? c.columns - 1 : 0);
}

const std::string kLongPath = "c:\\home\\ann\\photos\\raw files\\2024\\holiday\\dsc_3.nef";

INSTANTIATE_TEST_SUITE_P(
    Cases, FitStatusLineTest,
    ::testing::Values(
        FitCase{"Fits", "c:\\home\\", "[3 files, 12 B]", 80, "c:\\home\\  [3 files, 12 B]"},
        FitCase{"NoProgress", "Done", "", 80, "Done"},
        // The path loses its middle; its start and more of its end (the name) stay.
        FitCase{"LongPathCutInTheMiddle", kLongPath, "[3 files, 12 B]", 50,
                "c:\\home\\ann...\\holiday\\dsc_3.nef  [3 files, 12 B]"},
        FitCase{"ExactFit", "abcdefghijklmnopqrstuvwxyz", "[1 file, 1 B]", 42,
                "abcdefghijklmnopqrstuvwxyz  [1 file, 1 B]"},
        FitCase{"OneColumnLessCuts", "abcdefghijklmnopqrstuvwxyz", "[1 file, 1 B]", 41,
                "abcdefg...lmnopqrstuvwxyz  [1 file, 1 B]"},
        // Too narrow for both: the progress goes, the caption is cut.
        FitCase{"NarrowTerminalDropsProgress", kLongPath, "[3 files, 12 B, 5.0 MB/s]", 20,
                "c:\\home...dsc_3.nef"},
        // A status keeps its words and drive; the path after them loses its middle.
        FitCase{"StatusKeepsItsWords", "Updating old path " + kLongPath, "[3 files, 12 B]", 60,
                "Updating old path c:\\home\\a...ay\\dsc_3.nef  [3 files, 12 B]"},
        FitCase{"TinyTerminal", kLongPath, "[3 files]", 4, "c:\\"},
        FitCase{"NoColumns", kLongPath, "[3 files]", 0, ""},
        // Control characters of a name cannot move the cursor or start an escape sequence.
        FitCase{"ControlCharacters", "a\tb\x1b[2Jc\x7f", "", 80, "a?b?[2Jc?"},
        FitCase{"C1ControlAndBrokenUtf8", "x\xc2\x9b" "1m\xff\xe2\x82", "", 80, "x??1m???"},
        // A character outside ASCII counts two columns, so a wide one can never wrap.
        FitCase{"Utf8CountsTwo", "caf\xc3\xa9\xc3\xa9\xc3\xa9", "", 8, "c...\xc3\xa9"},
        FitCase{"Utf8NeverSplit", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe6\x96\x87\xe5\xad\x97", "", 7,
                "...\xe5\xad\x97"}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

TEST(StatusLine, ProgressTextShowsFilesBytesAndRate) {
  EXPECT_EQ(ProgressText(0, 0, -1), "[0 files, 0 B]");
  EXPECT_EQ(ProgressText(1, 999, -1), "[1 file, 999 B]");
  EXPECT_EQ(ProgressText(1234, 5'600'000'000ULL, 120'300'000.0), "[1234 files, 5.6 GB, 120 MB/s]");
  EXPECT_EQ(ProgressText(2, 1000, 0), "[2 files, 1.0 kB, 0 B/s]");
}

TEST(StatusLine, ByteCountsInDecimalUnits) {
  const std::pair<double, const char*> cases[] = {
      {0, "0 B"},          {999, "999 B"},         {1000, "1.0 kB"},         {99'940, "99.9 kB"},
      {99'960, "100 kB"},  {999'400, "999 kB"},    {999'600, "1.0 MB"},      {48e9, "48.0 GB"},
      {8.6e12, "8.6 TB"},  {1.8e19, "18.0 EB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(ByteCountText(bytes), text) << bytes;
}

}  // namespace
