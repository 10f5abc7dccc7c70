#include "engine/DirectoryAhead.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

#include "engine/CaseTwins.h"
#include "engine/FileRecord.h"
#include "engine/NameOrder.h"
#include "engine/ReleaseLater.h"
#include "engine/Reporter.h"
#include "platform/files/FileTimeSteps.h"
#include "platform/files/PathWalk.h"
#include "platform/files/StorableNames.h"
#include "platform/files/WholeFileReader.h"
#include "platform/system/OpenFileLimit.h"
#include "platform/system/SpinThenLock.h"
#include "platform/system/StringCompare.h"

namespace {

// Idle listers are woken when at least this many directories wait to be listed.
constexpr size_t kListersWokenTogether = 16;
// The lister reads a directory's files itself when they come from the cache, are each smaller
// than kReadHereSize and number at most kMostFilesReadHere. The files of a bigger directory are
// spread over the readers, so that the run, which needs them in order, does not wait for one
// thread to read them all.
constexpr uint64_t kReadHereSize = 256 * 1024;
constexpr size_t kMostFilesReadHere = 16;

// The plain files the run will read in a directory so listed, sorted as the run sorts them, and
// its subdirectories in the order the path list takes them. Names the run leaves out (twins,
// hidden names) are left out here too; the store's own files are the run's to leave out, and a
// read ahead of one is only dropped; links are left to the run, which must look at what they
// lead to.
void SortOut(const std::vector<DirectoryEntry>& entries, std::vector<const DirectoryEntry*>* files,
             std::vector<const DirectoryEntry*>* subdirectories) {
  const CaseTwins fileTwins(entries, IsFileEntry);
  const CaseTwins directoryTwins(entries, IsDirectoryEntry);
  std::vector<std::pair<std::string, const DirectoryEntry*>> sortedFiles;
  std::vector<std::pair<std::string, const DirectoryEntry*>> sortedDirectories;
  for (const DirectoryEntry& entry : entries) {
    if (!IsLookedAtName(entry.name) || !IsStorableDirectoryName(entry.name)) continue;
    std::string lower = LowerCasedAZ(entry.name);
    if (entry.kind == EntryKind::RegularFile) {
      if (fileTwins.Has(lower)) continue;
      sortedFiles.emplace_back(std::move(lower), &entry);
    } else if (entry.kind == EntryKind::Directory && subdirectories != nullptr) {
      if (directoryTwins.Has(lower)) continue;
      // A path's subdirectories follow it in the path list sorted as their paths sort.
      sortedDirectories.emplace_back(lower + '\\', &entry);
    }
  }
  std::sort(sortedFiles.begin(), sortedFiles.end(),
            [](const auto& a, const auto& b) { return NameOrder(a.first.c_str(), b.first.c_str()) < 0; });
  std::sort(sortedDirectories.begin(), sortedDirectories.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& file : sortedFiles) files->push_back(file.second);
  if (subdirectories == nullptr) return;
  for (const auto& directory : sortedDirectories) subdirectories->push_back(directory.second);
}

std::atomic<size_t> listingsMadeInProcess{0};

DirectoryListing CalledOff() {
  DirectoryListing listing;
  listing.incomplete = true;
  listing.calledOff = true;
  return listing;
}

}  // namespace

size_t DirectoryAhead::ListingsMadeAheadInProcess() { return listingsMadeInProcess.load(std::memory_order_relaxed); }

size_t DirectoriesAheadAllowed(unsigned readers) {
  // Each directory waiting for the run holds a descriptor, each reader a file and each lister a
  // second descriptor of the directory it lists: what is left once the run has what it needs
  // for its walk, its stored files and the window.
  const size_t limit = OpenFileLimit();
  const size_t taken = kDescriptorsKeptForTheRun + 2 * size_t{readers};
  if (limit <= taken) return 0;
  return std::min(kMostDirectoriesAheadOfTheRun, (limit - taken) / 2);
}

FilesReadAhead::FilesReadAhead(ReaderPool& readers, std::vector<File> files, std::shared_ptr<std::atomic<bool>> arrived)
    : readers_(readers), arrived_(std::move(arrived)), files_(std::move(files)) {}

