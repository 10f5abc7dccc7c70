#include "app/UnattendedFindings.h"

#include <cstdio>
#include <ctime>

#include "app/UnattendedOutput.h"
#include "platform/files/EntryStamp.h"
#include "platform/files/FileAt.h"
#include "platform/files/PathWalk.h"
#include "platform/files/RunLock.h"
#include "platform/files/WorkingDirectory.h"
#include "platform/system/StringCompare.h"
#include "core/ProgramFiles.h"
#include "platform/system/JournalStream.h"

namespace {

constexpr const char* kListKeys[kResultCategoryCount] = {"new", "deleted", "changed", "bad", "errors"};
constexpr const char* kListNames[kResultCategoryCount] = {"New", "Deleted", "Changed", "Bad", "Errors"};
constexpr size_t kWriteBlock = 1 << 16;

// A text for a line of a terminal or the journal: control characters (and in a real path the
// backslash, which starts such an escape) as \xHH, so that no name can break the line or pass
// for another.
std::string Shown(const char* text, bool realPath = true) {
  std::string shown;
  for (const char* c = text; *c != '\0'; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    if (byte < 0x20 || byte == 0x7f || (realPath && byte == '\\')) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      shown += escaped;
    } else {
      shown += *c;
    }
  }
  return shown;
}

// The length of the well-formed UTF-8 sequence at text[0], or 0 when there is none.
size_t Utf8Length(const unsigned char* text, size_t left) {
  const unsigned char lead = text[0];
  size_t length = 0;
  uint32_t lowest = 0;
  uint32_t value = 0;
  if (lead < 0x80) return 1;
  if ((lead & 0xe0) == 0xc0) {
    length = 2, lowest = 0x80, value = lead & 0x1f;
  } else if ((lead & 0xf0) == 0xe0) {
    length = 3, lowest = 0x800, value = lead & 0x0f;
  } else if ((lead & 0xf8) == 0xf0) {
    length = 4, lowest = 0x10000, value = lead & 0x07;
  } else {
    return 0;
  }
  if (left < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((text[i] & 0xc0) != 0x80) return 0;
    value = (value << 6) | (text[i] & 0x3f);
  }
  if (value < lowest || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) return 0;
  return length;
}

// A JSON string of text; bytes that are no UTF-8 become U+FFFD. valid tells whether none did.
std::string JsonString(const std::string& text, bool* valid = nullptr) {
  std::string json = "\"";
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  if (valid != nullptr) *valid = true;
  for (size_t i = 0; i < text.size();) {
    const unsigned char byte = bytes[i];
    if (byte == '"' || byte == '\\') {
      json += '\\';
      json += static_cast<char>(byte);
      ++i;
    } else if (byte < 0x20 || byte == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      json += escaped;
      ++i;
    } else if (const size_t length = Utf8Length(bytes + i, text.size() - i); length > 0) {
      json.append(text, i, length);
      i += length;
    } else {
      json += "\\ufffd";
      if (valid != nullptr) *valid = false;
      ++i;
    }
  }
  return json + "\"";
}

std::string Hex(const std::string& text) {
  std::string hex;
  for (unsigned char byte : text) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", byte);
    hex += digits;
  }
  return hex;
}

// Whether name is one of the program's own files (a check file anywhere; in the working
// directory also the settings, the lock, the temporary and every profile's files), which the
// findings file must never replace. A-Z case does not count.
bool IsProgramFile(const DirectoryHandle& directory, const std::string& name) {
  if (EqualIgnoringCaseAZ(name, kCheckFileName)) return true;
  if (!IsWorkingDirectory(directory.Identity())) return false;
  for (const char* own : {kSettingsFileName, kCombinedTemporaryName, kRunLockName}) {
    if (EqualIgnoringCaseAZ(name, own)) return true;
  }
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string extension = name.substr(dot);
  for (const char* suffix : {kCombinedFileSuffix, kPathListFileSuffix, kLogFileSuffix}) {
    if (EqualIgnoringCaseAZ(extension, suffix)) return true;
  }
  for (const char* report : kReportExtensions) {
    if (EqualIgnoringCaseAZ(extension, std::string(".") + report)) return true;
  }
  return false;
}

// The real path of the file or directory an Errors entry names in drive form at its end
// ("Can't read directory - c:\\srv\\x\\"), walked as listed paths are, each name found as
// the run finds it; "" when the text names none or it cannot be reached now.
std::string RealPathOfErrorsText(const std::string& text) {
  size_t at = std::string::npos;
  for (size_t dash = text.find(" - "); dash != std::string::npos; dash = text.find(" - ", dash + 1)) {
    const size_t start = dash + 3;
    if (start + 2 < text.size() && text[start] >= 'a' && text[start] <= 'z' && text[start + 1] == ':' &&
        text[start + 2] == '\\') {
      at = start;
    }
  }
  if (at == std::string::npos) return "";
  const std::string drivePath = text.substr(at);
  const size_t slash = drivePath.rfind('\\');
  std::string real;
  const Directory directory = OpenDriveDirectory(drivePath.substr(0, slash + 1), nullptr, &real);
  if (directory == nullptr) return "";
  const std::string name = drivePath.substr(slash + 1);
  if (name.empty()) return real;
  bool ambiguous = false;
  const std::string found = FindNameIn(*directory, name, &ambiguous);
  if (ambiguous || found.empty() || !FileEntryExists(*directory, found.c_str())) return "";
  return real + found;
}

}  // namespace

UnattendedFindings::UnattendedFindings(const ProcessValues& process)
    : profile_(process.ProfileName), textout_(process.settings.textout != 0) {}

