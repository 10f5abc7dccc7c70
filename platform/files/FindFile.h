#pragma once

#include <cstdint>
#include <string>

#include "platform/files/StorableNames.h"
#include "platform/system/SystemTime.h"

/// One entry found by FindFile.
struct FindData {
  char name[kLongestName + 1];  ///< Name as on disk.
  unsigned attributes;  ///< kAttribute... bits.
  uint32_t size;        ///< Low 32 bits of the size in bytes.
  uint64_t fullSize;    ///< The whole size in bytes.
  uint16_t date;        ///< Last-write date, local time, DOS-packed.
  uint16_t time;        ///< Last-write time, local time, DOS-packed.
  bool throughLink;     ///< Reached through a symbolic link (a link to a regular file).
};

/// How much a search tells of each entry.
enum class FindDetail {
  Full,           ///< name, attributes, size and last-write time
  NamesAndKinds,  ///< name and the directory and hidden attributes only; size and time are 0,
                  ///< which spares reading the status of every plain file
};

/// Directory search with an attribute mask: the pattern is a drive-form directory followed by
/// "*.*", or by one exact name (matched without regard to A-Z case). An entry qualifies when its
/// hidden, system and directory attributes are all within the mask. Outside a drive root and
/// with the directory attribute in the mask, "." and ".." come first. Only directories and
/// regular files (also through a symbolic link to a regular file) are reported.
class FindFile {
 public:
  FindFile() = default;
  ~FindFile();
  FindFile(const FindFile&) = delete;
  FindFile& operator=(const FindFile&) = delete;

  /// Starts a search and yields its first entry; false when the directory cannot be read or
  /// nothing qualifies.
  bool First(const char* pattern, unsigned attributeMask, FindData* data,
             FindDetail detail = FindDetail::Full);
  /// Yields the next entry; false when there is none.
  bool Next(FindData* data);
  /// Ends the search (also done by the destructor and by the next First).
  void Close();
  /// Whether the last search met a directory it could not read whole: one that exists but
  /// could not be opened, listed or searched, or an entry that could not be examined. A missing
  /// directory, or an entry that vanished meanwhile, is not unreadable. Stays until the next
  /// First.
  bool Unreadable() const { return unreadable_; }

 private:
  bool NextFromDirectory(FindData* data);
  bool NextDotEntry(FindData* data);

  void* directory_ = nullptr;  // DIR*, kept opaque here.
  int directoryFd_ = -1;
  unsigned mask_ = 0;
  FindDetail detail_ = FindDetail::Full;
  int dotEntriesLeft_ = 0;
  bool singleName_ = false;
  bool singleDone_ = false;
  bool unreadable_ = false;
  std::string singleNameText_;
};

/// Packs a local date into the DOS date word: (year - 1980) * 512 + month * 32 + day.
uint16_t PackDosDate(int year, int month, int day);
/// Packs a time into the DOS time word: hour * 2048 + minute * 32 + second / 2.
uint16_t PackDosTime(int hour, int minute, int second);
/// Packs a local date and time, clamped to 1980-01-01 00:00:00 .. 2107-12-31 23:59:58.
void PackDosLocalDateTime(const LocalDateTime& when, uint16_t* date, uint16_t* time);
/// Converts seconds since the epoch to local time and packs it with clamping.
void PackDosDateTime(int64_t unixSeconds, uint16_t* date, uint16_t* time);
