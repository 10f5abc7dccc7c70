/*
 * Runs whole INI-style texts through the functions that edit and read a single entry, and compares
 * the results byte for byte, line ends included. Each accepted write is read back from the text
 * just produced, so writer and reader must agree on sections, case and blanks. Entries that could
 * not survive this round trip must be turned down by the check and by the writer alike. Everything
 * happens on strings in memory, so no drive fixture is needed.
 */
#include "platform/files/PrivateProfileText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The three bytes of the UTF-8 byte order mark. A named array does not join neighbouring literals,
// so the cases put it into a std::string first.
constexpr char kMark[] = "\xEF\xBB\xBF";

struct WriteCase {
  const char* name;
  std::string before;
  const char* section;
  const char* key;
  const char* value;
  std::string after;
};

// Added lines take the line end of the first line, or CR LF when the text has none. A new key
// behind an unterminated last line stays unterminated itself, while a new section ends both of its
// lines. Behind a lone CR the separator is CR LF even in an LF file: with LF alone, the CR of
// "N\r" would become half of a line end and drop out of the value.
TEST(PrivateProfileTextTest, SettingAValueChangesOnlyItsLine) {
  const WriteCase cases[] = {
      {"empty text", "", "KORVELIN", "crc32", "Y", "[KORVELIN]\r\ncrc32=Y\r\n"},
      {"existing key, in place, blanks dropped", "[A]\n  k = 1  \nz=2\n", "a", "K", "3", "[A]\nK=3\nz=2\n"},
      {"first of two keys of a name", "[A]\r\nk=1\r\nk=2\r\n", "A", "k", "3", "[A]\r\nk=3\r\nk=2\r\n"},
      {"first of two sections of a name", "[A]\r\nk=1\r\n[a]\r\nk=2\r\n", "a", "k", "3",
       "[A]\r\nk=3\r\n[a]\r\nk=2\r\n"},
      {"new key behind the last key", "[A]\nk=1\n; note\n\n[B]\n", "A", "n", "x", "[A]\nk=1\nn=x\n; note\n\n[B]\n"},
      {"new key behind the section line", "[Empty]\r\n\r\n[End]", "empty", "a", "1", "[Empty]\r\na=1\r\n\r\n[End]"},
      {"new key in an unterminated last section", "[End]", "END", "b", "2", "[End]\r\nb=2"},
      {"new section at the end", "[A]\nk=1\n", "B", "k", "2", "[A]\nk=1\n[B]\nk=2\n"},
      {"new section behind an unterminated line", "[A]\nk=1", "B", "k", "2", "[A]\nk=1\n[B]\nk=2\n"},
      {"line end from the first line", "[A]\r\nk=1\n", "B", "k", "2", "[A]\r\nk=1\n[B]\r\nk=2\r\n"},
      {"LF after an empty first line", "\n[A]\r\n", "A", "k", "1", "\n[A]\r\nk=1\n"},
      {"keys outside a section do not count", "k=1\n[A]\n", "A", "k", "2", "k=1\n[A]\nk=2\n"},
      {"a commented section does not count", "; [A]\nk=1\n", "A", "k", "2", "; [A]\nk=1\n[A]\nk=2\n"},
      {"empty value", "[A]\nk=1\n", "A", "k", "", "[A]\nk=\n"},
      // The fuzzer's find: a CR alone ends the file; it stays part of the last value.
      {"lone CR behind the last key, LF file", "[KORVELIN]\nother=N\r", "KORVELIN", "crc32", "Y",
       "[KORVELIN]\nother=N\r\r\ncrc32=Y"},
      {"lone CR behind the last key, CR LF file", "[KORVELIN]\r\nother=N\r", "KORVELIN", "crc32", "Y",
       "[KORVELIN]\r\nother=N\r\r\ncrc32=Y"},
      {"lone CR before a new section", "[Other]\nother=N\r", "KORVELIN", "crc32", "Y",
       "[Other]\nother=N\r\r\n[KORVELIN]\ncrc32=Y\n"},
      {"lone CR inside a value", "[A]\nk=a\rb\n", "A", "n", "1", "[A]\nk=a\rb\nn=1\n"},
      // A byte order mark stays in front and is not part of the first line.
      {"mark alone", kMark, "A", "k", "1", std::string(kMark) + "[A]\r\nk=1\r\n"},
      {"mark before the section", std::string(kMark) + "[A]\nk=1\n", "A", "k", "2",
       std::string(kMark) + "[A]\nk=2\n"},
      {"mark before a LF first line", std::string(kMark) + "\n[A]\n", "B", "k", "2",
       std::string(kMark) + "\n[A]\n[B]\nk=2\n"},
  };
  for (const WriteCase& test : cases) {
    SCOPED_TRACE(test.name);
    std::string after = "untouched";
    ASSERT_TRUE(PrivateProfileWithValue(test.before, test.section, test.key, test.value, &after));
    EXPECT_EQ(after, test.after);
    std::string value;
    // Where a name occurs twice, this also shows that the reader picks the same first match that
    // the writer changed.
    ASSERT_TRUE(PrivateProfileValue(after, test.section, test.key, &value));
    EXPECT_EQ(value, test.value);
  }
}

