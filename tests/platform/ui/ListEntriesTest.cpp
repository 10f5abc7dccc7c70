/*
 * Applies the same edits to a ListEntries and to a plain vector that serves as the oracle, then
 * compares the two. The random tests use fixed seeds, and mt19937 gives the same numbers on every
 * platform, so a failure can be repeated. The last test uses a million entries as a queue, where
 * edits near the front must not cost a move of everything behind them.
 */
#include "platform/ui/ListEntries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

void ExpectSame(const ListEntries& entries, const std::vector<std::string>& oracle) {
  // The sizes come first so that the loop indexes both sides within range. A failed ASSERT leaves
  // only this helper, not the calling test.
  ASSERT_EQ(entries.Size(), oracle.size());
  for (size_t i = 0; i < oracle.size(); ++i) ASSERT_EQ(entries.At(i), oracle[i]) << "at " << i;
}

int Compare(const char* a, const char* b) { return std::strcmp(a, b); }

TEST(ListEntriesTest, RandomEditsMatchAPlainVectorAcrossBlockSplitsAndMerges) {
  std::mt19937 random(7);
  ListEntries entries;
  std::vector<std::string> oracle;
  for (int step = 0; step < 20000; ++step) {
    int action = static_cast<int>(random() % 10);
    // Six of ten steps insert, two erase the front and two erase anywhere. The list thus grows by
    // about 0.2 entries a step, to some 4000 at the end. An empty list forces an insertion.
    if (action < 6 || oracle.empty()) {
      // The + 1 lets the index equal the size, which appends.
      size_t index = random() % (oracle.size() + 1);
      std::string text = "t" + std::to_string(step);
      entries.Insert(index, text);
      oracle.insert(oracle.begin() + static_cast<long>(index), text);
    } else {
      // Deleting mostly at the front is how the run consumes its path queue.
      size_t index = action < 8 ? 0 : random() % oracle.size();
      entries.Erase(index);
      oracle.erase(oracle.begin() + static_cast<long>(index));
    }
    if (step % 997 == 0) ExpectSame(entries, oracle);
  }
  ExpectSame(entries, oracle);
  entries.Clear();
  EXPECT_EQ(entries.Size(), 0u);
}

TEST(ListEntriesTest, FilePathsStayWithTheirEntriesAcrossInsertionsErasuresAndSplits) {
  std::mt19937 random(11);
  ListEntries entries;
  std::vector<std::pair<std::string, std::string>> oracle;  // text, file path
  for (int step = 0; step < 6000; ++step) {
    if (random() % 10 < 7 || oracle.empty()) {
      size_t index = random() % (oracle.size() + 1);
      std::string text = "t" + std::to_string(step);
      // Only some entries have a path, as in a result list (a Deleted entry has none).
      std::string path = step % 3 == 0 ? "" : "/home/Ann/Raw Files/F " + std::to_string(step);
      entries.Insert(index, text);
      // Entries without a path are never given one, so they must read back as an empty text even
      // after neighbours with paths were erased or moved.
      if (!path.empty()) entries.SetFilePath(index, path);
      oracle.insert(oracle.begin() + static_cast<long>(index), {text, path});
    } else {
      size_t index = random() % oracle.size();
      entries.Erase(index);
      oracle.erase(oracle.begin() + static_cast<long>(index));
    }
  }
  ASSERT_EQ(entries.Size(), oracle.size());
  for (size_t i = 0; i < oracle.size(); ++i) {
    ASSERT_EQ(entries.At(i), oracle[i].first) << i;
    ASSERT_EQ(entries.FilePath(i), oracle[i].second) << i;
  }
  // A path can be taken away again.
  entries.SetFilePath(0, "");
  EXPECT_EQ(entries.FilePath(0), "");
}

TEST(ListEntriesTest, UpperBoundPlacesTextsAfterEqualOnesInEveryBlock) {
  ListEntries entries;
  std::vector<std::string> oracle;
  for (int i = 0; i < 3000; ++i) {
    // Only 97 different texts occur, each about 31 times, so runs of equal texts build up. They
    // compare as text: "10" comes before "2".
    std::string text = std::to_string(i % 97);
    size_t at = entries.UpperBound(text.c_str(), Compare);
    entries.Insert(at, text);
    oracle.insert(std::upper_bound(oracle.begin(), oracle.end(), text), text);
  }
  ExpectSame(entries, oracle);
  // The empty text sorts before every entry and "~" after all digits, which gives the two ends of
  // the range.
  EXPECT_EQ(entries.UpperBound("", Compare), 0u);
  EXPECT_EQ(entries.UpperBound("~", Compare), entries.Size());
}

TEST(ListEntriesTest, AMillionEntriesUsedAsAQueueStayCheap) {
  // Insert behind the front and take the front, as a recursive run does with its paths.
  ListEntries entries;
  for (int i = 0; i < 1000000; ++i) entries.Insert(entries.Size(), "x");
  for (int i = 0; i < 200000; ++i) {
    // Each turn takes one entry and adds one, so the size stays at 1000000. The new entry goes in
    // second place, so after the last turn the "y" at index 1 is the one just added.
    entries.Erase(0);
    entries.Insert(1, "y");
  }
  EXPECT_EQ(entries.Size(), 1000000u);
  EXPECT_EQ(entries.At(1), "y");
}

}  // namespace
