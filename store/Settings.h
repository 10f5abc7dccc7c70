#pragma once

#include "core/ProgramFiles.h"
#include "core/ProgramTypes.h"

// The five options of a profile in the settings file "korvelin.ini" in `WorkDirectory`, one
// section per profile, each key "Y" or "N".

/// One key of a profile's section and the flag it holds.
struct SettingsKey {
  const char* name;
  int Settings::*flag;
};

/// The keys in the order they are read and written.
inline constexpr SettingsKey kSettingsKeys[] = {
    {"crc32", &Settings::crc32},         {"textout", &Settings::textout},
    {"timeignore", &Settings::timeignore}, {"badignore", &Settings::badignore},
    {"logfile", &Settings::logfile},
};

/// The key of a profile's section that sets how many files a run reads at once.
inline constexpr char kReadersKey[] = "readers";
/// The most readers the key can ask for.
inline constexpr unsigned kMostReadersSetting = 64;

/// The reader count of a readers value: a decimal number, 0 (or anything else) for "the run
/// chooses", larger numbers taken as the most.
unsigned ParseReaders(const char* value);

/// The key of a profile's section that sets the most memory, in MiB, the listing of one
/// directory may take (read but never written).
inline constexpr char kListingMemoryKey[] = "listingmemory";
/// The bounds of its value: below the least a directory of a few thousand files would already be
/// refused.
inline constexpr unsigned kLeastListingMemoryMiB = 16;
inline constexpr unsigned kMostListingMemoryMiB = 65536;

/// The MiB of a listingmemory value: a decimal number within the bounds (a number outside them
/// is taken as the nearest bound), 0 for anything else (the default).
unsigned ParseListingMemory(const char* value);

/// Fills `Settings` from the section `ProfileName` of the settings file: a flag is set exactly
/// when its value begins with an upper-case Y; a missing file, section or key leaves it off.
/// The readers key is read as ParseReaders reads it.
void LoadSettings(ProcessValues& process);

/// Writes the five keys, "Y" or "N", into the section `ProfileName` of the settings file in one
/// replacement of the file, keeping every other section, key and line as it was. A settings
/// file the user may not write is left as it is. The result of the write is ignored, as the run
/// goes on with the options in memory; answers whether all five were written.
bool SaveSettings(const ProcessValues& process);
