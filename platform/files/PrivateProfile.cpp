#include "platform/files/PrivateProfile.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/AtomicReplace.h"
#include "platform/files/FileAt.h"
#include "platform/system/StringCompare.h"

namespace {

enum class LineKind { Blank, Comment, Section, Key, Other };

// One line of the file: its bytes are [start, end), the text without its line end
// [start, contentEnd).
struct Line {
  size_t start = 0;
  size_t contentEnd = 0;
  size_t end = 0;
  LineKind kind = LineKind::Other;
  std::string name;   // Section name or key name, blanks trimmed.
  std::string value;  // Key value, blanks trimmed.
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

void Classify(std::string_view content, Line* line) {
  std::string_view text = Trim(content);
  if (text.empty()) {
    line->kind = LineKind::Blank;
  } else if (text.front() == ';') {
    line->kind = LineKind::Comment;
  } else if (text.front() == '[') {
    size_t close = text.find(']');
    if (close == std::string_view::npos) return;
    line->kind = LineKind::Section;
    line->name = std::string(Trim(text.substr(1, close - 1)));
  } else {
    size_t equals = text.find('=');
    if (equals == std::string_view::npos) return;
    line->kind = LineKind::Key;
    line->name = std::string(Trim(text.substr(0, equals)));
    line->value = std::string(Trim(text.substr(equals + 1)));
  }
}

std::vector<Line> SplitLines(const std::string& bytes) {
  std::vector<Line> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    Line line;
    line.start = start;
    size_t newline = bytes.find('\n', start);
    if (newline == std::string::npos) {
      line.contentEnd = line.end = bytes.size();
    } else {
      line.end = newline + 1;
      line.contentEnd = (newline > start && bytes[newline - 1] == '\r') ? newline - 1 : newline;
    }
    Classify(std::string_view(bytes).substr(start, line.contentEnd - start), &line);
    lines.push_back(std::move(line));
    start = lines.back().end;
  }
  return lines;
}

// Reads the whole file of a drive-form path; a missing file reads as empty. False when it exists
// but cannot be read, or is not a regular file: a pipe or device in its place never holds the
// program, and a link is not followed.
bool ReadWholeFile(const char* drivePath, std::string* bytes, bool* missing) {
  bytes->clear();
  *missing = false;
  std::string name;
  OpenFailure failure = OpenFailure::None;
  const Directory directory = OpenParentOfDrivePath(drivePath, &name, &failure);
  int fd = -1;
  if (directory) {
    bool ambiguous = false;
    name = FindNameIn(*directory, name, &ambiguous);
    if (ambiguous) return false;
    fd = OpenRegularFileAt(*directory, name.c_str(), LinkRule::NoLinks, &failure).fd;
  }
  if (fd < 0) {
    *missing = failure == OpenFailure::Missing;
    return *missing;
  }
  char block[16384];
  for (;;) {
    ssize_t got = read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      close(fd);
      return false;
    }
    if (got == 0) break;
    bytes->append(block, static_cast<size_t>(got));
  }
  close(fd);
  return true;
}

// Index of the first section line named section, or lines.size().
size_t FindSection(const std::vector<Line>& lines, const char* section) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind == LineKind::Section && lstrcmpiA(lines[i].name.c_str(), section) == 0) return i;
  }
  return lines.size();
}

// Index of the section line after sectionLine, or lines.size().
size_t SectionEnd(const std::vector<Line>& lines, size_t sectionLine) {
  size_t i = sectionLine + 1;
  while (i < lines.size() && lines[i].kind != LineKind::Section) ++i;
  return i;
}

// The line end that closes an unterminated last line. After a lone CR only CR LF keeps that CR
// part of the line's text; a plain LF would turn it into the line end and change the value.
std::string ClosingLineEnd(const std::string& text, const std::string& lineEnd) {
  return !text.empty() && text.back() == '\r' ? "\r\n" : lineEnd;
}

bool HasLineBreak(const char* text) { return std::strpbrk(text, "\r\n") != nullptr; }