FilesReadAhead::~FilesReadAhead() {
  for (const File& file : files_) {
    if (file.ticket != nullptr) readers_.Drop(file.ticket);
  }
}

ReaderPool::Ticket FilesReadAhead::Take(const FileRecord& slot) {
  if (slot.throughLink) return nullptr;
  size_t at = next_;
  if (at >= files_.size() || files_[at].listedName != slot.listedName.c_str()) {
    if (byName_.empty()) {
      byName_.reserve(files_.size());
      for (size_t k = 0; k < files_.size(); ++k) byName_.emplace(files_[k].listedName, k);
    }
    const auto found = byName_.find(slot.listedName.str());
    if (found == byName_.end()) return nullptr;
    at = found->second;
  }
  next_ = at + 1;
  File& file = files_[at];
  ReaderPool::Ticket ticket = std::move(file.ticket);
  if (ticket == nullptr) return nullptr;  // taken already
  if (file.identity == slot.listedIdentity) return ticket;
  // Another file than the one read ahead has the name now.
  readers_.Drop(ticket);
  return nullptr;
}

bool FilesReadAhead::TakeKeptFile(const std::string& listedName, const FileIdentity& identity, int* fd,
                                  std::string* bytes) {
  for (const File& file : files_) {
    if (file.listedName == listedName && file.identity == identity && file.ticket != nullptr) {
      return ReaderPool::TakeKeptFile(file.ticket, fd, bytes);
    }
  }
  return false;
}

DirectoryAhead::DirectoryAhead(ReaderPool& readers, const std::vector<std::string>& listedPaths, bool recursive,
                               unsigned listers, LookAheadOptions options, ReleaseLater* released)
    : readers_(readers),
      released_(released),
      recursive_(recursive),
      directoriesAhead_(std::max<size_t>(DirectoriesAheadAllowed(readers.Readers()), 1)),
      runBuffer_(ReaderPool::kWorkerBufferSize),
      options_(std::move(options)) {
  for (const std::string& path : listedPaths) {
    auto item = std::make_shared<Item>();
    item->drivePath = path;
    items_.push_back(item);
    item->position = std::prev(items_.end());
    item->inItems = true;
  }
  for (unsigned k = 0; k < listers; ++k) {
    if (!listers_.Start([this] { List(); })) break;
  }
}

DirectoryAhead::~DirectoryAhead() {
  Items dropped;
  // Listings under way end at their next entry: nobody waits for them any more.
  callOff_.store(true, std::memory_order_relaxed);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    dropped.swap(items_);
    // A lister still listing publishes into nothing.
    for (const std::shared_ptr<Item>& item : dropped) item->inItems = false;
  }
  work_.notify_all();
  listers_.JoinAll();
}

DirectoryAhead::Items::iterator DirectoryAhead::NextToList() {
  if (filesAhead_ >= kMostFilesAhead || entriesAhead_ >= kMostEntriesAhead) return items_.end();
  size_t position = 0;
  for (auto at = items_.begin(); at != items_.end() && position < directoriesAhead_; ++at, ++position) {
    if ((*at)->state == State::Waiting) return at;
  }
  return items_.end();
}

size_t DirectoryAhead::ListableCount(size_t enough) const {
  if (filesAhead_ >= kMostFilesAhead || entriesAhead_ >= kMostEntriesAhead) return 0;
  size_t listable = 0;
  size_t position = 0;
  for (auto at = items_.begin(); at != items_.end() && position < directoriesAhead_ && listable < enough;
       ++at, ++position) {
    if ((*at)->state == State::Waiting) ++listable;
  }
  return listable;
}

size_t DirectoryAhead::ListedAhead() const {
  size_t listed = 0;
  for (auto at = items_.begin(); at != items_.end() && listed < directoriesAhead_; ++at) {
    if ((*at)->state != State::Listed) break;
    ++listed;
  }
  return listed;
}

