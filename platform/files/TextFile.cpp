/*
 * Reads and writes text through one 64 KiB buffer, turning CR LF into "\n" on the way in and "\n"
 * into CR LF on the way out. Each opener obtains a descriptor and hands it to Adopt, directly or
 * through Take, which fixes the direction until the file is closed or released. A failure stays in
 * error_ until the next Reset, so a caller may write many pieces and judge them all by the result
 * of Close.
 */
#include "platform/files/TextFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/files/DriveFile.h"
#include "platform/files/FailureInjection.h"
#include "platform/files/FileAt.h"
#include "platform/files/HeldDescriptor.h"
#include "platform/files/PathWalk.h"

namespace {

constexpr size_t kBufferSize = 64 * 1024;

WriteMode WriteModeOf(TextMode mode) {
  switch (mode) {
    case TextMode::Append:
      return WriteMode::Append;
    case TextMode::CreateNew:
      return WriteMode::CreateNew;
    // Stands for Write; Read does not get here, since OpenAt returns before asking.
    default:
      return WriteMode::Truncate;
  }
}

}  // namespace

TextFile::~TextFile() { Close(); }

bool TextFile::Open(const char* drivePath, TextMode mode) {
  // Closed before the lookup, so that the earlier file is gone even when the new directory is not
  // found.
  Close();
  std::string name;
  const Directory directory = OpenParentOfDriveFile(drivePath, &name);
  return directory && OpenAt(*directory, name.c_str(), mode);
}

bool TextFile::OpenAt(const DirectoryHandle& directory, const char* name, TextMode mode) {
  Reset();
  if (mode == TextMode::Read) return Take(OpenRegularFileAt(directory, name, LinkRule::NoLinks).fd, mode);
  if (InjectedFailure(FileOperation::Create)) return false;
  return Take(OpenForWritingAt(directory, name, WriteModeOf(mode)), mode);
}

bool TextFile::OpenListedAt(const DirectoryHandle& directory, const char* name, const FileIdentity& identity) {
  Reset();
  return Take(OpenListedFileAt(directory, name, identity).fd, TextMode::Read);
}

void TextFile::Reset() {
  Close();
  error_ = false;
  endOfFile_ = false;
  begin_ = 0;
  end_ = 0;
}

bool TextFile::Take(int fd, TextMode mode) {
  if (fd < 0) return false;
  // Opened without blocking, so that a pipe put in the file's place could not hold the program;
  // the regular file it is reads and writes as a blocking one.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  Adopt(fd, mode != TextMode::Read);
  return true;
}

void TextFile::Adopt(int fd, bool writing) {
  fd_ = fd;
  writing_ = writing;
  // Not filled: every byte is read or written before it is used. Kept from a file read before.
  if (buffer_ == nullptr) buffer_.reset(new char[kBufferSize]);
}

bool TextFile::AdoptRead(int fd, const std::string& bytes) {
  Reset();
  if (fd < 0) return false;
  // Exactly 65536 bytes still fit. The descriptor belongs to this object from the call on, so a
  // refusal has to close it.
  if (bytes.size() > kBufferSize) {
    close(fd);
    return false;
  }
  Adopt(fd, false);
  std::memcpy(buffer_.get(), bytes.data(), bytes.size());
  end_ = bytes.size();
  // The whole file is in the buffer: its end follows.
  endOfFile_ = true;
  return true;
}

