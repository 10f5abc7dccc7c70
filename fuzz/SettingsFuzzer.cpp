// A settings file of any content: reading never overruns, and writing a profile's five options
// reads back as written while every other section and key keeps the value it read as before.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/FuzzDialog.h"
#include "platform/files/PrivateProfile.h"
#include "platform/system/StringCompare.h"
#include "store/Settings.h"
#include "tests/support/SplitLines.h"

namespace {

constexpr char kIniPath[] = "c:\\korvelin.ini";

// The section and key names of the file, as its lines show them between "[" and "]" and
// before "="; blanks around them do not count.
struct Names {
  std::vector<std::string> sections;
  std::vector<std::string> keys;
};

std::string Trimmed(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

Names NamesOf(const std::string& content) {
  Names names;
  for (const std::string& line : SplitLines(content, LineEnds::AsStored)) {
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    text = Trimmed(text);
    if (text.empty() || text[0] == ';') continue;
    if (text[0] == '[') {
      size_t close = text.find(']');
      if (close != std::string::npos && names.sections.size() < 4) names.sections.push_back(Trimmed(text.substr(1, close - 1)));
    } else if (size_t equals = text.find('='); equals != std::string::npos && names.keys.size() < 4) {
      names.keys.push_back(Trimmed(text.substr(0, equals)));
    }
  }
  return names;
}

std::string Value(const std::string& section, const std::string& key) {
  char value[64];
  GetPrivateProfileString(section.c_str(), key.c_str(), "\x01missing", value, sizeof value, kIniPath);
  return value;
}

bool IsSettingsKey(const std::string& key) {
  for (const SettingsKey& settingsKey : kSettingsKeys) {
    if (lstrcmpiA(settingsKey.name, key.c_str()) == 0) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzDrive& drive = FuzzDrive::Get();
  drive.WriteFile("korvelin.ini", data, size);
  const std::string content(reinterpret_cast<const char*>(data), size);
  const Names names = NamesOf(content);

  // The profiles: the default, one in other letter case, and the file's own first section.
  std::vector<std::string> profiles = {"KORVELIN", "daily"};
  if (!names.sections.empty() && names.sections[0].size() < kNameCapacity) profiles.push_back(names.sections[0]);

  std::vector<std::string> keys = {"crc32", "textout", "logfile", "other"};
  keys.insert(keys.end(), names.keys.begin(), names.keys.end());
  std::vector<std::string> sections = profiles;
  sections.insert(sections.end(), names.sections.begin(), names.sections.end());

  std::vector<std::string> before;
  for (const std::string& section : sections) {
    for (const std::string& key : keys) before.push_back(Value(section, key));
  }

  std::vector<std::string> written;
  for (const std::string& profile : profiles) {
    ProcessValues process;
    std::snprintf(process.ProfileName, sizeof process.ProfileName, "%s", profile.c_str());
    std::snprintf(process.WorkDirectory, sizeof process.WorkDirectory, "c:\\");
    LoadSettings(process);
    // Every option switched: each of the five keys must change its value.
    const Settings loaded = process.settings;
    for (const SettingsKey& key : kSettingsKeys) process.settings.*key.flag = !(loaded.*key.flag);
    if (!SaveSettings(process)) {
      const bool refusable = profile.find_first_of("]\r\n") != std::string::npos;
      if (!refusable) FuzzFailure("settings not written for profile", profile);
      continue;
    }
    written.push_back(profile);

    ProcessValues again;
    std::snprintf(again.ProfileName, sizeof again.ProfileName, "%s", profile.c_str());
    std::snprintf(again.WorkDirectory, sizeof again.WorkDirectory, "c:\\");
    LoadSettings(again);
    for (const SettingsKey& key : kSettingsKeys) {
      if (again.settings.*key.flag != process.settings.*key.flag) {
        FuzzFailure("option does not read back", profile + " " + key.name + "\n" + drive.ReadFile("korvelin.ini"));
      }
    }
  }

  size_t probe = 0;
  for (const std::string& section : sections) {
    bool sectionWritten = false;
    for (const std::string& profile : written) sectionWritten = sectionWritten || lstrcmpiA(section.c_str(), profile.c_str()) == 0;
    for (const std::string& key : keys) {
      const std::string now = Value(section, key);
      if (!(sectionWritten && IsSettingsKey(key)) && now != before[probe]) {
        FuzzFailure("another key changed", "[" + section + "] " + key + ": " + before[probe] + " -> " + now);
      }
      ++probe;
    }
  }
  return 0;
}