void DirectoryAhead::List() {
  std::vector<unsigned char> buffer(ReaderPool::kWorkerBufferSize);
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    Items::iterator next = items_.end();
    ++idleListers_;
    work_.wait(lock, [&] { return stopping_ || (next = NextToList()) != items_.end(); });
    --idleListers_;
    if (stopping_) return;
    const std::shared_ptr<Item> item = *next;
    item->state = State::Listing;
    const Directory parent = std::move(item->parent);
    // The run wakes one lister; each wakes the next while there is more to list, so that the
    // run's thread pays for one wake-up, not one per lister.
    const bool wakeAnother = idleListers_ > 0 && NextToList() != items_.end();
    lock.unlock();
    if (wakeAnother) work_.notify_one();

    Directory directory;
    std::vector<std::shared_ptr<Item>> subdirectories;
    try {
      if (parent == nullptr) {
        directory = OpenDriveDirectory(item->drivePath);
      } else {
        directory = OpenChildDirectory(*parent, item->name.c_str());
        // The walk does not go onto another file system below a checked directory.
        if (directory && directory->Identity().device != parent->Identity().device) directory.reset();
      }
      if (options_.beforeListing) options_.beforeListing();
      if (directory) {
        ListItem(*item, directory, buffer.data(), ListingBounds{options_.listingBytes, &callOff_}, &subdirectories);
      }
      // What a lister could not list whole (too big, short of descriptors, called off) is not
      // the run's answer: the run lists it itself.
      if (item->listing.incomplete) directory.reset();
    } catch (const std::bad_alloc&) {
      // Memory ran out here: the run lists the directory itself, and tells if it runs out too.
      directory.reset();
      subdirectories.clear();
      item->listing = DirectoryListing();
      item->files.reset();
      item->fileCount = 0;
    }
    if (directory) {
      listingsMadeAhead_.fetch_add(1, std::memory_order_relaxed);
      listingsMadeInProcess.fetch_add(1, std::memory_order_relaxed);
    }

    lock.lock();
    Publish(item, directory, std::move(subdirectories));
  }
}

void DirectoryAhead::ListItem(Item& item, const Directory& directory, unsigned char* buffer,
                              const ListingBounds& bounds, std::vector<std::shared_ptr<Item>>* subdirectories) {
  ReachedDirectory reached;
  reached.directory = directory;
  item.listing = ListReachedDirectory(reached, bounds);
  if (item.listing.incomplete) return;
  const uint64_t device = directory->Identity().device;

  std::vector<const DirectoryEntry*> files;
  std::vector<const DirectoryEntry*> directories;
  SortOut(item.listing.entries, &files, recursive_ ? &directories : nullptr);
  for (const DirectoryEntry* entry : directories) {
    // The walk does not enter another file system below a checked directory.
    if (entry->identity.device != device) continue;
    auto subdirectory = std::make_shared<Item>();
    subdirectory->parent = directory;
    subdirectory->parentIdentity = directory->Identity();
    subdirectory->name = entry->name;
    subdirectory->identity = entry->identity;
    subdirectory->identityKnown = true;
    subdirectories->push_back(std::move(subdirectory));
  }
  if (files.empty()) return;

  auto open = std::make_shared<OpenDirectory>();
  open->Hold(directory);
  auto arrived = std::make_shared<std::atomic<bool>>(false);
  const auto jobFor = [&](const DirectoryEntry& entry) {
    ReadJob job;
    job.directory = open;
    job.listedName = entry.name;
    job.listedSize = static_cast<uint32_t>(entry.size);
    job.listedIdentity = entry.identity;
    job.arrived = arrived;
    // The store matches its file's name without regard to A-Z case (and only a name without a
    // twin of another case reaches here); it takes the bytes only for the very file it listed.
    job.keepBytes = !options_.storeFileName.empty() && LowerCasedAZ(entry.name) == options_.storeFileName;
    return job;
  };
  // From the cache, a small file is read right here: handing it to a reader would cost more
  // than its read. Files from the disk, and big ones, go to the readers, to be read at once.
  const bool fromCache = !readers_.ReadingFromDevice() && files.size() <= kMostFilesReadHere;
  std::vector<ReadJob> jobs;
  std::vector<const DirectoryEntry*> submitted;
  // The first files only: those of a directory of very many files go to the readers as the run
  // comes to them, in batches, so that what waits ahead stays bounded.
  if (files.size() > kMostFilesAhead) files.resize(kMostFilesAhead);
  for (const DirectoryEntry* entry : files) {
    if (fromCache && entry->size < kReadHereSize) continue;  // read below
    jobs.push_back(jobFor(*entry));
    submitted.push_back(entry);
  }
  std::deque<ReaderPool::Ticket> tickets;
  readers_.Submit(jobs, tickets);
  // In the run's order, as the files were sorted: the big ones are read by the readers meanwhile.
  std::vector<FilesReadAhead::File> handed;
  handed.reserve(files.size());
  size_t submittedTaken = 0;
  for (const DirectoryEntry* entry : files) {
    ReaderPool::Ticket ticket;
    if (submittedTaken < submitted.size() && submitted[submittedTaken] == entry) {
      if (submittedTaken < tickets.size()) ticket = std::move(tickets[submittedTaken]);
      ++submittedTaken;
    } else {
      ticket = readers_.ReadNow(jobFor(*entry), buffer);
    }
    handed.push_back(FilesReadAhead::File{entry->name, entry->identity, std::move(ticket)});
  }
  item.fileCount = handed.size();
  item.files = std::make_shared<FilesReadAhead>(readers_, std::move(handed), std::move(arrived));
}

