#pragma once

#include <cstdint>
#include <string>

struct FileTable;

/// The records of a directory's new check file as the run's thread hands them to the writers:
/// their fields copied as they are, a few bytes each, so that the run's thread does not spend its
/// time putting numbers in text form. The writer makes the check file's bytes from them.

/// Packs the head's record count and the records of the first entryCount slots of table (those
/// left out, with an empty name, are left out here too) into packed, replacing what it held.
void PackCheckFileRecords(const FileTable& table, unsigned entryCount, uint32_t count, std::string& packed);

/// Makes into bytes (replacing what it held) the check file packed holds, exactly as
/// CheckFileBytes makes it from the table; false, with bytes cleared, when packed was not
/// made by PackCheckFileRecords whole.
bool CheckFileBytesFromPacked(const std::string& packed, std::string& bytes);
