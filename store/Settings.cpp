#include "store/Settings.h"

#include <string>

#include "platform/files/PrivateProfile.h"

namespace {

// Room for a value of 14 characters and the terminator; a longer value is cut.
constexpr unsigned long kValueCapacity = 15;

std::string SettingsFilePath(const ProcessValues& process) {
  return std::string(process.WorkDirectory) + kSettingsFileName;
}

}  // namespace

void LoadSettings(ProcessValues& process) {
  std::string path = SettingsFilePath(process);
  for (const SettingsKey& key : kSettingsKeys) {
    char value[kValueCapacity];
    GetPrivateProfileString(process.ProfileName, key.name, "N", value, sizeof value, path.c_str());
    process.settings.*key.flag = value[0] == 'Y' ? 1 : 0;
  }
}

bool SaveSettings(const ProcessValues& process) {
  std::string path = SettingsFilePath(process);
  bool written = true;
  for (const SettingsKey& key : kSettingsKeys) {
    const char* value = process.settings.*key.flag ? "Y" : "N";
    written = WritePrivateProfileString(process.ProfileName, key.name, value, path.c_str()) &&
              written;
  }
  return written;
}
