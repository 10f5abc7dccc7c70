/*
 * Pins the byte order of names with a table of cases, then checks the file table sort against a
 * plain exchange sort that uses the same NameOrder. Those sort tests therefore show that the two
 * sorts agree, while the case table fixes what the order is. Each sort test fills a table, sorts a
 * number of its leading slots and reads the names back slot by slot.
 */
#include "engine/NameOrder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/FileTable.h"
#include "engine/SortFileTable.h"

namespace {

struct OrderCase {
  const char* a;
  const char* b;
  int order;
};

TEST(NameOrderTest, OrdersBytesAsUnsignedValuesWithPrefixesFirst) {
  const OrderCase cases[] = {
      {"a", "ab", -1},        {"b", "a", +1},          {"x", "x", 0},          {"", "", 0},
      {"", "a", -1},          {"_", "a", -1},          {"_", "z", -1},         {"9", "_", -1},
      {"0", "_", -1},         {"Z", "_", -1},          {"readme.txt", "readme", +1},
      {"\xe9t\xe9", "z", +1},  // bytes above 0x7F come after every ASCII letter
      {"a b", "a\tb", +1},    {"file10", "file9", -1},
  };
  for (const OrderCase& c : cases) {
    EXPECT_EQ(NameOrder(c.a, c.b), c.order) << c.a << " / " << c.b;
    // The swapped pair must give the exact negative, so results are -1, 0 or 1 and not just a
    // sign: "a" with "ab" gives -1, "ab" with "a" gives 1.
    EXPECT_EQ(NameOrder(c.b, c.a), -c.order) << c.b << " / " << c.a;
  }
}

class SortFileTableTest : public ::testing::Test {
 protected:
  SortFileTableTest() : table(AllocateFileTable()) {}
  ~SortFileTableTest() override { FreeFileTable(table); }

  void Fill(const std::vector<std::string>& names) {
    while (table->allocatedCount < names.size()) ASSERT_TRUE(AllocateNextRecord(*table));
    for (size_t k = 0; k < names.size(); ++k) {
      table->slots[k]->name = names[k].c_str();
      table->slots[k]->listedName = names[k].c_str();
    }
  }

  std::vector<std::string> Names(unsigned count) const {
    std::vector<std::string> names;
    for (unsigned k = 0; k < count; ++k) names.emplace_back(table->slots[k]->name);
    return names;
  }

  FileTable* table;
};

// The program's own exchange sort, the order that SortFileTable must give.
std::vector<std::string> ExchangeSorted(std::vector<std::string> names) {
  // Written as j + 1 < size because size - 1 would wrap round for an empty list.
  for (size_t j = 0; j + 1 < names.size(); ++j) {
    for (size_t i = j + 1; i < names.size(); ++i) {
      if (NameOrder(names[j].c_str(), names[i].c_str()) > 0) std::swap(names[j], names[i]);
    }
  }
  return names;
}

TEST_F(SortFileTableTest, GivesTheExchangeSortOrderAndMovesPointersOnly) {
  std::mt19937 generator(3);
  const char alphabet[] = "ab_9.~ \xe9Z";
  std::set<std::string> distinct;
  while (distinct.size() < 2000) {
    std::string name;
    const size_t length = 1 + generator() % 6;
    // The - 1 leaves out the literal's closing NUL, which would otherwise end a name early.
    for (size_t k = 0; k < length; ++k) name += alphabet[generator() % (sizeof alphabet - 1)];
    distinct.insert(name);
  }
  std::vector<std::string> names(distinct.begin(), distinct.end());
  // The set hands its names over already in order, so without the shuffle the sort would have
  // nothing to do.
  std::shuffle(names.begin(), names.end(), generator);
  Fill(names);
  // The same set of record addresses afterwards shows that no record was copied, lost or placed
  // twice.
  const std::set<const FileRecord*> records(table->slots.begin(), table->slots.begin() + names.size());

  SortFileTable(*table, static_cast<unsigned>(names.size()));

  EXPECT_EQ(Names(static_cast<unsigned>(names.size())), ExchangeSorted(names));
  EXPECT_EQ(std::set<const FileRecord*>(table->slots.begin(), table->slots.begin() + names.size()), records);
}

TEST_F(SortFileTableTest, LeavesSlotsBeyondTheCountAlone) {
  Fill({"d", "c", "b", "a"});
  SortFileTable(*table, 3);
  // "a" would come first in a sort of all four, but slot 3 lies beyond the count of 3 and stays
  // put.
  EXPECT_EQ(Names(4), (std::vector<std::string>{"b", "c", "d", "a"}));
  SortFileTable(*table, 1);
  EXPECT_EQ(Names(4), (std::vector<std::string>{"b", "c", "d", "a"}));
}

TEST_F(SortFileTableTest, EqualNamesFollowTheirListedNames) {
  // "Readme.TXT" and "README.txt" both become "readme.txt" where case is distinguished.
  Fill({"readme.txt", "a", "readme.txt"});
  table->slots[0]->listedName = "Readme.TXT";
  table->slots[2]->listedName = "README.txt";
  SortFileTable(*table, 3);
  EXPECT_STREQ(table->slots[0]->name, "a");
  // The names tie, so the listed names decide: 'E' (0x45) comes before 'e' (0x65) in the second
  // byte.
  EXPECT_STREQ(table->slots[1]->listedName, "README.txt");
  EXPECT_STREQ(table->slots[2]->listedName, "Readme.TXT");
}

TEST(FileTableTest, AllocatesRecordsOneAtATimeWithoutALimit) {
  FileTable* table = AllocateFileTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->allocatedCount, 0u);
  for (unsigned k = 0; k < 10001; ++k) ASSERT_TRUE(AllocateNextRecord(*table));
  EXPECT_EQ(table->allocatedCount, 10001u);
  EXPECT_EQ(table->slots.size(), 10001u);
  EXPECT_NE(table->slots[10000], nullptr);
  FreeFileTable(table);
}

}  // namespace
