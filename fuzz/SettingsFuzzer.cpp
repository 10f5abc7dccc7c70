// A settings file of any content: reading never overruns, the file's reader agrees with the text
// reader, writing a profile's five options gives the text of five single writes and reads back
// as written, and every other section and key keeps the value it read as before.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzDialog.h"
#include "platform/files/PrivateProfileText.h"
#include "platform/system/StringCompare.h"
#include "store/Settings.h"
#include "tests/support/SplitLines.h"

namespace {

constexpr char kSettingsOnDrive[] = "work/korvelin.ini";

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
  const std::string_view mark = "\xEF\xBB\xBF";
  const std::string_view body = std::string_view(content).starts_with(mark) ? std::string_view(content).substr(mark.size()) : content;
  for (const std::string& line : SplitLines(body, LineEnds::AsStored)) {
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

// The value as the text reader finds it; a text no value can have when it is missing.
std::string Value(const PrivateProfileText& text, const std::string& section, const std::string& key) {
  std::string value;
  return text.Value(section.c_str(), key.c_str(), &value) ? value : "\x01missing";
}

// The profile's five options as the file's reader loads them must be what the text holds.
void ExpectLoadedAsInText(const ProcessValues& process, const PrivateProfileText& text) {
  for (const SettingsKey& key : kSettingsKeys) {
    const std::string value = Value(text, process.ProfileName, key.name);
    const int inText = value[0] == 'Y' ? 1 : 0;
    if (process.settings.*key.flag != inText) {
      FuzzFailure("the file's reader and the text disagree", std::string(process.ProfileName) + " " + key.name);
    }
  }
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
  // A new file every time, as an editor that saves under a temporary name makes it.
  drive.RemoveFile(kSettingsOnDrive);
  drive.WriteFile(kSettingsOnDrive, data, size);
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
  const PrivateProfileText inText(content);
  for (const std::string& section : sections) {
    for (const std::string& key : keys) before.push_back(Value(inText, section, key));
  }

  // Every profile loads as the text says; the input's length picks the one that is saved, so that
  // one replacement of the file serves each input.
  std::vector<ProcessValues> loaded(profiles.size());
  for (size_t k = 0; k < profiles.size(); ++k) {
    std::snprintf(loaded[k].ProfileName, sizeof loaded[k].ProfileName, "%s", profiles[k].c_str());
    std::snprintf(loaded[k].WorkDirectory, sizeof loaded[k].WorkDirectory, "%s", kWorkPath);
    LoadSettings(loaded[k]);
    ExpectLoadedAsInText(loaded[k], inText);
  }
  std::vector<std::string> written;
  const std::string& profile = profiles[size % profiles.size()];
  ProcessValues& process = loaded[size % profiles.size()];
  // Every option switched: each of the five keys must change its value.
  const Settings wasLoaded = process.settings;
  for (const SettingsKey& key : kSettingsKeys) process.settings.*key.flag = !(wasLoaded.*key.flag);
  if (!SaveSettings(process)) {
    const bool refusable = profile.find_first_of("]\r\n") != std::string::npos;
    if (!refusable) FuzzFailure("settings not written for profile", profile);
    if (drive.ReadFile(kSettingsOnDrive) != content) FuzzFailure("refused settings changed the file", profile);
  } else {
    written.push_back(profile);
    std::string oneByOne = content;
    for (const SettingsKey& key : kSettingsKeys) {
      std::string next;
      if (!PrivateProfileWithValue(oneByOne, process.ProfileName, key.name, process.settings.*key.flag ? "Y" : "N",
                                   &next)) {
        FuzzFailure("a written key is refused by the text writer", profile);
      }
      oneByOne = std::move(next);
    }
    if (drive.ReadFile(kSettingsOnDrive) != oneByOne) FuzzFailure("one write of five keys is not five writes", content);

    ProcessValues again;
    std::snprintf(again.ProfileName, sizeof again.ProfileName, "%s", profile.c_str());
    std::snprintf(again.WorkDirectory, sizeof again.WorkDirectory, "%s", kWorkPath);
    LoadSettings(again);
    for (const SettingsKey& key : kSettingsKeys) {
      if (again.settings.*key.flag != process.settings.*key.flag) {
        FuzzFailure("option does not read back", profile + " " + key.name + "\n" + drive.ReadFile(kSettingsOnDrive));
      }
    }
  }

  const PrivateProfileText after(drive.ReadFile(kSettingsOnDrive));
  size_t probe = 0;
  for (const std::string& section : sections) {
    bool sectionWritten = false;
    for (const std::string& profile : written) sectionWritten = sectionWritten || lstrcmpiA(section.c_str(), profile.c_str()) == 0;
    for (const std::string& key : keys) {
      const std::string now = Value(after, section, key);
      if (!(sectionWritten && IsSettingsKey(key)) && now != before[probe]) {
        FuzzFailure("another key changed", "[" + section + "] " + key + ": " + before[probe] + " -> " + now);
      }
      ++probe;
    }
  }
  return 0;
}
