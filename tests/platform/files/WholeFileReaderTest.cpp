#include "platform/files/WholeFileReader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/platform/files/TemporaryDrive.h"

namespace {

class WholeFileReaderTest : public TemporaryDriveTest {};

std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
  return bytes;
}

TEST_F(WholeFileReaderTest, ReadsWholeBlocksUntilTheEnd) {
  struct Case {
    size_t size;
    std::vector<long> reads;  // Results of consecutive reads of 32768 bytes.
  };
  const Case cases[] = {
      {0, {0, 0}},
      {1, {1, 0}},
      {32768, {32768, 0}},
      {32769, {32768, 1, 0}},
      {200000, {32768, 32768, 32768, 32768, 32768, 32768, 3392, 0}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.size);
    std::string bytes = Pattern(test.size);
    WriteBytes("Data/File.BIN", bytes);
    WholeFileReader reader;
    ASSERT_TRUE(reader.Open("c:\\data\\file.bin"));
    std::vector<char> buffer(32768);
    std::string read;
    for (long expected : test.reads) {
      long got = reader.Read(buffer.data(), buffer.size());
      EXPECT_EQ(expected, got);
      if (got > 0) read.append(buffer.data(), static_cast<size_t>(got));
    }
    EXPECT_EQ(bytes, read);
  }
}

TEST_F(WholeFileReaderTest, FailuresAreReported) {
  WholeFileReader reader;
  char buffer[16];
  EXPECT_EQ(-1, reader.Read(buffer, sizeof buffer));
  EXPECT_FALSE(reader.Open("c:\\missing.bin"));
  EXPECT_FALSE(reader.Open("c:data"));
  EXPECT_FALSE(reader.IsOpen());
  MakeDirectory("dir");
  EXPECT_FALSE(reader.Open("c:\\dir"));
  EXPECT_FALSE(reader.Open("c:\\dir\\"));
  WriteBytes("file.bin", "abc");
  ASSERT_TRUE(reader.Open("c:\\file.bin"));
  reader.Close();
  EXPECT_EQ(-1, reader.Read(buffer, sizeof buffer));
}

TEST_F(WholeFileReaderTest, ShortReadsOfAPipeAreJoinedIntoFullBlocks) {
  std::string fifo = Real("pipe");
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  std::thread writer([&fifo] {
    std::FILE* out = std::fopen(fifo.c_str(), "w");
    if (out == nullptr) return;
    std::fputs("first part|", out);
    std::fflush(out);
    usleep(20000);
    std::fputs("second part", out);
    std::fclose(out);
  });
  WholeFileReader reader;
  ASSERT_TRUE(reader.OpenReal(fifo));
  char buffer[32768];
  long got = reader.Read(buffer, sizeof buffer);
  writer.join();
  ASSERT_EQ(22, got);
  EXPECT_EQ("first part|second part", std::string(buffer, 22));
  EXPECT_EQ(0, reader.Read(buffer, sizeof buffer));
}

}  // namespace
