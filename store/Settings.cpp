#include "store/Settings.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "platform/files/PrivateProfile.h"

namespace {

// Room for a value of 14 characters and the terminator; a longer value is cut.
constexpr size_t kValueCapacity = 15;

std::string SettingsFilePath(const ProcessValues& process) {
  return std::string(process.WorkDirectory) + kSettingsFileName;
}

}  // namespace

void LoadSettings(ProcessValues& process) {
  std::string path = SettingsFilePath(process);
  // The file is read once for all its keys; each value is cut as a read into a buffer of
  // kValueCapacity characters would cut it.
  const std::shared_ptr<const PrivateProfileText> file = ReadPrivateProfile(path.c_str());
  const auto value = [&](const char* key, const char* defaultText) {
    std::string text = defaultText;
    if (file != nullptr) file->Value(process.ProfileName, key, &text);
    text.resize(std::min(std::strlen(text.c_str()), kValueCapacity - 1));
    return text;
  };
  for (const SettingsKey& key : kSettingsKeys) {
    process.settings.*key.flag = value(key.name, "N")[0] == 'Y' ? 1 : 0;
  }
  process.settings.readers = ParseReaders(value(kReadersKey, "").c_str());
  process.settings.listingMemoryMiB = ParseListingMemory(value(kListingMemoryKey, "").c_str());
}

unsigned ParseListingMemory(const char* value) {
  unsigned long mib = 0;
  const char* c = value;
  while (*c == ' ') ++c;
  if (*c < '0' || *c > '9') return 0;
  for (; *c >= '0' && *c <= '9'; ++c) {
    mib = std::min<unsigned long>(mib * 10 + static_cast<unsigned long>(*c - '0'), kMostListingMemoryMiB);
  }
  while (*c == ' ') ++c;
  if (*c != '\0') return 0;
  return static_cast<unsigned>(std::clamp<unsigned long>(mib, kLeastListingMemoryMiB, kMostListingMemoryMiB));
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
  // The five keys in one replacement of the file: the same text as five writes one after the
  // other, without a moment in which only some of them are written.
  PrivateProfileEntry entries[std::size(kSettingsKeys)];
  for (size_t k = 0; k < std::size(kSettingsKeys); ++k) {
    entries[k] = {kSettingsKeys[k].name, process.settings.*kSettingsKeys[k].flag ? "Y" : "N"};
  }
  return WritePrivateProfileStrings(process.ProfileName, entries, path.c_str());
}