// Written out, a ] or = would end a name early, a line break would start another line, and a
// leading ; or [ would make the key a comment or a section line. A value ending in CR would merge
// with a line feed behind it.
TEST(PrivateProfileTextTest, EntriesThatWouldNotReadBackAreRefused) {
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } refused[] = {
      {"KOR]VELIN", "crc32", "Y"}, {"KOR\nVELIN", "crc32", "Y"}, {"KORVELIN", "crc=32", "Y"},
      {"KORVELIN", "crc\r32", "Y"}, {"KORVELIN", "crc32", "Y\r\n[Injected]"}, {"KORVELIN", "crc32", "Y\r"},
      {"KORVELIN", "", "Y"},        {"KORVELIN", "  ", "Y"},        {"KORVELIN", ";crc32", "Y"},
      {"KORVELIN", " [crc32", "Y"}, {nullptr, "crc32", "Y"},        {"KORVELIN", nullptr, "Y"},
      {"KORVELIN", "crc32", nullptr},
  };
  for (const auto& entry : refused) {
    // A null pointer must not be passed to std::string, so the trace spells it out.
    SCOPED_TRACE(std::string(entry.section ? entry.section : "null") + "/" + (entry.key ? entry.key : "null"));
    EXPECT_FALSE(IsWritablePrivateProfileEntry(entry.section, entry.key, entry.value));
    std::string after = "untouched";
    EXPECT_FALSE(PrivateProfileWithValue("[KORVELIN]\r\n", entry.section, entry.key, entry.value, &after));
    EXPECT_EQ(after, "untouched");
  }
  // An empty section name and an empty value are both accepted, unlike an empty key.
  EXPECT_TRUE(IsWritablePrivateProfileEntry("", "k", ""));
}

TEST(PrivateProfileTextTest, ValuesAreFoundWithoutRegardToCaseAndAfterAByteOrderMark) {
  // Blanks and tabs around key and value are dropped, those inside "Yes please" stay. The last
  // line has no line end and must still be read.
  const std::string text = std::string(kMark) +
                           "[KORVELIN]\r\n  CRC32  =  Yes please  \r\n;logfile=Y\r\nodd\r\n[Next]\nx=\t1\t";
  const struct {
    const char* section;
    const char* key;
    const char* value;  // nullptr: missing
  } cases[] = {
      {"korvelin", "crc32", "Yes please"}, {"KORVELIN", "logfile", nullptr}, {"KORVELIN", "odd", nullptr},
      {"NEXT", "X", "1"},                  {"Other", "crc32", nullptr},     {"KORVELIN", "x", nullptr},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(std::string(test.section) + "/" + test.key);
    std::string value = "untouched";
    EXPECT_EQ(PrivateProfileValue(text, test.section, test.key, &value), test.value != nullptr);
    if (test.value != nullptr) {
      EXPECT_EQ(value, test.value);
    }
  }
  // A mark anywhere else is part of the text.
  std::string value;
  // Behind the line feed the mark is the start of the second line, which therefore is no section
  // line, and k belongs to no section A.
  EXPECT_FALSE(PrivateProfileValue("\n" + std::string(kMark) + "[A]\nk=1\n", "A", "k", &value));
}

}  // namespace