bool TextFile::OpenUnnamedAt(const DirectoryHandle& directory) {
  Reset();
  if (directory.Fd() < 0 || InjectedFailure(FileOperation::Create)) return false;
  // Opening "." with O_TMPFILE makes the file in the directory itself; without O_EXCL it can still
  // be linked to a name later.
  const int fd = openat(directory.Fd(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // Whatever the umask, as a new file made by name.
  if (fchmod(fd, 0600) != 0) {
    close(fd);
    return false;
  }
  Adopt(fd, true);
  return true;
}

int TextFile::Release() {
  if (fd_ < 0) return -1;
  if (writing_) Flush();
  // Handing over a written file counts as its close, so a failure injected for Close is reported
  // here too.
  if (writing_ && InjectedFailure(FileOperation::Close)) error_ = true;
  if (error_) {
    Close();
    return -1;
  }
  const int fd = fd_;
  fd_ = -1;
  writing_ = false;
  begin_ = 0;
  end_ = 0;
  buffer_.reset();
  return fd;
}

// Called when all buffered bytes are used, as it overwrites them. Once the end or an error has
// been met, it fails without reading again.
bool TextFile::FillReadBuffer() {
  begin_ = 0;
  end_ = 0;
  if (endOfFile_ || error_) return false;
  for (;;) {
    ssize_t got = read(fd_, buffer_.get(), kBufferSize);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error_ = true;
      return false;
    }
    if (got == 0) {
      endOfFile_ = true;
      return false;
    }
    end_ = static_cast<size_t>(got);
    return true;
  }
}

int TextFile::ReadTranslated() {
  if (begin_ == end_ && !FillReadBuffer()) return -1;
  char c = buffer_[begin_++];
  if (c == '\r') {
    // The CR may be the last buffered byte and its LF the first of the next read: with the CR at
    // byte 65535 of a full buffer, the refill puts the LF at index 0 and the pair still gives one
    // "\n". The CR is already in c, so the refill may overwrite it. When nothing follows, the CR
    // stands alone.
    if (begin_ == end_ && !FillReadBuffer()) return '\r';
    if (buffer_[begin_] == '\n') {
      ++begin_;
      return '\n';
    }
  }
  return static_cast<unsigned char>(c);
}

bool TextFile::ReadLine(char* buffer, size_t capacity, size_t* read) {
  if (read != nullptr) *read = 0;
  if (fd_ < 0 || writing_ || buffer == nullptr || capacity < 2) {
    if (buffer != nullptr && capacity > 0) buffer[0] = '\0';
    return false;
  }
  size_t length = 0;
  // One place is kept for the terminator. With capacity 5, the line "abcdef\n" comes as "abcd" and
  // then "ef\n"; a caller knows a line is complete by its "\n".
  while (length + 1 < capacity) {
    if (begin_ == end_ && !FillReadBuffer()) break;
    // The bytes up to the line's end (or the room left) are taken at once; a CR is where the
    // buffered bytes may not be taken as they are.
    const size_t room = capacity - 1 - length;
    const size_t available = std::min(end_ - begin_, room);
    const char* start = buffer_.get() + begin_;
    const char* newline = static_cast<const char*>(std::memchr(start, '\n', available));
    const char* stop = newline != nullptr ? newline : start + available;
    const char* cr = static_cast<const char*>(std::memchr(start, '\r', static_cast<size_t>(stop - start)));
    const char* plainEnd = cr != nullptr ? cr : stop;
    const size_t plain = static_cast<size_t>(plainEnd - start);
    std::memcpy(buffer + length, start, plain);
    length += plain;
    begin_ += plain;
    if (cr != nullptr) {
      // CR LF reads as LF, a CR alone as itself.
      const int c = ReadTranslated();
      // c cannot be -1, since the CR just found is still unread in the buffer. It was sought only
      // within the room left, so there is a place for this character.
      buffer[length++] = static_cast<char>(c);
      if (c == '\n') break;
      continue;
    }
    if (newline != nullptr) {
      buffer[length++] = '\n';
      ++begin_;
      break;
    }
  }
  buffer[length] = '\0';
  if (read != nullptr) *read = length;
  // Text gathered before the end of the file or a read error is still returned as true; the next
  // call then returns false.
  return length > 0;
}

bool TextFile::PutBytes(const char* data, size_t size) {
  while (size > 0) {
    // A full buffer is flushed only when more bytes come, so data that exactly fills it waits for
    // the next call, Flush or Close. Larger data goes through in parts of at most 65536 bytes.
    if (end_ == kBufferSize && !Flush()) return false;
    size_t room = kBufferSize - end_;
    size_t part = size < room ? size : room;
    std::memcpy(buffer_.get() + end_, data, part);
    end_ += part;
    data += part;
    size -= part;
  }
  return true;
}

bool TextFile::Write(const char* text) {
  if (fd_ < 0 || !writing_ || text == nullptr) return false;
  const char* start = text;
  // Runs between line ends are passed on whole: "a\nb" becomes three calls, with "a", CR LF and
  // "b". A CR already in the text is kept as it is.
  for (const char* cursor = text;; ++cursor) {
    if (*cursor != '\n' && *cursor != '\0') continue;
    if (!PutBytes(start, static_cast<size_t>(cursor - start))) return false;
    if (*cursor == '\0') break;
    if (!PutBytes("\r\n", 2)) return false;
    start = cursor + 1;
  }
  return !error_;
}

bool TextFile::WriteRaw(const void* data, size_t size) {
  if (fd_ < 0 || !writing_ || (data == nullptr && size > 0)) return false;
  return PutBytes(static_cast<const char*>(data), size) && !error_;
}

bool TextFile::Printf(const char* format, ...) {
  if (fd_ < 0 || !writing_ || format == nullptr) return false;
  char small[512];
  va_list arguments;
  va_start(arguments, format);
  va_list again;
  // The first vsnprintf uses up arguments, so formatting again needs this copy. Up to 511
  // characters fit in small with the terminator; from 512 on the text is formatted a second time,
  // into large.
  va_copy(again, arguments);
  int length = std::vsnprintf(small, sizeof small, format, arguments);
  va_end(arguments);
  bool ok;
  if (length < 0) {
    error_ = true;
    ok = false;
  } else if (static_cast<size_t>(length) < sizeof small) {
    ok = Write(small);
  } else {
    std::vector<char> large(static_cast<size_t>(length) + 1);
    std::vsnprintf(large.data(), large.size(), format, again);
    ok = Write(large.data());
  }
  va_end(again);
  return ok;
}

bool TextFile::Flush() {
  if (fd_ < 0) return false;
  if (!writing_) return true;
  size_t written = 0;
  while (written < end_) {
    ssize_t put = InjectedFailure(FileOperation::Write) ? -1 : write(fd_, buffer_.get() + written, end_ - written);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      // The unwritten text is dropped: the file is already incomplete and this is reported.
      error_ = true;
      end_ = 0;
      return false;
    }
    written += static_cast<size_t>(put);
  }
  end_ = 0;
  return !error_;
}

