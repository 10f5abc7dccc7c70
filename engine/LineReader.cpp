/*
 * Hands out a text file through one buffer of pending text, which Fill refills once it is used up.
 * ReadLine, Peek and Get all take from that buffer, so they can be mixed and each goes on where
 * the last one stopped. Every opening method closes the earlier file first, which also empties the
 * buffer.
 */
#include "engine/LineReader.h"

#include <cstring>

bool LineReader::Open(const char* drivePath) {
  Close();
  readFailed_ = false;
  return file_.Open(drivePath, TextMode::Read);
}

bool LineReader::OpenAt(const DirectoryHandle& directory, const char* name) {
  Close();
  return file_.OpenAt(directory, name, TextMode::Read);
}

bool LineReader::OpenListedAt(const DirectoryHandle& directory, const char* name, const FileIdentity& identity) {
  Close();
  return file_.OpenListedAt(directory, name, identity);
}

bool LineReader::AdoptRead(int fd, const std::string& bytes) {
  Close();
  return file_.AdoptRead(fd, bytes);
}

void LineReader::Close() { CloseLater(); }

std::shared_ptr<const void> LineReader::CloseLater() {
  // Asked before the file is let go, so that ReadFailed can still answer after closing.
  readFailed_ = readFailed_ || file_.HadError();
  std::shared_ptr<const void> open = file_.CloseLater();
  begin_ = 0;
  end_ = 0;
  pieceEndsLine_ = false;
  atEnd_ = false;
  return open;
}

bool LineReader::Fill() {
  if (begin_ < end_) return true;
  if (atEnd_ || !file_.IsOpen()) return false;
  begin_ = 0;
  end_ = 0;
  if (!file_.ReadLine(pending_, sizeof pending_)) {
    atEnd_ = true;
    return false;
  }
  end_ = std::strlen(pending_);
  // A full piece of 4095 characters may have more of its line to come.
  pieceEndsLine_ = end_ < sizeof pending_ - 1;
  if (end_ == 0) {
    // A line that starts with a NUL byte reads as empty with fgets; an empty line keeps the
    // line count and reads the same everywhere.
    pending_[0] = '\n';
    end_ = 1;
  }
  return true;
}

bool LineReader::ReadLine(char* buffer, size_t capacity) {
  if (capacity == 0) return false;
  size_t length = 0;
  while (length + 1 < capacity) {
    if (!Fill()) break;
    const size_t available = end_ - begin_;
    const size_t room = capacity - 1 - length;
    const size_t wanted = available < room ? available : room;
    const char* start = pending_ + begin_;
    const char* newline = static_cast<const char*>(std::memchr(start, '\n', wanted));
    const size_t taken = newline != nullptr ? static_cast<size_t>(newline - start) + 1 : wanted;
    std::memcpy(buffer + length, start, taken);
    length += taken;
    begin_ += taken;
    if (newline != nullptr) break;
    // A short piece ends the line even without a newline, while a line of 5000 characters goes on
    // into a second piece.
    if (begin_ == end_ && pieceEndsLine_) break;
  }
  buffer[length] = '\0';
  return length > 0;
}

int LineReader::Peek() {
  if (!Fill()) return -1;
  // Unsigned, so a byte of 0xFF gives 255 and not the -1 of the end.
  return static_cast<unsigned char>(pending_[begin_]);
}

int LineReader::Get() {
  const int c = Peek();
  if (c >= 0) ++begin_;
  return c;
}
