#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

/// The standard CRC-32 of a text.
uint32_t Crc32Of(const std::string& content);
/// The sum of the bytes of a text modulo 2^32.
uint32_t ByteSumOf(const std::string& content);

/// The current-form record line of a file, CR LF included: size, date and time of unixTime in
/// UTC, byte sum, CRC (when withCrc) and the lower-cased name.
std::string RecordLineOf(const std::string& name, const std::string& content, int64_t unixTime,
                         bool withCrc);

/// Sets a file's last-write time.
void SetFileTime(const std::filesystem::path& file, int64_t unixTime);
