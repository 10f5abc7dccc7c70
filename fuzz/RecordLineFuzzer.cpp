// Record lines in both forms: whatever a stored line holds, the parser stays within its buffers,
// and every record the writer can produce parses back to the same values.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/FileRecord.h"
#include "engine/RecordLine.h"
#include "fuzz/FuzzDialog.h"

namespace {

std::string Describe(const StoredRecord& record) {
  return std::to_string(record.size) + " " + std::to_string(record.date) + " " + std::to_string(record.time) + " " +
         std::to_string(record.checksum) + " " + std::to_string(record.crc) + " " + std::to_string(record.crcValid) +
         " [" + record.name + "]";
}

FileRecord ToFileRecord(const StoredRecord& stored) {
  FileRecord record{};
  record.time = stored.time;
  record.date = stored.date;
  record.size = stored.size;
  record.checksum = stored.checksum;
  record.crc = stored.crc;
  record.crcValid = stored.crcValid ? 1 : 0;
  record.name = stored.name;
  return record;
}

// The writer's line for record must be read whole by a reader of record lines and parse back
// to the same values.
void CheckRoundTrip(const FileRecord& record) {
  char line[kRecordLineCapacity + kNameCapacity];
  const size_t length = FormatRecordLine(record, line, sizeof line);
  if (length >= kRecordLineCapacity) FuzzFailure("record line longer than a reader takes", line);
  if (length == 0 || line[length - 1] != '\n') FuzzFailure("record line without its line end", line);
  StoredRecord back;
  if (!ParseRecordLine(line, CurrentForm, &back)) FuzzFailure("written record line is bad", line);
  const bool same = back.size == record.size && back.date == record.date && back.time == record.time &&
                    back.checksum == record.checksum && (back.crcValid != 0) == (record.crcValid != 0) &&
                    (!record.crcValid || back.crc == record.crc) && std::strcmp(back.name, record.name) == 0;
  if (!same) FuzzFailure("record line does not read back", std::string(line) + " -> " + Describe(back));
}

void CheckParsed(const char* line, RecordForm form) {
  StoredRecord record;
  if (!ParseRecordLine(line, form, &record)) return;
  const size_t nameLength = std::strlen(record.name);
  if (nameLength == 0 || nameLength >= sizeof record.name) FuzzFailure("good line with a bad name", line);
  if (std::strchr(record.name, '\n') != nullptr) FuzzFailure("name keeps a line end", line);
  if (form == LegacyForm && record.crcValid) FuzzFailure("older form line carries a CRC", line);
  // Values that a directory listing can give are written back as they were read.
  if (record.date <= 0xFFFF && record.time <= 0xFFFF) CheckRoundTrip(ToFileRecord(record));
}

uint32_t Word(const uint8_t* data) {
  return static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 | static_cast<uint32_t>(data[2]) << 16 |
         static_cast<uint32_t>(data[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The input as one stored line: what a line read of at most 355 characters can hand over.
  char line[kRecordLineCapacity];
  size_t length = 0;
  while (length < size && length + 1 < sizeof line && data[length] != '\0') {
    line[length] = static_cast<char>(data[length]);
    ++length;
    if (line[length - 1] == '\n') break;
  }
  line[length] = '\0';
  CheckParsed(line, CurrentForm);
  CheckParsed(line, LegacyForm);

  // The input as the values of one file record, then its name.
  if (size > 21) {
    FileRecord record{};
    record.time = Word(data) & 0xFFFFu;
    record.date = Word(data + 4) & 0xFFFFu;
    record.size = Word(data + 8);
    record.checksum = Word(data + 12);
    record.crc = Word(data + 16);
    record.crcValid = data[20] & 1u;
    std::string name;
    for (size_t k = 21; k < size && name.size() + 1 < static_cast<size_t>(kNameCapacity); ++k) {
      if (data[k] == '\0' || data[k] == '\n') break;
      name.push_back(static_cast<char>(data[k]));
    }
    record.name = name;
    if (!name.empty()) CheckRoundTrip(record);
  }
  return 0;
}
