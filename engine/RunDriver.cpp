#include "engine/RunDriver.h"

#include <memory>
#include <string>

#include "engine/DirectoryAhead.h"
#include "engine/DirectoryFiles.h"
#include "engine/DirectoryWalk.h"
#include "engine/FileTable.h"
#include "engine/PathComparison.h"
#include "engine/PathQueue.h"
#include "engine/ReadDirectory.h"
#include "engine/ReaderPool.h"
#include "engine/RecordStore.h"
#include "engine/ReleaseLater.h"
#include "engine/Reporter.h"
#include "engine/SortFileTable.h"
#include "platform/system/SystemTime.h"

namespace {
// The store lets go through the run's releaser while the run goes, and no longer once it ends.
class StoreReleasing {
 public:
  StoreReleasing(RecordStore& store, ReleaseLater* released) : store_(store) { store_.ReleaseThrough(released); }
  StoreReleasing(const StoreReleasing&) = delete;
  StoreReleasing& operator=(const StoreReleasing&) = delete;
  ~StoreReleasing() { store_.ReleaseThrough(nullptr); }

 private:
  RecordStore& store_;
};


// The records kept from one directory to the next; a directory of more files makes its own and
// lets them go when it is done.
constexpr unsigned kRecordsKept = 65536;

// Listing ahead is worth its threads only with room for a few directories.
constexpr size_t kFewestDirectoriesAhead = 4;

// Hands what object holds to the releaser when it goes out of scope (where there is one).
class HandedToReleaser {
 public:
  HandedToReleaser(ReleaseLater* released, std::shared_ptr<FilesReadAhead>& object)
      : released_(released), object_(object) {}
  ~HandedToReleaser() {
    if (released_ != nullptr && object_ != nullptr) released_->Add(std::move(object_));
  }
  HandedToReleaser(const HandedToReleaser&) = delete;
  HandedToReleaser& operator=(const HandedToReleaser&) = delete;

 private:
  ReleaseLater* const released_;
  std::shared_ptr<FilesReadAhead>& object_;
};

// One pass of the main loop over the path just taken, its directory reached. Returns whether the
// run is to stop.
bool CheckPath(const RunContext& run, const std::string& current, const ReachedDirectory& reached,
               DirectoryListing listed, std::shared_ptr<FilesReadAhead> readAhead, DirectoryWalk& walk) {
  Reporter& reporter = run.reporter;
  RecordStore& store = run.store;
  std::vector<DirectoryEntry> entries;
  DirectoryScan scan = ReadDirectory(reporter, run.table, current.c_str(),
                                     store.NamesIn(current.c_str(), reached.directory.get()), reached,
                                     std::move(listed), &entries);
  scan.readAhead = std::move(readAhead);
  // The files read ahead, made by a lister and the readers, are let go by the releaser when the
  // directory is done: freed here, they could wait for the allocator's locks of those threads.
  const HandedToReleaser releasedAtEnd(run.released, scan.readAhead);
  walk.Listed(std::move(entries));
  SortFileTable(run.table, scan.entryCount);
  if (scan.unreadable) {
    store.KeepStoredData(current.c_str());
    return false;
  }
  const PathStoredData state = store.FindStoredData(current.c_str(), scan);
  if (!state.old) {
    if (scan.entryCount == 0) return false;
    reporter.Report(ResultNew, (current + "*.*").c_str(), scan.realPath.empty() ? nullptr : scan.realPath.c_str());
    reporter.SetStatus(("Processing New path " + current).c_str());
    RecordNewPath(run, current.c_str(), scan);
    return false;
  }
  reporter.SetStatus(("Updating old path " + current).c_str());
  return CompareOldPath(run, current.c_str(), scan, state);
}

// A directory the walk does not enter (a twin, another file system) keeps its stored data and
// that of the tree below it, which is not taken either.
void KeepUnentered(const RunContext& run, const std::string& current) {
  run.store.KeepStoredData(current.c_str());
}

// Only the run's own listing of a directory it holds open, read whole, gives its subdirectories:
// what is below a directory it could not read is not taken, so that its stored data is kept.
void ExpandFromOwnListing(PathQueue& paths, const std::string& current, const ReachedDirectory& reached,
                          const DirectoryListing& listed) {
  static const DirectoryListing kNothing;
  if (reached.directory != nullptr && !listed.incomplete) {
    paths.Expand(current.c_str(), reached.directory, listed);
  } else {
    paths.Expand(current.c_str(), Directory(), kNothing);
  }
}

}  // namespace