bool UnattendedFindings::Begin(const char* findingsFile) {
  if (findingsFile == nullptr || findingsFile[0] == '\0') return true;
  fileName_ = findingsFile;
  std::string directoryPath;
  std::string name;
  std::string why = "it names no file";
  Directory directory;
  if (SplitOutputPath(fileName_, &directoryPath, &name)) {
    directory = OpenOutputDirectory(directoryPath, &why);
  }
  if (directory != nullptr && IsProgramFile(*directory, name)) {
    why = "that is a file of the program's own";
  } else if (directory != nullptr && !file_.Begin(directory->Fd(), name)) {
    why = "it cannot be made";
  }
  if (file_.Active()) return true;
  std::fprintf(stderr, "%s%skorvelin: can't write the findings file %s (%s): %s - nothing is written there\n",
               StandardErrorLineStart(), StandardErrorPrefix(kJournalError), Shown(fileName_.c_str()).c_str(),
               kFindingsFileVariable, why.c_str());
  failed_ = true;
  return false;
}

std::string UnattendedFindings::JsonLine(int category, const char* text, const char* realPath,
                                         const DirectoryHandle* directory, const std::string& name) {
  std::string line = "{\"list\":\"" + std::string(kListKeys[category]) + "\",\"path\":";
  bool valid = true;
  line += realPath != nullptr ? JsonString(realPath, &valid) : "null";
  if (!valid) line += ",\"path_hex\":\"" + Hex(realPath) + "\"";
  line += ",\"text\":" + JsonString(text);
  uint64_t size = 0;
  int64_t modified = 0;
  std::tm local {};
  const bool stamped = directory != nullptr && RegularFileStampAt(*directory, name.c_str(), &size, &modified);
  const auto when = static_cast<std::time_t>(modified);
  if (stamped && localtime_r(&when, &local) != nullptr) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, ",\"date\":\"%04d-%02d-%02d\",\"time\":\"%02d:%02d:%02d\"",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec);
    line += ",\"size\":" + std::to_string(size) + stamp;
  } else {
    line += ",\"size\":null,\"date\":null,\"time\":null";
  }
  return line + "}\n";
}

void UnattendedFindings::Add(int category, const char* text, const char* realPath) {
  if (category < 0 || category >= kResultCategoryCount || text == nullptr) return;
  ++counts_[category];
  // An Errors entry names its file in drive form; its real path is looked up where the engine
  // gave none, for the lines shown and the findings file.
  std::string looked;
  if (category == ResultErrors && realPath == nullptr && (errors_.size() < kShownPerList || file_.Active())) {
    looked = RealPathOfErrorsText(text);
    if (!looked.empty()) realPath = looked.c_str();
  }
  if (category == ResultBad && bad_.size() < kShownPerList) {
    const bool crcOnly = std::string(text).starts_with("C!:");
    bad_.push_back(std::string(crcOnly ? "Bad (CRC-32 only): " : "Bad: ") +
                   (realPath != nullptr ? Shown(realPath) : Shown(text, false)));
  } else if (category == ResultErrors && errors_.size() < kShownPerList) {
    errors_.push_back(realPath != nullptr ? "Error at " + Shown(realPath) + ": " + Shown(text, false)
                                          : "Error: " + Shown(text, false));
  }
  if (!file_.Active()) return;
  // Entries come directory by directory: the last directory stays open for the next entry.
  std::string name;
  const DirectoryHandle* directory = nullptr;
  if (realPath != nullptr && category != ResultErrors && realPath[0] == '/') {
    const std::string path(realPath);
    const size_t slash = path.rfind('/');
    const std::string parent = path.substr(0, slash + 1);
    name = path.substr(slash + 1);
    if (parent != cachedDirectory_) {
      cachedDirectory_ = parent;
      cached_ = OpenRealDirectory(parent);
    }
    directory = cached_.get();
  }
  pending_ += JsonLine(category, text, realPath, directory, name);
  if (pending_.size() >= kWriteBlock) {
    file_.Write(pending_);
    pending_.clear();
  }
}

bool UnattendedFindings::Finish() {
  const char* warning = StandardErrorPrefix(kJournalWarning);
  std::string lines;
  auto more = [&](int category, size_t shown) {
    if (counts_[category] <= shown) return;
    const std::string file = profile_ + "." + kReportExtensions[category];
    lines += warning + ("... " + std::to_string(counts_[category] - shown) + " more " +
                        kListNames[category] + " entries " +
                        (textout_ ? "in " + file : "(all of them in " + file + " with textout=Y)")) +
             "\n";
  };
  for (const std::string& line : bad_) lines += warning + line + "\n";
  more(ResultBad, bad_.size());
  for (const std::string& line : errors_) lines += warning + line + "\n";
  more(ResultErrors, errors_.size());
  // A run without Bad and Errors entries has its statistics to say what it found.
  for (int category : {ResultNew, ResultDeleted, ResultChanged}) {
    if (counts_[category] == 0 || counts_[ResultBad] + counts_[ResultErrors] == 0) continue;
    lines += std::string(kListNames[category]) + " entries: " + std::to_string(counts_[category]) + "\n";
  }
  if (!lines.empty()) {
    std::fputs(StandardErrorLineStart(), stderr);
    std::fputs(lines.c_str(), stderr);
    std::fflush(stderr);
  }

  if (!file_.Active()) return !failed_;
  cached_.reset();
  const bool written = file_.Write(pending_) && file_.Commit(0600);
  pending_.clear();
  if (written) return true;
  std::fprintf(stderr, "%s%skorvelin: error writing the findings file %s (%s) - the last one is kept\n",
               StandardErrorLineStart(), StandardErrorPrefix(kJournalError), Shown(fileName_.c_str()).c_str(),
               kFindingsFileVariable);
  return false;
}
