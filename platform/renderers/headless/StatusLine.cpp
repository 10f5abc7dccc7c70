#include "platform/renderers/headless/StatusLine.h"

#include <cstdio>
#include <vector>

namespace {

// One character of the line as the terminal gets it, with the columns it is counted for.
struct Glyph {
  std::string bytes;
  int columns;
};

// The length of a UTF-8 sequence starting with lead, 0 when lead cannot start one.
size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

std::vector<Glyph> Glyphs(const std::string& text) {
  std::vector<Glyph> glyphs;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7f) {
      glyphs.push_back({std::string(1, text[i]), 1});
      ++i;
      continue;
    }
    size_t length = SequenceLength(c);
    bool valid = length > 0 && i + length <= text.size();
    for (size_t k = 1; valid && k < length; ++k) {
      valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    }
    // U+0080 to U+009F are control characters too (0x9B starts an escape on some terminals).
    if (valid && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) valid = false;
    if (!valid) {
      glyphs.push_back({"?", 1});
      ++i;
      continue;
    }
    glyphs.push_back({text.substr(i, length), 2});
    i += length;
  }
  return glyphs;
}

int Columns(const std::vector<Glyph>& glyphs) {
  int columns = 0;
  for (const Glyph& glyph : glyphs) columns += glyph.columns;
  return columns;
}

// The first glyphs that fit into columns.
std::string Head(const std::vector<Glyph>& glyphs, int columns) {
  std::string text;
  for (const Glyph& glyph : glyphs) {
    if (glyph.columns > columns) break;
    columns -= glyph.columns;
    text += glyph.bytes;
  }
  return text;
}

// The last glyphs that fit into columns.
std::string Tail(const std::vector<Glyph>& glyphs, int columns) {
  size_t first = glyphs.size();
  while (first > 0 && glyphs[first - 1].columns <= columns) {
    columns -= glyphs[first - 1].columns;
    --first;
  }
  std::string text;
  for (size_t k = first; k < glyphs.size(); ++k) text += glyphs[k].bytes;
  return text;
}

constexpr char kEllipsis[] = "...";
constexpr int kEllipsisColumns = 3;

// The text in at most columns, shortened in the middle when it is longer.
std::string MiddleCut(const std::vector<Glyph>& glyphs, int columns) {
  if (Columns(glyphs) <= columns) return Head(glyphs, columns);
  if (columns <= kEllipsisColumns + 1) return Head(glyphs, columns);
  const int room = columns - kEllipsisColumns;
  const int head = room / 3;
  return Head(glyphs, head) + kEllipsis + Tail(glyphs, room - head);
}

// The caption in at most columns: a status such as "Updating old path c:\home\...\" keeps its
// words and its drive, and the path after them loses its middle.
std::string ShortenCaption(const std::string& caption, int columns) {
  const std::vector<Glyph> glyphs = Glyphs(caption);
  if (Columns(glyphs) <= columns) return Head(glyphs, columns);
  constexpr int kLeastPath = 12;
  const size_t drive = caption.find(":\\");
  if (drive != std::string::npos && drive > 0) {
    const std::vector<Glyph> lead = Glyphs(caption.substr(0, drive + 2));
    const int leadColumns = Columns(lead);
    if (leadColumns + kLeastPath <= columns) {
      return Head(lead, leadColumns) +
             MiddleCut(Glyphs(caption.substr(drive + 2)), columns - leadColumns);
    }
  }
  return MiddleCut(glyphs, columns);
}

}  // namespace

std::string FitStatusLine(const std::string& caption, const std::string& progress, int columns) {
  const int limit = columns - 1;
  if (limit <= 0) return {};
  const std::vector<Glyph> captionGlyphs = Glyphs(caption);
  std::vector<Glyph> progressGlyphs = Glyphs(progress);
  if (progressGlyphs.empty()) return ShortenCaption(caption, limit);
  progressGlyphs.insert(progressGlyphs.begin(), 2, Glyph{" ", 1});
  const int room = limit - Columns(progressGlyphs);
  // A caption keeps at least a few characters beside the progress; on a terminal too narrow for
  // both, the progress goes.
  constexpr int kLeastCaption = 12;
  if (room >= kLeastCaption || (room >= 0 && Columns(captionGlyphs) <= room)) {
    return ShortenCaption(caption, room) + Head(progressGlyphs, limit);
  }
  return ShortenCaption(caption, limit);
}

int StatusLineColumns(const std::string& text) { return Columns(Glyphs(text)); }
