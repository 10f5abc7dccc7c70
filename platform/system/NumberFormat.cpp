/*
 * Lays out printed decimal numbers with given separators, working on digit strings so that no
 * floating-point error enters. GetNumberFormat rounds, strips leading zeros, groups and then
 * checks the room, in that order, since a carry can add a digit that shifts the groups.
 * ReadUserNumberLocale works apart from it and fills a struct of texts from the environment's
 * locale, with the grouping as a text such as "3;0" rather than the count that NumberFormat holds.
 */
#include "platform/system/NumberFormat.h"

#include <langinfo.h>
#include <locale.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Adds one to a string of decimal digits; returns true when a digit carried out of the front.
bool IncrementDigits(std::string* digits) {
  // "129" becomes "130" and the answer is false; "99" becomes "00" and the answer is true. An
  // empty string also answers true, so with no fraction digits the carry passes straight to the
  // integer part.
  for (size_t i = digits->size(); i > 0; --i) {
    char& digit = (*digits)[i - 1];
    if (digit != '9') {
      ++digit;
      return false;
    }
    digit = '0';
  }
  return true;
}

// Cuts text that is too long to capacity - 1 bytes and always terminates it. The capacity must be
// at least 1, since 0 would wrap round in the subtraction.
void CopyText(const char* text, char* out, size_t capacity) {
  size_t length = std::strlen(text);
  if (length >= capacity) length = capacity - 1;
  std::memcpy(out, text, length);
  out[length] = '\0';
}

void FillClassicDefaults(LocaleNumberValues* values) {
  CopyText("1", values->leadingZero, sizeof values->leadingZero);
  CopyText("3;0", values->grouping, sizeof values->grouping);
  CopyText("1", values->negativeOrder, sizeof values->negativeOrder);
  CopyText(".", values->decimalSep, sizeof values->decimalSep);
  CopyText(",", values->thousandSep, sizeof values->thousandSep);
}

const char* NumericLocaleName() {
  const char* names[] = {"LC_ALL", "LC_NUMERIC", "LANG"};
  for (const char* name : names) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset, and the next name is tried.
    if (value != nullptr && value[0] != '\0') return value;
  }
  return nullptr;
}

bool IsClassicLocale(const char* name) {
  if (name == nullptr) return true;
  if (std::strcmp(name, "POSIX") == 0 || std::strcmp(name, "C") == 0) return true;
  // C.UTF-8 and its spellings are the C locale with another character set.
  return name[0] == 'C' && name[1] == '.';
}

// Turns the C library's grouping bytes (each a group size, the last one repeating, CHAR_MAX
// ending the grouping) into the "3;0" notation, in which a final 0 means "repeat the last".
std::string GroupingText(const char* grouping) {
  if (grouping == nullptr || grouping[0] == '\0' || grouping[0] == CHAR_MAX || grouping[0] <= 0) {
    return "0";
  }
  std::string sizes(grouping);
  bool repeats = true;
  size_t end = sizes.find_first_of(static_cast<char>(CHAR_MAX));
  if (end != std::string::npos) {
    sizes.resize(end);
    repeats = false;  // No repetition after the last group.
  }
  // "3;3" repeating is the same grouping as "3" repeating.
  while (repeats && sizes.size() > 1 && sizes[sizes.size() - 1] == sizes[sizes.size() - 2]) {
    sizes.pop_back();
  }
  // Bytes 3, 2 give "3;2;0", bytes 3, 3 give "3;0", and 3 followed by CHAR_MAX gives "3", without
  // the final 0 because nothing repeats.
  std::string text;
  for (char size : sizes) {
    if (!text.empty()) text += ';';
    text += std::to_string(static_cast<int>(static_cast<unsigned char>(size)));
  }
  return repeats ? text + ";0" : text;
}

}  // namespace

