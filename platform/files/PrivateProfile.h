#pragma once

#include <memory>
#include <span>

#include "platform/files/PrivateProfileText.h"

/// The text of the ini file of a drive-form path, for many lookups: empty when there is no
/// file, nullptr when the file is not a regular file that can be read (it is opened without
/// following a link and without blocking). The text is kept between calls and read again only
/// when the file changed (another device, inode, size, modification or change time) or was
/// written by the functions here.
std::shared_ptr<const PrivateProfileText> ReadPrivateProfile(const char* drivePath);

/// Reads the value of key in section of the ini file of a drive-form path into result (cut to
/// capacity - 1 characters); the default text when the file, section or key is missing or the
/// file cannot be read (see ReadPrivateProfile). Section and key names match without regard to
/// A-Z case; a UTF-8 byte order mark at the file's start is ignored. Returns the number of
/// characters copied.
unsigned long GetPrivateProfileString(const char* section, const char* key, const char* defaultText,
                                      char* result, unsigned long capacity, const char* drivePath);

/// Sets key in section of the ini file of a drive-form path to value, creating the file, the
/// section or the key as needed and keeping every other byte of the file as it was. An existing
/// file is first opened for writing (without following a link and without blocking), so a file
/// that the user may not write, or that is not a regular file, is left as it is; otherwise the
/// file is replaced in one step. False when the file is left or cannot be written.
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* drivePath);

/// One key and its value for WritePrivateProfileStrings.
struct PrivateProfileEntry {
  const char* key;
  const char* value;
};

/// Sets every key of entries in section, in their order, as that many WritePrivateProfileString
/// calls would, but replaces the file once. An entry that cannot be written (see
/// IsWritablePrivateProfileEntry) is left out and makes the result false; so does a file that is
/// left or cannot be written.
bool WritePrivateProfileStrings(const char* section, std::span<const PrivateProfileEntry> entries,
                                const char* drivePath);
