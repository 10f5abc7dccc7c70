/*
 * Builds the record line expected for given content and time without calling the program's own
 * code. Crc32Of and ByteSumOf supply its two checksum fields, and SetFileTime gives a real file
 * the matching time.
 */
#include "tests/e2e/ExpectedRecords.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdio>

uint32_t Crc32Of(const std::string& content) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : content) {
    crc ^= byte;
    // The subtraction gives an all-ones mask when the low bit is set and zero otherwise, so the
    // polynomial is applied without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

uint32_t ByteSumOf(const std::string& content) {
  uint32_t sum = 0;
  for (unsigned char byte : content) sum += byte;
  return sum;
}

std::string RecordLineOf(const std::string& name, const std::string& content, int64_t unixTime,
                         bool withCrc) {
  const time_t seconds = static_cast<time_t>(unixTime);
  tm when{};
  gmtime_r(&seconds, &when);
  const int year = when.tm_year + 1900;
  const int hour = when.tm_hour % 12 == 0 ? 12 : when.tm_hour % 12;
  char line[512];
  char crc[16] = "";
  if (withCrc) std::snprintf(crc, sizeof crc, "%x", Crc32Of(content));
  // 1614870368 gives 3/4/21 and 3:06:08 PM; an odd second is lowered to the even one before it.
  std::snprintf(line, sizeof line, "%zu\t%d/%d/%02d\t%d:%02d:%02d %cM\t%u\t%s\t%s\r\n",
                content.size(), when.tm_mon + 1, when.tm_mday,
                year < 2000 ? year - 1900 : year - 2000, hour, when.tm_min, when.tm_sec & ~1,
                when.tm_hour >= 12 ? 'P' : 'A', ByteSumOf(content), crc, name.c_str());
  return line;
}

void SetFileTime(const std::filesystem::path& file, int64_t unixTime) {
  const timespec times[2] = {{static_cast<time_t>(unixTime), 0}, {static_cast<time_t>(unixTime), 0}};
  utimensat(AT_FDCWD, file.c_str(), times, 0);
}
