#pragma once

#include <string>
#include <string_view>
#include <vector>

/// What SplitLines leaves of each line's end.
enum class LineEnds {
  Kept,      ///< every byte as in the text: "\r\n", "\n" or nothing on a last line
  AsStored,  ///< "\r\n" becomes "\n", as the readers of stored files see it; a lone CR stays
  Removed,   ///< "\n" and a CR just before it removed
};

/// The lines of a text, each ending after its "\n"; a last line without one counts too.
inline std::vector<std::string> SplitLines(std::string_view text, LineEnds ends) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t newline = text.find('\n');
    const size_t length = newline == std::string_view::npos ? text.size() : newline + 1;
    std::string line(text.substr(0, length));
    text.remove_prefix(length);
    if (ends != LineEnds::Kept && line.ends_with("\r\n")) line.erase(line.size() - 2, 1);
    if (ends == LineEnds::Removed && line.ends_with('\n')) line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}
