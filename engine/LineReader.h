#pragma once

#include <cstddef>
#include <memory>

#include "platform/files/TextFile.h"

/// Reads a stored text file strictly forward, line by line with a given capacity or character by
/// character, so that a line longer than a reader's capacity goes on where the reader stopped.
class LineReader {
 public:
  LineReader() = default;
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  /// Opens the text file of a drive-form path for reading; false when it cannot be opened.
  bool Open(const char* drivePath);
  /// Opens the text file name of an open directory for reading, as TextFile::OpenAt does.
  bool OpenAt(const DirectoryHandle& directory, const char* name);
  /// The same for a file a listing has just shown as the file of identity (TextFile::OpenListedAt).
  bool OpenListedAt(const DirectoryHandle& directory, const char* name, const FileIdentity& identity);
  /// Reads the text of bytes, the whole content of fd, a regular file open for reading that it
  /// takes (TextFile::AdoptRead).
  bool AdoptRead(int fd, const std::string& bytes);
  /// Closes the file; harmless when none is open.
  void Close();
  /// The same, but the file is closed when the object given goes (TextFile::CloseLater).
  std::shared_ptr<const void> CloseLater();
  /// Whether a file is open.
  bool IsOpen() const { return file_.IsOpen(); }
  /// Whether a read of the file failed (rather than reaching its end) since it was opened.
  bool ReadFailed() const { return readFailed_ || file_.HadError(); }

  /// Reads at most capacity - 1 characters, up to and including the next "\n", and terminates
  /// them (as fgets does); false at the end of the file with nothing read.
  bool ReadLine(char* buffer, size_t capacity);
  /// The next character without taking it, or -1 at the end of the file.
  int Peek();
  /// Takes the next character; -1 at the end of the file.
  int Get();

 private:
  bool Fill();

  TextFile file_;
  // Text read from the file but not yet taken; a piece ends a line when it holds "\n" or came
  // back shorter than asked (the last line, or a line cut at a NUL byte).
  char pending_[4096];
  size_t begin_ = 0;
  size_t end_ = 0;
  bool pieceEndsLine_ = false;
  bool atEnd_ = false;
  bool readFailed_ = false;
};
