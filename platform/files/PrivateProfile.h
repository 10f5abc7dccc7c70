#pragma once

/// Reads the value of key in section of the ini file of a drive-form path into result (cut to
/// capacity - 1 characters); the default text when the file, section or key is missing. Section
/// and key names match without regard to A-Z case. Returns the number of characters copied.
unsigned long GetPrivateProfileString(const char* section, const char* key, const char* defaultText,
                                      char* result, unsigned long capacity, const char* drivePath);

/// Sets key in section of the ini file of a drive-form path to value, creating the file, the
/// section or the key as needed and keeping every other byte of the file as it was. The file
/// is replaced in one step. False when the file cannot be written.
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* drivePath);
