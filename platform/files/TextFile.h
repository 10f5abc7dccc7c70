#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/DirectoryHandle.h"

/// How a text file is opened.
enum class TextMode {
  Read,      ///< Existing file, reading.
  Write,     ///< Truncate or create, writing.
  Append,    ///< Create when missing, writing at the end.
  CreateNew  ///< Create a file that must not exist yet; never follows a symbolic link.
};

/// One of the program's text files: CR LF line ends on disk, "\n" in memory.
class TextFile {
 public:
  TextFile() = default;
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  /// Opens the file of a drive-form path (an existing name found without regard to A-Z case
  /// when it is the only such name; a new file gets the name as given). The directory is
  /// reached as OpenParentOfDrivePath does, the file as OpenAt opens it.
  bool Open(const char* drivePath, TextMode mode);
  /// Opens the file name of an open directory: only a regular file, never through a link,
  /// never blocking on a pipe or device put in its place (reading as OpenRegularFileAt,
  /// writing as OpenForWritingAt: a new file gets mode 0600, an existing one keeps its mode).
  bool OpenAt(const DirectoryHandle& directory, const char* name, TextMode mode);
  /// Opens for reading the regular file name of directory that a listing has just shown as the
  /// file of identity (as OpenListedFileAt does): no other file put in its place is read.
  bool OpenListedAt(const DirectoryHandle& directory, const char* name, const FileIdentity& identity);
  /// Creates a new file without a name in directory, for writing (mode 0600): it vanishes when
  /// closed unless it has been given a name meanwhile. False, with errno, where the file system
  /// cannot make such a file (EOPNOTSUPP) or on any other failure to create it.
  bool OpenUnnamedAt(const DirectoryHandle& directory);
  /// Takes fd, a regular file open for reading, whose whole content is bytes, read from it just
  /// before: its text is read from bytes, with no read of the file. False (and fd closed) when
  /// fd is not open or bytes are more than the file's buffer holds.
  bool AdoptRead(int fd, const std::string& bytes);
  /// Reads at most capacity - 1 characters of translated text, up to and including the next
  /// "\n", and terminates them; false at the end of the file with nothing read, on error, and
  /// for a capacity below 2 (which could never make progress). length, when given, receives the
  /// number of characters read, which tells a NUL byte inside them from the terminator.
  bool ReadLine(char* buffer, size_t capacity, size_t* length = nullptr);
  /// Writes text with every "\n" written as CR LF; false on error.
  bool Write(const char* text);
  /// Writes size bytes exactly as they are (no line-end translation); false on error.
  bool WriteRaw(const void* data, size_t size);
  /// Writes printf-formatted text of any length, translated as by Write; false on error.
  bool Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  /// Writes the buffered text to the file; false on error.
  bool Flush();
  /// Flushes and forces the file's data to the disk; false on error.
  bool Sync();
  /// Flushes and closes; false when anything failed since the file was opened (see HadError).
  bool Close();
  /// Flushes and gives up the open file's descriptor without closing it, as a close would end the
  /// file; -1 (and the file closed) when anything failed since it was opened.
  int Release();
  /// Gives up a file open for reading as an object that closes it when it goes, so that the close
  /// (which can cost more than reading a small file) happens wherever that object goes; null when
  /// no file is open, or when it is open for writing (then it is closed here).
  std::shared_ptr<const void> CloseLater();
  /// Whether any read, write, flush, sync or close has failed since the file was opened.
  bool HadError() const { return error_; }
  /// Whether a file is open.
  bool IsOpen() const { return fd_ >= 0; }
  /// The open file's descriptor, or -1.
  int Descriptor() const { return fd_; }

 private:
  bool FillReadBuffer();
  int ReadTranslated();
  // Closes what is open and starts afresh; then Take makes fd, just opened without blocking (or
  // -1), the open file, and Adopt a descriptor that blocks already.
  void Reset();
  bool Take(int fd, TextMode mode);
  void Adopt(int fd, bool writing);
  bool PutBytes(const char* data, size_t size);

  int fd_ = -1;
  bool writing_ = false;
  bool error_ = false;
  bool endOfFile_ = false;
  std::unique_ptr<char[]> buffer_;
  size_t begin_ = 0;  // Reading: next unread byte of buffer_.
  size_t end_ = 0;    // Reading: end of valid bytes; writing: bytes waiting in buffer_.
};
