/*
 * Checks names by their bytes alone; no check calls another.
 */
#include "platform/files/StorableNames.h"

bool IsLookedAtName(std::string_view name) {
  return !name.empty() && name.front() != '.' && name.size() <= kLongestName;
}

bool IsStorableFileName(std::string_view name) { return name.find_first_of("\r\n") == std::string_view::npos; }

bool IsStorableDirectoryName(std::string_view name) {
  for (const char c : name) {
    // As a signed char, bytes from 0x80 up would fall below 0x20.
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte == '\\' || byte < 0x20 || byte == 0x7f) return false;
  }
  return true;
}
