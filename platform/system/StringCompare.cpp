/*
 * Compares and lowers text by bytes, folding just A-Z, so results do not depend on the locale.
 * Both orderings share one folded pass; lstrcmpA adds a second pass to break ties.
 */
#include "platform/system/StringCompare.h"

namespace {

unsigned char FoldAZ(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

}  // namespace

int lstrcmpiA(const char* a, const char* b) {
  const unsigned char* left = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* right = reinterpret_cast<const unsigned char*>(b);
  for (;; ++left, ++right) {
    unsigned char l = FoldAZ(*left);
    unsigned char r = FoldAZ(*right);
    if (l != r) return l < r ? -1 : 1;
    // The bytes are equal here, so one zero means both texts ended.
    if (l == 0) return 0;
  }
}

int lstrcmpA(const char* a, const char* b) {
  // Folded order decides first: "a" sorts before "B", although its byte value is higher. "A" and
  // "a" tie here, and the loop below puts "A" first.
  int folded = lstrcmpiA(a, b);
  if (folded != 0) return folded;
  const unsigned char* left = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* right = reinterpret_cast<const unsigned char*>(b);
  // Folded equality implies equal lengths, so testing one terminator is enough.
  for (; *left != 0; ++left, ++right) {
    if (*left != *right) return *left < *right ? -1 : 1;
  }
  return 0;
}

bool EqualIgnoringCaseAZ(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    if (FoldAZ(static_cast<unsigned char>(a[k])) != FoldAZ(static_cast<unsigned char>(b[k]))) return false;
  }
  return true;
}

void LowerCaseAZ(char* text) {
  for (; *text != 0; ++text) {
    if (*text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text - 'A' + 'a');
  }
}

std::string LowerCasedAZ(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}