void RunCheck(const RunContext& context, PathQueue& paths, bool recursive, RunOutcome& outcome) {
  // Files are read ahead on worker threads, unless the settings or the machine ask for one stream.
  const std::string firstPath = paths.Count() > 0 ? paths.PathAt(0) : std::string();
  const std::unique_ptr<ReaderPool> readers =
      StartReaders(RunReaderPolicy(context.settings.readers, firstPath), context.settings.crc32, context.reporter);
  RunContext run = context;
  run.readers = readers.get();
  OwnReads ownReads;
  if (run.ownReads == nullptr) run.ownReads = &ownReads;
  Reporter& reporter = run.reporter;
  reporter.SetStatus(kStatusPreparing);
  reporter.RunStarting();

  run.counters = RunCounters{};
  run.counters.startTick = GetTickCount();
  const StoreStart start = run.store.BeginRun();
  if (start != StoreStart::Ready) {
    outcome.couldNotStart = true;
    reporter.SetStatus(kStatusStoppedByError);
    return;
  }

  std::vector<std::string> listed;
  for (size_t i = 0; i < paths.Count(); ++i) listed.push_back(paths.PathAt(i));
  // Let go on a thread of its own, after the look-ahead and the walk have ended.
  std::unique_ptr<ReleaseLater> released;
  if (readers != nullptr) released = std::make_unique<ReleaseLater>();
  const StoreReleasing storeReleasing(run.store, released.get());
  // With readers, the next directories are listed ahead and their files handed over at once.
  std::unique_ptr<DirectoryAhead> ahead;
  if (readers != nullptr && DirectoriesAheadAllowed(readers->Readers()) >= kFewestDirectoriesAhead) {
    LookAheadOptions options;
    options.runListingBytes = ListingBudget(run.settings);
    // A check file read by its lister is kept, to be read from memory once the run comes.
    const StoreNames names = run.store.NamesIn("", nullptr);
    if (names.checkFile != nullptr) options.storeFileName = names.checkFile;
    ahead = std::make_unique<DirectoryAhead>(*readers, listed, recursive, ListersFor(*readers), options, released.get());
  }
  run.ahead = ahead.get();
  run.released = released.get();
  DirectoryWalk walk(std::move(listed), ahead.get(), released.get());
  while (paths.Count() > 0) {
    ++run.counters.pathsChecked;
    reporter.Pump();
    if (reporter.StopRequested()) break;

    std::string current;
    if (!paths.TakeNext(&current)) continue;
    // Reached before the walk comes to its directory: a check file the run wrote there earlier
    // is in place before the directory is looked at.
    run.store.ReachPath(current.c_str());
    ReachedDirectory reached;
    if (!walk.Enter(reporter, current, &reached)) {
      KeepUnentered(run, current);
      continue;
    }
    // Listed once: the expansion and the check take their entries from the same listing.
    std::shared_ptr<FilesReadAhead> readAhead;
    DirectoryListing listed = run.ahead != nullptr ? run.ahead->ListingOf(current, reached, reporter, &readAhead)
                                                   : ListReachedDirectory(reached, {ListingBudget(run.settings), nullptr});
    // A stop while the listing was awaited: the path is left as it was stored.
    if (listed.calledOff) break;
    if (recursive) ExpandFromOwnListing(paths, current, reached, listed);
    const bool stop = CheckPath(run, current, reached, std::move(listed), std::move(readAhead), walk);
    TrimFileTable(run.table, kRecordsKept);
    if (stop) break;
  }

  const bool stopped = reporter.StopRequested();
  if (stopped) outcome.stoppedEarly = true;
  if (!run.store.FinishRun(stopped)) outcome.storeFailed = true;

  if (!stopped) {
    reporter.SetStatus(kStatusDone);
  } else if (reporter.ErrorsListAccepts()) {
    reporter.SetStatus(kStatusStoppedByUser);
  } else {
    reporter.SetStatus(kStatusStoppedByErrors);
  }
}