void DirectoryAhead::Publish(const std::shared_ptr<Item>& item, const Directory& opened,
                             std::vector<std::shared_ptr<Item>> subdirectories) {
  item->state = opened != nullptr ? State::Listed : State::Failed;
  if (opened != nullptr) {
    item->identity = opened->Identity();
    item->identityKnown = true;
    item->opened = opened;
    item->entryCount = item->listing.entries.size();
  } else {
    item->files.reset();
    item->fileCount = 0;
  }
  const size_t subdirectoryCount = subdirectories.size();
  // Unless the run has passed it meanwhile.
  if (item->inItems) {
    filesAhead_ += item->fileCount;
    entriesAhead_ += item->entryCount;
    // A directory's tree comes directly after it.
    auto at = std::next(item->position);
    for (std::shared_ptr<Item>& subdirectory : subdirectories) {
      at = std::next(items_.insert(at, subdirectory));
      subdirectory->position = std::prev(at);
      subdirectory->inItems = true;
    }
  }
  if (awaited_ == item.get()) awaitedBy_->WakeRunThread();
  // Its subdirectories may be listed now, by as many idle listers as there are of them.
  for (size_t k = 0; k < std::min(subdirectoryCount, idleListers_); ++k) work_.notify_one();
}

bool DirectoryAhead::AwaitListing(std::unique_lock<std::mutex>& lock, const Item& item, Reporter& reporter) {
  // Marked before the state is looked at, under the lock the lister publishes under: either the
  // listing is seen here or the lister sees the mark and wakes the loop.
  bool listed = true;
  for (;;) {
    awaited_ = &item;
    awaitedBy_ = &reporter;
    if (item.state != State::Listing) break;
    lock.unlock();
    reporter.WaitForTurn(kResultWaitTurnMs);
    lock.lock();
    // Abort or a signal: a listing that may take long is not waited for.
    if (reporter.StopRequested() && item.state == State::Listing) {
      listed = false;
      break;
    }
  }
  awaited_ = nullptr;
  return listed;
}

bool DirectoryAhead::ListingStands(const Item& item, const ReachedDirectory& reached) {
  if (item.opened == nullptr) return false;
  const DirectoryHandle& listed = *item.opened;
  // The listing shows the version the lister opened (or a later one): it stands for the
  // directory the run reached when that is the same version, and when no change could have hidden
  // in the same step of the file times as the last one before the listing began.
  return listed.OpenedVersion() == reached.version &&
         !ChangeMayHideLater(reached.version.changedNanoseconds, listed.OpenedAtNanoseconds(),
                             listed.ChangeTimeStep());
}