bool TextFile::Sync() {
  if (fd_ < 0) return false;
  // Buffered text has to reach the file first, as fsync knows nothing of buffer_.
  if (!Flush()) return false;
  if (writing_ && (InjectedFailure(FileOperation::Sync) || fsync(fd_) != 0)) {
    error_ = true;
    return false;
  }
  return true;
}

bool TextFile::Close() {
  // Closing again repeats the earlier result, because error_ outlives the descriptor.
  if (fd_ < 0) return !error_;
  const bool written = writing_;
  if (written) Flush();
  // fd_ is given up even when close fails: Linux has freed the number by then, and a second close
  // could hit a file opened since.
  if (close(fd_) != 0 || (written && InjectedFailure(FileOperation::Close))) error_ = true;
  fd_ = -1;
  writing_ = false;
  begin_ = 0;
  end_ = 0;
  // What was read through is kept for the next file read; what wrote goes.
  if (written) buffer_.reset();
  return !error_;
}

std::shared_ptr<const void> TextFile::CloseLater() {
  if (fd_ < 0 || writing_) {
    Close();
    return nullptr;
  }
  auto owner = std::make_shared<const HeldDescriptor>(fd_);
  // Cleared without a close, since owner now has the descriptor. The buffer stays here for the
  // next file.
  fd_ = -1;
  begin_ = 0;
  end_ = 0;
  return owner;
}
