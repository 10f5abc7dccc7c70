#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ReadDirectory.h"
#include "engine/ReaderPool.h"
#include "platform/files/DirectoryHandle.h"
#include "platform/system/WorkerThreads.h"

class Reporter;
struct FileRecord;

/// The plain files of a directory listed ahead of the run, handed to the readers as soon as the
/// listing showed them. What the run does not take is dropped with it.
class FilesReadAhead {
 public:
  /// One file handed over: its listed name and identity, and its ticket.
  struct File {
    std::string listedName;
    FileIdentity identity;
    ReaderPool::Ticket ticket;
  };

  /// arrived: the flag the files' jobs carry, set by Arrive.
  FilesReadAhead(ReaderPool& readers, std::vector<File> files, std::shared_ptr<std::atomic<bool>> arrived);
  /// Drops the files not taken.
  ~FilesReadAhead();
  FilesReadAhead(const FilesReadAhead&) = delete;
  FilesReadAhead& operator=(const FilesReadAhead&) = delete;

  /// The ticket of the file of slot, taken out, when it was handed over as the very file the
  /// run's listing shows (same name, same identity, not through a link); null otherwise.
  ReaderPool::Ticket Take(const FileRecord& slot);
  /// The run has come to the directory: a file read from now on needs no second look.
  void Arrive() { arrived_->store(true, std::memory_order_release); }

 private:
  ReaderPool& readers_;
  std::shared_ptr<std::atomic<bool>> arrived_;
  std::unordered_map<std::string, File> byName_;
};

/// Lists the directories a run is about to check on worker threads, ahead of the run, and hands
/// their plain files to the readers at once, so that the disk and every core work on the next
/// directories while the run compares and stores the current one. Ahead means guessed: the
/// directories are taken in the order the run will take them when nothing changes (the listed
/// paths, each followed by its tree in path-list order), and a directory the run reaches is
/// matched by its identity, never by its name. Nothing is reported and nothing is written from
/// here: the run itself tells what a listing found, in its own order, and lists a directory
/// itself when no listing is ready for it. Bounded: at most kMostDirectoriesAhead directories
/// (fewer when the process may hold only few files open) and about kMostFilesAhead files wait
/// for the run.
class DirectoryAhead {
 public:
  static constexpr size_t kMostDirectoriesAhead = 256;
  static constexpr size_t kMostFilesAhead = 4096;

  /// listedPaths: the run's paths in drive form, in their order; recursive: whether the trees
  /// below them are checked too. listers: threads that list.
  DirectoryAhead(ReaderPool& readers, const std::vector<std::string>& listedPaths, bool recursive,
                 unsigned listers);
  /// Drops everything not taken and waits for the listers to end.
  ~DirectoryAhead();
  DirectoryAhead(const DirectoryAhead&) = delete;
  DirectoryAhead& operator=(const DirectoryAhead&) = delete;

  /// The listing of the directory the walk has reached for path: the one made ahead of the run
  /// for the same directory when there is one (waited for while a lister is at it, the window's
  /// messages taken meanwhile), otherwise one made now. *files receives the files already handed
  /// to the readers (null when none). The guesses before this directory are dropped.
  /// The subdirectory name of parent as a lister opened it (waited for while a lister is at it),
  /// or null when none did.
  Directory OpenedChild(const DirectoryHandle& parent, const std::string& name, Reporter& reporter);

  DirectoryListing ListingOf(const std::string& path, const ReachedDirectory& reached, Reporter& reporter,
                             std::shared_ptr<FilesReadAhead>* files);

 private:
  enum class State { Waiting, Listing, Listed, Failed };
  struct Item {
    std::string drivePath;  // a listed path: reached from its drive
    Directory parent;       // a subdirectory: opened by name in its parent
    FileIdentity parentIdentity;
    std::string name;
    Directory opened;       // once listed
    State state = State::Waiting;
    bool identityKnown = false;  // a subdirectory's from its parent's listing
    FileIdentity identity;
    DirectoryListing listing;
    std::shared_ptr<FilesReadAhead> files;
    size_t fileCount = 0;
  };
  using Items = std::list<std::shared_ptr<Item>>;

  void List();
  // Under the mutex: the next item a lister may take, or end().
  Items::iterator NextToList();
  // Under the mutex: how many items a lister may take now, and how many are listed and waiting
  // for the run at the front.
  size_t ListableCount() const;
  size_t ListedAhead() const;
  // Lists item's directory (not under the mutex): its listing and files, and its subdirectories.
  // buffer: kWorkerBufferSize bytes for the small files read while listing.
  void ListItem(Item& item, const Directory& directory, unsigned char* buffer,
                std::vector<std::shared_ptr<Item>>* subdirectories);
  // Under the mutex (held by lock): takes the window's messages, waiting in the message loop,
  // until item is no longer being listed; the lister that publishes it wakes the loop.
  void AwaitListing(std::unique_lock<std::mutex>& lock, const Item& item, Reporter& reporter);
  // Under the mutex: item is listed (or could not be opened), its tree put after it.
  void Publish(const std::shared_ptr<Item>& item, const Directory& opened,
               std::vector<std::shared_ptr<Item>> subdirectories);

  ReaderPool& readers_;
  const bool recursive_;
  const size_t directoriesAhead_;
  std::vector<unsigned char> runBuffer_;  // for the directories the run lists itself
  std::mutex mutex_;
  std::condition_variable work_;
  Items items_;  // in the order the run is expected to take them
  size_t filesAhead_ = 0;
  size_t idleListers_ = 0;
  const Item* awaited_ = nullptr;  // the item the run's thread waits for
  Reporter* awaitedBy_ = nullptr;  // woken when awaited_ is listed
  bool stopping_ = false;
  WorkerThreads listers_;
};

/// How many threads list ahead for readers: as many as there are readers, since a lister also
/// reads the small files of the directories it lists while they come from the cache.
unsigned ListersFor(const ReaderPool& readers);
