/*
 * Splits the text of an ini file into classified lines, then looks values up in them or builds a
 * changed text. The constructor records where each line starts, where its content stops and where
 * its line end stops; FindSection and SectionEnd bound the lines that Value and WithValue search.
 * WithValue leaves the object as it is, so a further edit needs an object parsed from the new
 * text.
 */
#include "platform/files/PrivateProfileText.h"

#include <cstring>

#include "platform/system/StringCompare.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Names compare as the C texts they are: up to a NUL byte.
bool NameIs(std::string_view name, const char* wanted) {
  return EqualIgnoringCaseAZ(name.substr(0, name.find('\0')), wanted);
}

// The line end that closes an unterminated last line. After a lone CR only CR LF keeps that CR
// part of the line's text; a plain LF would turn it into the line end and change the value.
std::string_view ClosingLineEnd(std::string_view text, std::string_view lineEnd) {
  return !text.empty() && text.back() == '\r' ? "\r\n" : lineEnd;
}

bool HasLineBreak(const char* text) { return std::strpbrk(text, "\r\n") != nullptr; }

}  // namespace

bool IsWritablePrivateProfileEntry(const char* section, const char* key, const char* value) {
  if (section == nullptr || key == nullptr || value == nullptr) return false;
  const std::string_view trimmedKey = Trim(key);
  // Each refused character would make Classify read the line differently: a ']' or '=' would end
  // the name early, and a leading '[' or ';' would turn the key into a section or comment. The key
  // is trimmed first because Classify trims too. The value may hold all four, since only the first
  // '=' splits.
  return !HasLineBreak(section) && std::strchr(section, ']') == nullptr && !HasLineBreak(key) &&
         std::strchr(key, '=') == nullptr && !trimmedKey.empty() && trimmedKey.front() != '[' &&
         trimmedKey.front() != ';' && !HasLineBreak(value);
}

PrivateProfileText::PrivateProfileText(std::string text) : text_(std::move(text)) {
  const std::string_view all = text_;
  bodyStart_ = all.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  for (size_t start = bodyStart_; start < all.size();) {
    Line line;
    line.start = start;
    const size_t newline = all.find('\n', start);
    if (newline == std::string_view::npos) {
      line.contentEnd = line.end = all.size();
    } else {
      line.end = newline + 1;
      // For "a=1\r\n" at offset 0, newline is 4, end 5 and contentEnd 3. Testing newline > start
      // keeps an empty line from looking at the byte before it.
      line.contentEnd = (newline > start && all[newline - 1] == '\r') ? newline - 1 : newline;
    }
    Classify(all.substr(start, line.contentEnd - start), &line);
    lines_.push_back(line);
    start = line.end;
  }
}

void PrivateProfileText::Classify(std::string_view content, Line* line) {
  std::string_view text = Trim(content);
  if (text.empty()) {
    line->kind = LineKind::Blank;
  } else if (text.front() == ';') {
    line->kind = LineKind::Comment;
  } else if (text.front() == '[') {
    size_t close = text.find(']');
    // Without a ']' the line keeps its initial kind, as does a line without '=' below.
    if (close == std::string_view::npos) return;
    line->kind = LineKind::Section;
    line->name = Trim(text.substr(1, close - 1));
  } else {
    // Splits at the first '=': "k = a=b" gives the name "k" and the value "a=b".
    size_t equals = text.find('=');
    if (equals == std::string_view::npos) return;
    line->kind = LineKind::Key;
    line->name = Trim(text.substr(0, equals));
    line->value = Trim(text.substr(equals + 1));
  }
}

// Finds the first section of that name; a later duplicate is not searched. The line count stands
// for not found.
size_t PrivateProfileText::FindSection(const char* section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind == LineKind::Section && NameIs(lines_[i].name, section)) return i;
  }
  return lines_.size();
}

size_t PrivateProfileText::SectionEnd(size_t sectionLine) const {
  size_t i = sectionLine + 1;
  while (i < lines_.size() && lines_[i].kind != LineKind::Section) ++i;
  return i;
}

bool PrivateProfileText::Value(const char* section, const char* key, std::string* value) const {
  if (section == nullptr || key == nullptr) return false;
  const size_t sectionLine = FindSection(section);
  if (sectionLine == lines_.size()) return false;
  const size_t end = SectionEnd(sectionLine);
  for (size_t i = sectionLine + 1; i < end; ++i) {
    if (lines_[i].kind == LineKind::Key && NameIs(lines_[i].name, key)) {
      value->assign(lines_[i].value);
      return true;
    }
  }
  return false;
}

bool PrivateProfileText::WithValue(const char* section, const char* key, const char* value,
                                   std::string* newText) const {
  if (!IsWritablePrivateProfileEntry(section, key, value)) return false;
  const std::string_view text = text_;
  const size_t firstNewline = text.find('\n', bodyStart_);
  // The first line end of the body sets the style of added lines; a text without one gets CR LF.
  const std::string_view lineEnd =
      (firstNewline != std::string_view::npos && (firstNewline == bodyStart_ || text[firstNewline - 1] != '\r'))
          ? "\n"
          : "\r\n";
  const std::string keyLine = std::string(key) + "=" + value;

  std::string updated;
  const size_t sectionLine = FindSection(section);
  if (sectionLine == lines_.size()) {
    updated = text;
    if (updated.size() > bodyStart_ && updated.back() != '\n') updated += ClosingLineEnd(updated, lineEnd);
    updated += "[" + std::string(section) + "]";
    updated += lineEnd;
    updated += keyLine;
    updated += lineEnd;
  } else {
    const size_t end = SectionEnd(sectionLine);
    size_t keyIndex = lines_.size();
    // Starting at the header puts the first key of an empty section directly below it. Otherwise
    // the new key follows the last one, ahead of trailing blanks and comments.
    size_t lastKey = sectionLine;
    for (size_t i = sectionLine + 1; i < end; ++i) {
      if (lines_[i].kind != LineKind::Key) continue;
      lastKey = i;
      if (keyIndex == lines_.size() && NameIs(lines_[i].name, key)) keyIndex = i;
    }
    if (keyIndex != lines_.size()) {
      const Line& line = lines_[keyIndex];
      updated = text.substr(0, line.start);
      updated += keyLine;
      // Resuming at contentEnd keeps the line's own end: "k = 1\n" becomes "k=2\n".
      updated += text.substr(line.contentEnd);
    } else {
      const Line& after = lines_[lastKey];
      const std::string_view before = text.substr(0, after.end);
      updated = before;
      // Only the last line of the text can lack a line end. It is closed first and the new line
      // stays open instead: "[S]\nk=1" with z=2 becomes "[S]\nk=1\nz=2".
      if (after.end > after.contentEnd) {
        updated += keyLine;
        updated += lineEnd;
      } else {
        updated += ClosingLineEnd(before, lineEnd);
        updated += keyLine;
      }
      updated += text.substr(after.end);
    }
  }
  *newText = std::move(updated);
  return true;
}

bool PrivateProfileValue(std::string_view text, const char* section, const char* key, std::string* value) {
  return PrivateProfileText(std::string(text)).Value(section, key, value);
}

// Parses the whole text anew on each call. On failure newText is left untouched.
bool PrivateProfileWithValue(std::string_view text, const char* section, const char* key, const char* value,
                             std::string* newText) {
  return PrivateProfileText(std::string(text)).WithValue(section, key, value, newText);
}
