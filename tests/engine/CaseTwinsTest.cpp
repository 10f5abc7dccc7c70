/*
 * Checks which names occur more than once in a listing when the case of A to Z is ignored. Each
 * test builds its entries in memory, makes a CaseTwins from them with a predicate that picks the
 * kind, and asks for names in lower case.
 */
#include "engine/CaseTwins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

DirectoryEntry Entry(const std::string& name, EntryKind kind) {
  DirectoryEntry entry;
  entry.name = name;
  entry.kind = kind;
  return entry;
}

TEST(CaseTwinsTest, NamesThatDifferOnlyInTheCaseOfAToZAreTwinsAmongTheirKind) {
  const std::vector<DirectoryEntry> entries = {
      Entry("Readme.TXT", EntryKind::RegularFile), Entry("README.txt", EntryKind::SymbolicLink),
      Entry("readme.txt", EntryKind::RegularFile), Entry("Photos", EntryKind::Directory),
      Entry("photos", EntryKind::RegularFile),     Entry("Data", EntryKind::Directory),
      Entry("DATA", EntryKind::Directory),         Entry("\xC4rger", EntryKind::RegularFile),
      Entry("\xE4rger", EntryKind::RegularFile),   Entry("alone", EntryKind::RegularFile),
  };
  // Both use the same listing, so only the predicate keeps the kinds apart: the directory Photos
  // and the file photos leave one name in each, hence no twins.
  const CaseTwins files(entries, IsFileEntry);
  const CaseTwins directories(entries, IsDirectoryEntry);
  struct Case {
    const char* lower;
    bool fileTwins;
    bool directoryTwins;
  };
  // Only A-Z fold: bytes beyond ASCII are names of their own, as in path texts.
  const Case cases[] = {{"readme.txt", true, false}, {"photos", false, false}, {"data", false, true},
                        {"\xE4rger", false, false},  {"alone", false, false},  {"missing", false, false}};
  for (const Case& each : cases) {
    SCOPED_TRACE(each.lower);
    EXPECT_EQ(files.Has(each.lower), each.fileTwins);
    EXPECT_EQ(directories.Has(each.lower), each.directoryTwins);
  }
}

TEST(CaseTwinsTest, AManyThousandEntryListingFindsItsFewTwins) {
  std::vector<DirectoryEntry> entries;
  for (int k = 0; k < 50000; ++k) entries.push_back(Entry("file" + std::to_string(k), EntryKind::RegularFile));
  entries.push_back(Entry("FILE123", EntryKind::RegularFile));
  // A symbolic link counts as a file entry, so this pairs with file49999, the last name the loop
  // makes.
  entries.push_back(Entry("File49999", EntryKind::SymbolicLink));
  const CaseTwins twins(entries, IsFileEntry);
  EXPECT_TRUE(twins.Has("file123"));
  EXPECT_TRUE(twins.Has("file49999"));
  // This name occurs once and merely begins with file123, so matching on a prefix would fail here.
  EXPECT_FALSE(twins.Has("file1234"));
  EXPECT_FALSE(twins.Has("file0"));
}

}  // namespace