Directory DirectoryAhead::OpenedChild(const DirectoryHandle& parent, const std::string& name, Reporter& reporter) {
  const FileIdentity parentIdentity = parent.Identity();
  std::unique_lock<std::mutex> lock = SpinThenLock(mutex_);
  const auto at = std::find_if(items_.begin(), items_.end(), [&](const std::shared_ptr<Item>& item) {
    return item->drivePath.empty() && item->parentIdentity == parentIdentity && item->name == name;
  });
  if (at == items_.end()) return nullptr;
  const std::shared_ptr<Item> item = *at;
  // Being listed, its files may be read already: the run goes where they were read.
  if (!AwaitListing(lock, *item, reporter)) return nullptr;
  return item->state == State::Listed ? item->opened : nullptr;
}

DirectoryListing DirectoryAhead::ListingOf(const std::string& path, const ReachedDirectory& reached,
                                           Reporter& reporter, std::shared_ptr<FilesReadAhead>* files) {
  files->reset();
  if (reporter.StopRequested()) return CalledOff();
  if (!reached.directory) return ListReachedDirectory(reached);
  const FileIdentity identity = reached.directory->Identity();
  std::unique_lock<std::mutex> lock = SpinThenLock(mutex_);
  // A directory listed again (its parent changed) has a new guess of each subdirectory before
  // the old one: the one already listed is taken first, as its listing may still stand.
  auto at = std::find_if(items_.begin(), items_.end(), [&](const std::shared_ptr<Item>& item) {
    return item->state == State::Listed && item->identity == identity && ListingStands(*item, reached);
  });
  if (at == items_.end()) {
    at = std::find_if(items_.begin(), items_.end(), [&](const std::shared_ptr<Item>& item) {
      if (item->identityKnown) return item->identity == identity;
      // A listed path not yet opened is known by its path.
      return !item->drivePath.empty() && item->drivePath == path &&
             (item->state == State::Waiting || item->state == State::Listing);
    });
  }
  std::shared_ptr<Item> item;
  if (at != items_.end()) item = *at;
  // A listing under way is waited for; the window's messages are taken meanwhile.
  if (item != nullptr && !AwaitListing(lock, *item, reporter)) return CalledOff();
  if (item == nullptr || item->state != State::Listed || !(item->identity == identity) ||
      !ListingStands(*item, reached)) {
    // Not guessed, not begun, or not the directory the walk reached: listed here, and its
    // tree guessed from this listing.
    if (item == nullptr || item->state == State::Listed || item->state == State::Failed) {
      item = std::make_shared<Item>();
      at = items_.insert(at == items_.end() ? items_.begin() : at, item);
      item->position = at;
      item->inItems = true;
    }
    item->state = State::Listing;
    item->parent.reset();
    lock.unlock();
    std::vector<std::shared_ptr<Item>> subdirectories;
    ListItem(*item, reached.directory, runBuffer_.data(), ListingBounds{options_.runListingBytes, nullptr}, &subdirectories);
    ++listingsMadeByRun_;
    lock.lock();
    Publish(item, reached.directory, std::move(subdirectories));
  }

  // Every guess before this directory was wrong or is done with.
  Items taken;
  if (item->inItems) {
    const auto end = std::next(item->position);
    for (auto k = items_.begin(); k != end; ++k) {
      (*k)->inItems = false;
      if ((*k)->state != State::Listed) continue;
      filesAhead_ -= (*k)->fileCount;
      entriesAhead_ -= (*k)->entryCount;
    }
    taken.splice(taken.begin(), items_, items_.begin(), end);
  }
  *files = std::move(item->files);
  DirectoryListing listing = std::move(item->listing);
  if (released_ != nullptr) {
    for (std::shared_ptr<Item>& done : taken) released_->Add(std::move(done));
  }
  // The window moved on by a directory. Idle listers are woken once a good part of it is free
  // again (or nothing is left ahead of the run), not for every directory: a wake-up costs about
  // what listing a small directory does. One is woken; it wakes the others.
  bool wake = false;
  if (idleListers_ > 0 && idleListers_ == listers_.Count()) {
    const size_t together = std::min(kListersWokenTogether, directoriesAhead_ / 4 + 1);
    const size_t listable = ListableCount(together);
    wake = listable >= together || (listable > 0 && ListedAhead() == 0);
  }
  lock.unlock();
  if (wake) work_.notify_one();
  return listing;
}

unsigned ListersFor(const ReaderPool& readers) { return std::clamp(readers.Readers(), 2u, 16u); }
