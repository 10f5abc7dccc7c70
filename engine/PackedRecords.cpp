#include "engine/PackedRecords.h"

#include <cstring>

#include "engine/CheckFile.h"
#include "engine/FileRecord.h"
#include "engine/FileTable.h"

namespace {
// Per record: size, date, time, checksum and CRC (four bytes each), whether the CRC is written
// (one byte), the name's length (two bytes), then the name.
constexpr size_t kFieldBytes = 5 * sizeof(uint32_t) + 1 + sizeof(uint16_t);

template <typename T>
void Append(std::string& packed, T value) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  packed.append(bytes, sizeof(T));
}

template <typename T>
bool Take(const std::string& packed, size_t& at, T* value) {
  if (packed.size() - at < sizeof(T)) return false;
  std::memcpy(value, packed.data() + at, sizeof(T));
  at += sizeof(T);
  return true;
}
}  // namespace

void PackCheckFileRecords(const FileTable& table, unsigned entryCount, uint32_t count, std::string& packed) {
  packed.clear();
  packed.reserve(sizeof(uint32_t) + static_cast<size_t>(entryCount) * (kFieldBytes + 16));
  Append(packed, count);
  for (unsigned k = 0; k < entryCount; ++k) {
    const FileRecord& slot = *table.slots[k];
    if (slot.name.empty()) continue;
    Append(packed, slot.size);
    Append(packed, slot.date);
    Append(packed, slot.time);
    Append(packed, slot.checksum);
    Append(packed, slot.crc);
    Append(packed, static_cast<uint8_t>(slot.crcValid != 0));
    // A record's name is shorter than kNameCapacity, far below what two bytes hold.
    Append(packed, static_cast<uint16_t>(slot.name.size()));
    packed.append(slot.name.c_str(), slot.name.size());
  }
}

bool CheckFileBytesFromPacked(const std::string& packed, std::string& bytes) {
  bytes.clear();
  size_t at = 0;
  uint32_t count = 0;
  if (!Take(packed, at, &count)) return false;
  // Each record goes through the same formatter the run's thread would use.
  FileRecord record;
  AppendCheckFileHead(count, bytes);
  while (at < packed.size()) {
    uint8_t crcValid = 0;
    uint16_t nameLength = 0;
    if (!Take(packed, at, &record.size) || !Take(packed, at, &record.date) || !Take(packed, at, &record.time) ||
        !Take(packed, at, &record.checksum) || !Take(packed, at, &record.crc) || !Take(packed, at, &crcValid) ||
        !Take(packed, at, &nameLength) || nameLength == 0 || packed.size() - at < nameLength) {
      bytes.clear();
      return false;
    }
    record.crcValid = crcValid;
    record.name.Assign(packed.data() + at, nameLength);
    at += nameLength;
    AppendCheckFileRecord(record, bytes);
  }
  return true;
}
