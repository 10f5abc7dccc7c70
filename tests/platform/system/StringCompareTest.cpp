/*
 * Checks the string comparisons and the lower-casing that touch only the letters A to Z. A table
 * fixes the sign of both comparisons for chosen pairs, a test over all pairs of a list checks that
 * the orders are consistent, and a sort shows that both agree on lower-case text. These rules
 * matter together, since code may sort with one comparison and search with the other.
 */
#include "platform/system/StringCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The comparisons promise only a sign, so results are reduced to -1, 0 or 1 before they are
// compared.
int Sign(int value) { return (value > 0) - (value < 0); }

struct CompareCase {
  const char* a;
  const char* b;
  int insensitive;  // Expected sign of lstrcmpiA(a, b).
  int sensitive;    // Expected sign of lstrcmpA(a, b).
};

// Both comparisons first order the texts as if in lower case, so B follows a, although its byte
// value is smaller. Only when that gives a tie does the sensitive one look at case, and the first
// differing letter decides with upper case first: aB follows Ab.
const CompareCase kCompareCases[] = {
    {"", "", 0, 0},
    {"abc", "abc", 0, 0},
    {"abc", "ABC", 0, 1},
    {"ABC", "abc", 0, -1},
    {"Readme.TXT", "readme.txt", 0, -1},
    {"a", "ab", -1, -1},
    {"ab", "a", 1, 1},
    {"", "a", -1, -1},
    {"b", "a", 1, 1},
    {"B", "a", 1, 1},
    {"b", "A", 1, 1},
    // The underscore lies between the upper-case and lower-case letters; both comparisons
    // order it as if the letters were lower case.
    {"_", "a", -1, -1},
    {"_", "A", -1, -1},
    {"A", "_", 1, 1},
    {"[", "B", -1, -1},
    {"0", "_", -1, -1},
    {" <..>", "[0]", -1, -1},
    {"[aaa]", "[0]", 1, 1},
    // Bytes above 0x7F compare as unsigned values and are not folded.
    {"\xe4", "z", 1, 1},
    {"\xc4", "\xe4", -1, -1},
    {"z", "\xe4", -1, -1},
    {"aB", "Ab", 0, 1},
    {"Ab", "aB", 0, -1},
};

TEST(StringCompareTest, CompareTable) {
  for (const CompareCase& test : kCompareCases) {
    EXPECT_EQ(test.insensitive == 0, EqualIgnoringCaseAZ(test.a, test.b)) << test.a << " / " << test.b;
    SCOPED_TRACE(std::string("\"") + test.a + "\" vs \"" + test.b + "\"");
    EXPECT_EQ(test.insensitive, Sign(lstrcmpiA(test.a, test.b)));
    EXPECT_EQ(test.sensitive, Sign(lstrcmpA(test.a, test.b)));
  }
}

TEST(StringCompareTest, SensitiveOrderRefinesInsensitiveOrderAndIsConsistent) {
  const std::vector<std::string> texts = {"", "a", "A", "ab", "aB", "Ab", "AB", "_", "[", "]",
                                          "0", "z", "Z", "\xe4", " <..>", "[windows]",
                                          "Windows", "windows", "c:\\a\\", "c:\\A\\", "c:\\a_b\\"};
  for (const std::string& a : texts) {
    for (const std::string& b : texts) {
      SCOPED_TRACE("\"" + a + "\" vs \"" + b + "\"");
      int insensitive = Sign(lstrcmpiA(a.c_str(), b.c_str()));
      int sensitive = Sign(lstrcmpA(a.c_str(), b.c_str()));
      // Swapping the arguments must flip the sign; a sort needs this to have a well-defined order.
      EXPECT_EQ(-insensitive, Sign(lstrcmpiA(b.c_str(), a.c_str())));
      EXPECT_EQ(-sensitive, Sign(lstrcmpA(b.c_str(), a.c_str())));
      // Case may only settle ties: once the insensitive comparison finds a difference, the
      // sensitive one must give the same sign.
      if (insensitive != 0) {
        EXPECT_EQ(insensitive, sensitive);
      }
      EXPECT_EQ(a == b, sensitive == 0);
    }
  }
}

TEST(StringCompareTest, LowerCaseTextsSortTheSameWithEitherComparison) {
  std::vector<std::string> paths = {"c:\\b\\", "c:\\a_b\\", "c:\\a\\", "c:\\a\\b\\", "c:\\ab\\",
                                    "c:\\a0\\", "c:\\\xe4\\", "c:\\a[\\", "c:\\"};
  std::vector<std::string> bySensitive = paths;
  std::vector<std::string> byInsensitive = paths;
  std::sort(bySensitive.begin(), bySensitive.end(), [](const std::string& a, const std::string& b) {
    return lstrcmpA(a.c_str(), b.c_str()) < 0;
  });
  std::sort(byInsensitive.begin(), byInsensitive.end(),
            [](const std::string& a, const std::string& b) {
              return lstrcmpiA(a.c_str(), b.c_str()) < 0;
            });
  // No two paths are equal under either comparison, so each sort has just one possible result.
  EXPECT_EQ(byInsensitive, bySensitive);
  // The backslash (0x5C) follows the digits and the opening bracket (0x5B) but precedes the
  // underscore (0x5F) and the letters. So a0 and a[ come before the folder a itself, and a_b after
  // its subfolder.
  const std::vector<std::string> expected = {"c:\\",       "c:\\a0\\",   "c:\\a[\\",
                                             "c:\\a\\",    "c:\\a\\b\\", "c:\\a_b\\",
                                             "c:\\ab\\",   "c:\\b\\",    "c:\\\xe4\\"};
  EXPECT_EQ(expected, bySensitive);
}

TEST(StringCompareTest, LowerCaseAZChangesOnlyAToZ) {
  // The characters @ and [ stand just outside A to Z, and ` and { just outside a to z, so a range
  // that is off by one would change them.
  char text[] = "ABC xyz_Z[@`{\xc4\xe4 0123 WINDOWS";
  LowerCaseAZ(text);
  EXPECT_STREQ("abc xyz_z[@`{\xc4\xe4 0123 windows", text);
  char empty[] = "";
  LowerCaseAZ(empty);
  EXPECT_STREQ("", empty);
}

}  // namespace
