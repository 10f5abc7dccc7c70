#pragma once

#include <string>
#include <string_view>
#include <vector>

// The private-profile (ini) format as text: section lines "[name]", key lines "key=value",
// comment lines starting with ";", and any other line kept as it is. Names match without regard
// to A-Z case and blanks around names and values do not count. A UTF-8 byte order mark at the
// start of the text is not part of the first line.

/// Whether a section, key and value can be written so that they read back as given: no line
/// break in any of them, no "]" in the section, no "=" in the key, and a key that is not empty
/// and does not start as a section or a comment line would.
bool IsWritablePrivateProfileEntry(const char* section, const char* key, const char* value);

/// The text of an ini file with its lines found once, for any number of lookups and changes.
class PrivateProfileText {
 public:
  explicit PrivateProfileText(std::string text);
  PrivateProfileText(const PrivateProfileText&) = delete;
  PrivateProfileText& operator=(const PrivateProfileText&) = delete;

  const std::string& Text() const { return text_; }

  /// The value of the first key of that name in the first section of that name; false when the
  /// section or the key is missing.
  bool Value(const char* section, const char* key, std::string* value) const;

  /// The text with key in section set to value: the key's line is replaced in place, a key new
  /// to its section is added behind the section's last key (or its section line), and a new
  /// section goes at the end. Every other byte stays as it was, a byte order mark included; new
  /// lines take the text's line end (LF when its first line ends so, else CR LF). False, and
  /// *newText unchanged, when the entry is not writable (IsWritablePrivateProfileEntry).
  bool WithValue(const char* section, const char* key, const char* value, std::string* newText) const;

 private:
  enum class LineKind { Blank, Comment, Section, Key, Other };
  // One line: its bytes are [start, end), the text without its line end [start, contentEnd);
  // name and value (blanks trimmed) point into text_.
  struct Line {
    size_t start = 0;
    size_t contentEnd = 0;
    size_t end = 0;
    LineKind kind = LineKind::Other;
    std::string_view name;
    std::string_view value;
  };
  static void Classify(std::string_view content, Line* line);
  size_t FindSection(const char* section) const;
  size_t SectionEnd(size_t sectionLine) const;

  std::string text_;
  size_t bodyStart_ = 0;  // behind a byte order mark
  std::vector<Line> lines_;
};

/// PrivateProfileText(text).Value(section, key, value), for a single lookup.
bool PrivateProfileValue(std::string_view text, const char* section, const char* key, std::string* value);

/// PrivateProfileText(text).WithValue(section, key, value, newText), for a single change.
bool PrivateProfileWithValue(std::string_view text, const char* section, const char* key, const char* value,
                             std::string* newText);
