/*
 * Checks when one entry of a path list makes another superfluous, with a table of entry, kept path
 * and recursive flag.
 */
#include "paths/PathListRules.h"

#include <gtest/gtest.h>

namespace {

struct RedundancyCase {
  const char* entry;
  const char* kept;
  bool recursive;
  bool redundant;
};

TEST(PathListRulesTest, AnEntryGoesWhenItRepeatsOrWithRecursiveLiesBelowTheOneKept) {
  const RedundancyCase cases[] = {
      {"c:\\a\\", "c:\\a\\", false, true},
      {"c:\\a\\", "c:\\a\\", true, true},
      {"c:\\a\\b\\", "c:\\a\\", true, true},
      {"c:\\a\\b\\", "c:\\a\\", false, false},
      {"c:\\ab\\", "c:\\a\\", true, false},
      // Comparisons keep letter case: another spelling is another path.
      {"c:\\A\\b\\", "c:\\a\\", true, false},
      {"c:\\a\\", "c:\\", true, true},
      {"d:\\a\\", "c:\\", true, false},
  };
  for (const RedundancyCase& c : cases) {
    EXPECT_EQ(IsRedundantPath(c.entry, c.kept, c.recursive), c.redundant) << c.entry << " after " << c.kept;
  }
}

}  // namespace
