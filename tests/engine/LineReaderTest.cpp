/*
 * Checks that lines come back in pieces that fit the caller's buffer, with CR LF turned into "\n",
 * and that single characters and whole lines can be read in turn from one position.
 */
#include "engine/LineReader.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/EngineFixture.h"

namespace {

class LineReaderTest : public EngineFixture {
 protected:
  // Reads the whole file with one capacity, each piece as one element.
  std::vector<std::string> Pieces(const std::string& content, size_t capacity) {
    Write("lines.txt", content);
    LineReader reader;
    EXPECT_TRUE(reader.Open("c:\\lines.txt"));
    std::vector<std::string> pieces;
    // The capacity includes the terminating zero, so 4 yields at most three characters a piece.
    std::vector<char> buffer(capacity);
    while (reader.ReadLine(buffer.data(), capacity)) pieces.emplace_back(buffer.data());
    return pieces;
  }
};

TEST_F(LineReaderTest, ReadsLinesAsALineReadWithThatCapacityWould) {
  EXPECT_EQ(Pieces("one\r\ntwo\r\n", 20), (std::vector<std::string>{"one\n", "two\n"}));
  EXPECT_EQ(Pieces("one\r\nlast", 20), (std::vector<std::string>{"one\n", "last"}));
  EXPECT_EQ(Pieces("abcdefgh\r\nij\r\n", 4), (std::vector<std::string>{"abc", "def", "gh\n", "ij\n"}));
  EXPECT_EQ(Pieces("\r\n\r\n", 4), (std::vector<std::string>{"\n", "\n"}));
  EXPECT_EQ(Pieces("", 4), (std::vector<std::string>{}));
  // A line longer than the reader's own block goes on where the read stopped.
  const std::string longLine(10000, 'l');
  // Capacity 356 gives 28 full pieces of 355 characters (9940), one with the last 60 and the line
  // end, and one for the next line: 30.
  const std::vector<std::string> pieces = Pieces(longLine + "\r\nnext\r\n", 356);
  ASSERT_EQ(pieces.size(), 30u);
  EXPECT_EQ(pieces[0], std::string(355, 'l'));
  EXPECT_EQ(pieces[28], std::string(10000 - 28 * 355, 'l') + "\n");
  EXPECT_EQ(pieces[29], "next\n");
}

TEST_F(LineReaderTest, ALineWithANulByteEndsThere) {
  // The explicit length 13 keeps the zero byte and what follows it in the string. The rest of that
  // line is dropped, its line end too.
  EXPECT_EQ(Pieces(std::string("ab\0cd\r\nnext\r\n", 13), 20), (std::vector<std::string>{"ab", "next\n"}));
  // A zero byte at the very start gives "\n" rather than an empty piece.
  EXPECT_EQ(Pieces(std::string("\0cd\r\nnext\r\n", 11), 20), (std::vector<std::string>{"\n", "next\n"}));
}

TEST_F(LineReaderTest, CharactersAndLinesMix) {
  Write("mixed.txt", "\t12\tc:\\path\\\r\nrest\r\n");
  LineReader reader;
  // The file was written as mixed.txt, so this also shows that names are found without regard to
  // case.
  ASSERT_TRUE(reader.Open("c:\\MIXED.TXT"));
  EXPECT_EQ(reader.Peek(), '\t');
  EXPECT_EQ(reader.Get(), '\t');
  EXPECT_EQ(reader.Get(), '1');
  EXPECT_EQ(reader.Get(), '2');
  EXPECT_EQ(reader.Get(), '\t');
  char line[32];
  // The line read goes on after the characters already taken, so the tabs and the 12 are not seen
  // again.
  ASSERT_TRUE(reader.ReadLine(line, sizeof line));
  EXPECT_STREQ(line, "c:\\path\\\n");
  ASSERT_TRUE(reader.ReadLine(line, sizeof line));
  EXPECT_STREQ(line, "rest\n");
  EXPECT_EQ(reader.Peek(), -1);
  EXPECT_FALSE(reader.ReadLine(line, sizeof line));
  EXPECT_FALSE(reader.Open("c:\\missing.txt"));
}

}  // namespace
