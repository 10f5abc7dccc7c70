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

/// Fills `Settings` from the section `ProfileName` of the settings file: a flag is set exactly
/// when its value begins with an upper-case Y; a missing file, section or key leaves it off.
void LoadSettings(ProcessValues& process);

/// Writes the five keys, "Y" or "N", into the section `ProfileName` of the settings file,
/// keeping every other section, key and line as it was. The result of the writes is ignored, as
/// the run goes on with the options in memory; answers whether all five were written.
bool SaveSettings(const ProcessValues& process);
