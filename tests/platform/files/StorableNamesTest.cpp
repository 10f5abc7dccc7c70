#include "platform/files/StorableNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NameCase {
  std::string name;
  bool lookedAt;
  bool storableFile;
  bool storableDirectory;
};

TEST(StorableNamesTest, WhichNamesAreLookedAtAndWhichCanBeStored) {
  const NameCase cases[] = {
      {"plain.txt", true, true, true},
      {"MixedCase", true, true, true},
      {"with blank", true, true, true},
      {"\xc3\xa4rger", true, true, true},
      {"", false, true, true},
      {".", false, true, true},
      {"..", false, true, true},
      {".hidden", false, true, true},
      {std::string(kLongestName, 'n'), true, true, true},
      {std::string(kLongestName + 1, 'n'), false, true, true},
      // A line end would split a record's line and a line of the path list file.
      {"line\nfeed", true, false, false},
      {"carriage\rreturn", true, false, false},
      // A record's name is its line's last field: a tab, a backslash or another control
      // character does not split it, but a path cannot hold them.
      {"tab\tbed", true, true, false},
      {"back\\slash", true, true, false},
      {std::string("bell\x07"), true, true, false},
      {std::string("del\x7f"), true, true, false},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(IsLookedAtName(c.name), c.lookedAt) << c.name;
    EXPECT_EQ(IsStorableFileName(c.name), c.storableFile) << c.name;
    EXPECT_EQ(IsStorableDirectoryName(c.name), c.storableDirectory) << c.name;
  }
}

}  // namespace