int GetNumberFormat(const char* value, const NumberFormat& format, char* out, int capacity) {
  // Cleared before any check, so each later return of 0 leaves an empty text behind.
  if (out != nullptr && capacity > 0) out[0] = '\0';
  if (value == nullptr || out == nullptr || capacity <= 0 || format.lpDecimalSep == nullptr ||
      format.lpThousandSep == nullptr) {
    return 0;
  }

  std::string integerDigits;
  std::string fractionDigits;
  const char* cursor = value;
  while (IsDigit(*cursor)) integerDigits += *cursor++;
  if (*cursor == '.') {
    ++cursor;
    while (IsDigit(*cursor)) fractionDigits += *cursor++;
  }
  // A sign, an exponent or trailing text stops the cursor early and is refused here; "5." and ".5"
  // both pass.
  if (*cursor != '\0' || (integerDigits.empty() && fractionDigits.empty())) return 0;

  // Round half up on the printed digits.
  bool roundUp = fractionDigits.size() > format.NumDigits && fractionDigits[format.NumDigits] >= '5';
  // Must come after the roundUp test, because it cuts off the digit that decides it. It also pads
  // short fractions: "5" with two digits becomes "50".
  fractionDigits.resize(format.NumDigits, '0');
  // For "9.996" with two digits, "99" turns to "00" and carries, "9" turns to "0" and carries
  // again, and the inserted 1 gives "10.00".
  if (roundUp && IncrementDigits(&fractionDigits)) {
    if (IncrementDigits(&integerDigits)) integerDigits.insert(integerDigits.begin(), '1');
  }

  size_t firstNonZero = integerDigits.find_first_not_of('0');
  integerDigits.erase(0, firstNonZero == std::string::npos ? integerDigits.size() : firstNonZero);
  // Stripping turns "0" into nothing. With LeadingZero 0 and two digits, 0.5 stays ".50"; with no
  // fraction digits a zero is put back regardless, so the result is not empty.
  if (integerDigits.empty() && (format.LeadingZero != 0 || format.NumDigits == 0)) {
    integerDigits.push_back('0');
  }

  std::string result;
  if (format.Grouping == 0) {
    result = integerDigits;
  } else {
    size_t group = format.Grouping;
    size_t firstGroup = integerDigits.size() % group;
    // Seven digits in threes give a first group of 1, with separators before indexes 1 and 4:
    // "1,234,567". Six digits give remainder 0, which would put a separator in front of the number
    // without this line.
    if (firstGroup == 0) firstGroup = group;
    for (size_t i = 0; i < integerDigits.size(); ++i) {
      if (i >= firstGroup && (i - firstGroup) % group == 0) result += format.lpThousandSep;
      result += integerDigits[i];
    }
  }
  if (format.NumDigits > 0) {
    result += format.lpDecimalSep;
    result += fractionDigits;
  }

  if (result.size() + 1 > static_cast<size_t>(capacity)) return 0;
  std::memcpy(out, result.c_str(), result.size() + 1);
  return static_cast<int>(result.size() + 1);
}

bool ReadUserNumberLocale(LocaleNumberValues* values) {
  const char* name = NumericLocaleName();
  if (IsClassicLocale(name)) {
    FillClassicDefaults(values);
    return true;
  }
  locale_t locale = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) {
    FillClassicDefaults(values);
    return false;
  }
  // These texts belong to the locale object, so they have to be copied into values before
  // freelocale.
  const char* decimal = nl_langinfo_l(RADIXCHAR, locale);
  const char* thousands = nl_langinfo_l(THOUSEP, locale);
  std::string grouping = GroupingText(nl_langinfo_l(GROUPING, locale));
  // A separator too long for its field would be cut inside a multibyte character.
  if (decimal == nullptr || decimal[0] == '\0' || std::strlen(decimal) >= sizeof values->decimalSep) {
    decimal = ".";
  }
  if (thousands == nullptr || std::strlen(thousands) >= sizeof values->thousandSep) thousands = "";
  CopyText("1", values->leadingZero, sizeof values->leadingZero);
  CopyText(grouping.c_str(), values->grouping, sizeof values->grouping);
  CopyText("1", values->negativeOrder, sizeof values->negativeOrder);
  CopyText(decimal, values->decimalSep, sizeof values->decimalSep);
  CopyText(thousands, values->thousandSep, sizeof values->thousandSep);
  freelocale(locale);
  return true;
}
