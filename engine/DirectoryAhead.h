#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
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

class ReleaseLater;
class Reporter;
class RunProgress;
struct FileRecord;


/// How many directories may wait ahead of a run with this many readers, within the files the
/// process may hold open; 0 (nothing is listed ahead) when the process may hold only few.
size_t DirectoriesAheadAllowed(unsigned readers);

/// How the look-ahead lists, where tests want it otherwise.
struct LookAheadOptions {
  /// The most memory the listing of one directory made ahead may take.
  size_t listingBytes = size_t{8} << 20;
  /// The most the run's own listing of one directory may take.
  size_t runListingBytes = kListingBudget;
  /// The name of the store's own file in every directory (its check file), A-Z in lower case,
  /// whose bytes are kept when its lister reads it; empty for none.
  std::string storeFileName;
  /// Called by a lister before each listing it begins, outside every lock: tests hold listers
  /// there to meet the run in a chosen state.
  std::function<void()> beforeListing;
};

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

  /// files: in the order the run takes them when nothing changed. arrived: the flag the files'
  /// jobs carry, set by Arrive.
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
  /// How many files were handed over.
  size_t Count() const { return files_.size(); }
  /// The descriptor and bytes kept of the file handed over as listedName, the file of identity,
  /// when they still are its content (ReaderPool::TakeKeptFile); its ticket stays for the run.
  bool TakeKeptFile(const std::string& listedName, const FileIdentity& identity, int* fd, std::string* bytes);

 private:
  ReaderPool& readers_;
  std::shared_ptr<std::atomic<bool>> arrived_;
  // Most often the run asks for the files in their order; byName_ is made at the first other ask.
  std::vector<File> files_;
  size_t next_ = 0;
  std::unordered_map<std::string, size_t> byName_;
};

/// Lists the directories a run is about to check on worker threads, ahead of the run, and hands
/// their plain files to the readers at once, so that the disk and every core work on the next
/// directories while the run compares and stores the current one. Ahead means guessed: the
/// directories are taken in the order the run will take them when nothing changes (the listed
/// paths, each followed by its tree in path-list order), and a directory the run reaches is
/// matched by its identity, never by its name. A listing made ahead is a prefetch: the run takes
/// it only when the directory it reaches is provably the same version (identity and change time
/// unchanged, and not changed within a step of the file times before the listing began);
/// otherwise it lists the directory itself. Nothing is reported and nothing is written from
/// here: the run itself tells what a listing found, in its own order. Bounded: at most
/// kMostDirectoriesAhead directories (fewer when the process may hold only few files open),
/// about kMostFilesAhead files and kMostEntriesAhead listed entries wait for the run, and a
/// directory whose listing would take more than LookAheadOptions::listingBytes is left to the run.
class DirectoryAhead {
 public:
  static constexpr size_t kMostDirectoriesAhead = kMostDirectoriesAheadOfTheRun;
  static constexpr size_t kMostFilesAhead = 4096;
  static constexpr size_t kMostEntriesAhead = 32768;



  /// listedPaths: the run's paths in drive form, in their order; recursive: whether the trees
  /// below them are checked too. listers: threads that list. released, when given, takes what the
  /// run is done with.
  DirectoryAhead(ReaderPool& readers, const std::vector<std::string>& listedPaths, bool recursive,
                 unsigned listers, LookAheadOptions options = LookAheadOptions(), ReleaseLater* released = nullptr);
  /// Drops everything not taken and waits for the listers to end.
  ~DirectoryAhead();
  DirectoryAhead(const DirectoryAhead&) = delete;
  DirectoryAhead& operator=(const DirectoryAhead&) = delete;

  /// The subdirectory name of parent as a lister opened it (waited for while a lister is at it),
  /// or null when none did or the run is to stop.
  Directory OpenedChild(const DirectoryHandle& parent, const std::string& name, Reporter& reporter);

