/*
 * Compares two ways to the bytes of a check file: straight from the table, and by way of a packed
 * string made from the same slots. Both must agree for each set of slots in kTables. The second
 * test cuts the packed string at each length and expects bytes only where the cut falls between
 * whole records.
 */
#include "engine/PackedRecords.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/CheckFile.h"
#include "engine/FileRecord.h"
#include "engine/FileTable.h"

namespace {

// crc and crcValid are set apart on purpose: the tables hold a valid CRC of 0 and an invalid one
// of 7.
struct Slot {
  std::string name;  // empty: left out
  uint32_t size;
  uint32_t date;
  uint32_t time;
  uint32_t checksum;
  uint32_t crc;
  uint8_t crcValid;
};

class PackedRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table_ = AllocateFileTable();
    ASSERT_NE(table_, nullptr);
  }
  void TearDown() override { FreeFileTable(table_); }
  // Fills the table's first slots; returns the count of records with a name.
  uint32_t Fill(const std::vector<Slot>& slots) {
    while (table_->allocatedCount < slots.size()) EXPECT_TRUE(AllocateNextRecord(*table_));
    // Nameless slots take up a slot but are not counted: the third table has 7 slots and a count
    // of 5.
    uint32_t count = 0;
    for (size_t k = 0; k < slots.size(); ++k) {
      FileRecord& record = *table_->slots[k];
      record.name = slots[k].name;
      record.size = slots[k].size;
      record.date = slots[k].date;
      record.time = slots[k].time;
      record.checksum = slots[k].checksum;
      record.crc = slots[k].crc;
      record.crcValid = slots[k].crcValid;
      if (!slots[k].name.empty()) ++count;
    }
    return count;
  }
  FileTable* table_ = nullptr;
};

// Dates of every range the year field takes (two-digit years before and after 2000, and the
// years past 2079), times on both sides of noon and midnight, with and without a CRC.
const std::vector<std::vector<Slot>> kTables = {
    {},
    {{"a", 1, 0x2821, 0x6c00, 97, 0xe8b7be43, 1}},
    {{"digits.txt", 9, (19u << 9) | (12u << 5) | 31u, 0, 477, 0xcbf43926, 1},
     {"", 5, 1, 1, 1, 1, 1},
     {"no crc", 0, (20u << 9) | (1u << 5) | 1u, (11u << 11) | (59u << 5) | 29u, 0, 7, 0},
     {"noon", 3, (99u << 9) | (6u << 5) | 15u, 12u << 11, 1, 2, 1},
     {"late", 4, (100u << 9) | (2u << 5) | 28u, (23u << 11) | (1u << 5) | 1u, 5, 6, 1},
     {"spaces  and\ttab", 4294967295u, 0xffff, 0xffff, 4294967295u, 0, 1},
     {"", 0, 0, 0, 0, 0, 0}},
    {{std::string(255, 'n'), 12, 0x2821, 0x6c00, 34, 56, 1}, {"\xc3\xa9t\xc3\xa9.txt", 1, 0x2821, 0x6c01, 2, 3, 0}},
};

TEST_F(PackedRecordsTest, PackedRecordsMakeTheBytesTheRunWouldMake) {
  for (const std::vector<Slot>& slots : kTables) {
    const uint32_t count = Fill(slots);
    const unsigned entryCount = static_cast<unsigned>(slots.size());
    // Both strings start with old content, so a function that appended instead of replacing would
    // fail.
    std::string packed = "left over from an earlier directory";
    PackCheckFileRecords(*table_, entryCount, count, packed);
    std::string bytes = "left over too";
    ASSERT_TRUE(CheckFileBytesFromPacked(packed, bytes)) << entryCount << " slots";
    EXPECT_EQ(bytes, CheckFileBytes(*table_, entryCount, count)) << entryCount << " slots";
  }
}

TEST_F(PackedRecordsTest, ACutRecordIsRefusedAndLeavesNoBytes) {
  const std::vector<Slot>& slots = kTables[2];
  const uint32_t count = Fill(slots);
  std::string packed;
  PackCheckFileRecords(*table_, static_cast<unsigned>(slots.size()), count, packed);
  // Where each whole record ends: a cut there is a shorter list of whole records.
  std::set<size_t> recordEnds = {sizeof(uint32_t)};
  size_t at = sizeof(uint32_t);
  for (const Slot& slot : slots) {
    if (slot.name.empty()) continue;
    // Five 32-bit numbers, one byte and a 16-bit field come before the name, 23 bytes in all.
    // "digits.txt" takes 33, so the first record ends at 4 + 33 = 37.
    at += 5 * sizeof(uint32_t) + 1 + sizeof(uint16_t) + slot.name.size();
    recordEnds.insert(at);
  }
  ASSERT_EQ(at, packed.size());
  for (size_t cut = 0; cut < packed.size(); ++cut) {
    std::string bytes = "old";
    const bool made = CheckFileBytesFromPacked(packed.substr(0, cut), bytes);
    // A cut at 4 leaves no records and is accepted; cuts from 0 to 3 are refused.
    EXPECT_EQ(made, recordEnds.count(cut) == 1) << "cut at " << cut;
    if (!made) {
      EXPECT_EQ(bytes, "") << "cut at " << cut;
    }
  }
}

}  // namespace