size_t CopyValue(const std::string& value, char* result, unsigned long capacity) {
  size_t length = value.size() < capacity - 1 ? value.size() : capacity - 1;
  std::memcpy(result, value.data(), length);
  result[length] = '\0';
  return length;
}

}  // namespace

unsigned long GetPrivateProfileString(const char* section, const char* key, const char* defaultText,
                                      char* result, unsigned long capacity, const char* drivePath) {
  if (result == nullptr || capacity == 0) return 0;
  std::string fallback = defaultText != nullptr ? defaultText : "";
  std::string bytes;
  bool missing = false;
  if (section == nullptr || key == nullptr || drivePath == nullptr || !ReadWholeFile(drivePath, &bytes, &missing)) {
    return CopyValue(fallback, result, capacity);
  }
  std::vector<Line> lines = SplitLines(bytes);
  size_t sectionLine = FindSection(lines, section);
  if (sectionLine == lines.size()) return CopyValue(fallback, result, capacity);
  size_t end = SectionEnd(lines, sectionLine);
  for (size_t i = sectionLine + 1; i < end; ++i) {
    if (lines[i].kind == LineKind::Key && lstrcmpiA(lines[i].name.c_str(), key) == 0) {
      return CopyValue(lines[i].value, result, capacity);
    }
  }
  return CopyValue(fallback, result, capacity);
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* drivePath) {
  if (section == nullptr || key == nullptr || value == nullptr || drivePath == nullptr) return false;
  // Texts that would not read back as the same section, key and value are refused.
  if (HasLineBreak(section) || std::strchr(section, ']') != nullptr || HasLineBreak(key) ||
      std::strchr(key, '=') != nullptr || Trim(key).empty() || Trim(key).front() == '[' ||
      Trim(key).front() == ';' || HasLineBreak(value)) {
    return false;
  }
  std::string bytes;
  bool missing = false;
  if (!ReadWholeFile(drivePath, &bytes, &missing)) return false;

  size_t firstNewline = bytes.find('\n');
  std::string lineEnd =
      (firstNewline != std::string::npos && (firstNewline == 0 || bytes[firstNewline - 1] != '\r'))
          ? "\n"
          : "\r\n";
  std::string keyLine = std::string(key) + "=" + value;

  std::vector<Line> lines = SplitLines(bytes);
  std::string updated;
  size_t sectionLine = FindSection(lines, section);
  if (sectionLine == lines.size()) {
    updated = bytes;
    if (!updated.empty() && updated.back() != '\n') updated += ClosingLineEnd(updated, lineEnd);
    updated += "[" + std::string(section) + "]" + lineEnd + keyLine + lineEnd;
  } else {
    size_t end = SectionEnd(lines, sectionLine);
    size_t keyIndex = lines.size();
    size_t lastKey = sectionLine;
    for (size_t i = sectionLine + 1; i < end; ++i) {
      if (lines[i].kind != LineKind::Key) continue;
      lastKey = i;
      if (keyIndex == lines.size() && lstrcmpiA(lines[i].name.c_str(), key) == 0) keyIndex = i;
    }
    if (keyIndex != lines.size()) {
      const Line& line = lines[keyIndex];
      updated = bytes.substr(0, line.start) + keyLine + bytes.substr(line.contentEnd);
    } else {
      const Line& after = lines[lastKey];
      bool ended = after.end > after.contentEnd;
      const std::string before = bytes.substr(0, after.end);
      updated = before + (ended ? keyLine + lineEnd : ClosingLineEnd(before, lineEnd) + keyLine) +
                bytes.substr(after.end);
    }
  }
  if (!missing && updated == bytes) return true;

  std::string name(std::strrchr(drivePath, '\\') + 1);
  ReplacementFile replacement;
  if (!replacement.Begin(drivePath, (name + ".tmp").c_str())) return false;
  if (!replacement.File().WriteRaw(updated.data(), updated.size())) {
    replacement.Abandon();
    return false;
  }
  return replacement.Commit();
}