  /// The listing of the directory the walk has reached for path: the one made ahead of the run
  /// for the same directory when it still stands (waited for while a lister is at it, the
  /// window's messages taken meanwhile), otherwise one made now. *files receives the files
  /// already handed to the readers (null when none). The guesses before this directory are
  /// dropped. When the run is to stop, no listing is made or waited for: it is called off.
  DirectoryListing ListingOf(const std::string& path, const ReachedDirectory& reached, Reporter& reporter,
                             std::shared_ptr<FilesReadAhead>* files);

  /// How many listings the listers of this look-ahead, and of every look-ahead of the process,
  /// have made: for tests that wait for the look-ahead before they change the tree.
  size_t ListingsMadeAhead() const { return listingsMadeAhead_.load(std::memory_order_relaxed); }
  static size_t ListingsMadeAheadInProcess();
  /// How many directories the run's thread has listed itself, through ListingOf.
  size_t ListingsMadeByRun() const { return listingsMadeByRun_; }


 private:
  // Failed: could not be opened or listed here (gone, unreadable, too big, out of memory): the
  // run lists it itself.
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
    size_t entryCount = 0;  // counted in the window while it waits for the run
    // Where it is in items_, while it is there: a listing is published without a search.
    std::list<std::shared_ptr<Item>>::iterator position;
    bool inItems = false;
  };
  using Items = std::list<std::shared_ptr<Item>>;

  void List();
  // Under the mutex: the next item a lister may take, or end().
  Items::iterator NextToList();
  // Under the mutex: how many items a lister may take now (counted up to enough), and how many
  // are listed and waiting for the run at the front.
  size_t ListableCount(size_t enough) const;
  size_t ListedAhead() const;
  // Lists item's directory (not under the mutex): its listing and files, and its subdirectories.
  // buffer: kWorkerBufferSize bytes for the small files read while listing.
  void ListItem(Item& item, const Directory& directory, unsigned char* buffer, const ListingBounds& bounds,
                std::vector<std::shared_ptr<Item>>* subdirectories);
  // Under the mutex (held by lock): takes the window's messages, waiting in the message loop,
  // until item is no longer being listed; the lister that publishes it wakes the loop. False
  // when the run is to stop first.
  bool AwaitListing(std::unique_lock<std::mutex>& lock, const Item& item, Reporter& reporter);
  // Whether the listing of item, made ahead, is of the version of the directory the run reached.
  static bool ListingStands(const Item& item, const ReachedDirectory& reached);
  // Under the mutex: item is listed (or could not be opened), its tree put after it.
  void Publish(const std::shared_ptr<Item>& item, const Directory& opened,
               std::vector<std::shared_ptr<Item>> subdirectories);

  ReaderPool& readers_;
  ReleaseLater* const released_;
  const bool recursive_;
  const size_t directoriesAhead_;
  std::vector<unsigned char> runBuffer_;  // for the directories the run lists itself
  const LookAheadOptions options_;
  std::atomic<bool> callOff_{false};  // set once: listings under way end
  std::atomic<size_t> listingsMadeAhead_{0};
  size_t listingsMadeByRun_ = 0;  // the run's thread alone
  std::mutex mutex_;
  std::condition_variable work_;
  // Guarded by mutex_ (an item's listing, files and opened handle are written by the one lister
  // that has it in state Listing, and read by the run's thread once it is Listed):
  Items items_;  // in the order the run is expected to take them
  size_t filesAhead_ = 0;
  size_t entriesAhead_ = 0;
  size_t idleListers_ = 0;
  const Item* awaited_ = nullptr;  // the item the run's thread waits for
  RunProgress* awaitedBy_ = nullptr;  // woken when awaited_ is listed
  bool stopping_ = false;
  // Last, so that the threads start when everything else is made and end before it goes.
  WorkerThreads listers_;
};

/// How many threads list ahead for readers: as many as there are readers, since a lister also
/// reads the small files of the directories it lists while they come from the cache.
unsigned ListersFor(const ReaderPool& readers);
