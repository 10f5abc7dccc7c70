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
  char readers[kValueCapacity];
  GetPrivateProfileString(process.ProfileName, kReadersKey, "", readers, sizeof readers, path.c_str());
  process.settings.readers = ParseReaders(readers);
}

unsigned ParseReaders(const char* value) {
  unsigned count = 0;
  const char* c = value;
  while (*c == ' ') ++c;
  if (*c < '0' || *c > '9') return 0;
  for (; *c >= '0' && *c <= '9'; ++c) {
    count = count * 10 + static_cast<unsigned>(*c - '0');
    if (count > kMostReadersSetting) return kMostReadersSetting;
  }
  while (*c == ' ') ++c;
  return *c == '\0' ? count : 0;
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
