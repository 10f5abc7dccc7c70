#include "engine/DirectoryFiles.h"

#include <algorithm>
#include <cstring>

#include "engine/ComputeChecksum.h"
#include "engine/DirectoryAhead.h"
#include "engine/ReleaseLater.h"
#include "engine/Reporter.h"

namespace {

// Files smaller than this are read ahead by the readers only while files come from the device.
constexpr uint32_t kSmallestFileAhead = 256 * 1024;
// How often the run reads a file that keeps changing while it is read before it gives up on it.
constexpr int kReadAttempts = 3;

}  // namespace

DirectoryFiles::DirectoryFiles(const char* path, Directory directory, ReaderPool* readers,
                               std::shared_ptr<FilesReadAhead> readAhead, OwnReads* ownReads,
                               ReleaseLater* released)
    : drivePath_(path), directory_(std::make_shared<OpenDirectory>()), readers_(readers), ownReads_(ownReads),
      released_(released), readAhead_(std::move(readAhead)) {
  if (!directory) return;
  const uint64_t device = directory->Identity().device;
  directory_->Hold(std::move(directory));
  if (readers_ != nullptr && readers_->ChoosesReaders()) readers_->UseDevice(device);
}

DirectoryFiles::~DirectoryFiles() {
  if (readers_ == nullptr) return;
  for (const ReaderPool::Ticket& ticket : ahead_) readers_->Drop(ticket);
}

void DirectoryFiles::Plan(const FileTable& table, unsigned entryCount, const char* skippedName) {
  if (readers_ == nullptr) return;
  planned_.clear();
  planned_.reserve(entryCount);
  // From the cache, a small file is read here when the run chooses the readers: handing it over
  // would cost more than its read. A count set in the profile reads every file with the readers.
  // Files already handed over when the directory was listed ahead are all taken from there.
  const bool everyFile = !readers_->ChoosesReaders() || readers_->ReadingFromDevice() || readAhead_ != nullptr;
  for (unsigned k = 0; k < entryCount; ++k) {
    const FileRecord* slot = table.slots[k];
    if (slot->keptAsStored || (!everyFile && slot->size < kSmallestFileAhead)) continue;
    if (skippedName == nullptr || std::strcmp(slot->name, skippedName) != 0) planned_.push_back(slot);
  }
  if (readAhead_ != nullptr) {
    AdoptReadAhead();
    return;
  }
  SubmitAhead();
}

void DirectoryFiles::AdoptReadAhead() {
  // A file the listing ahead did not hand over (a link, a file changed since) gets a ticket of its
  // own, so that every planned file is waiting in order.
  // The run is here now: what was read before is looked at again by the workers.
  readAhead_->Arrive();
  std::vector<size_t> missing;
  std::vector<ReadJob> jobs;
  std::vector<ReaderPool::Ticket> readBefore;
  // As many as were handed over ahead (or as the readers keep waiting): the rest of a directory
  // of very many files is handed over in batches as the run goes.
  const size_t adopted = std::min(planned_.size(), std::max<size_t>(readAhead_->Count(), readers_->FilesAhead()));
  for (size_t k = 0; k < adopted; ++k) {
    ReaderPool::Ticket ticket = readAhead_->Take(*planned_[k]);
    if (ticket == nullptr) {
      missing.push_back(ahead_.size());
      jobs.push_back(JobFor(*planned_[k]));
    } else {
      readBefore.push_back(ticket);
    }
    ahead_.push_back(std::move(ticket));
  }
  readAhead_.reset();
  readers_->Confirm(std::move(readBefore));
  std::deque<ReaderPool::Ticket> made;
  readers_->Submit(jobs, made);
  for (size_t k = 0; k < missing.size() && k < made.size(); ++k) ahead_[missing[k]] = std::move(made[k]);
}

ReadJob DirectoryFiles::JobFor(const FileRecord& slot) const {
  ReadJob job;
  if (directory_->IsOpen()) {
    job.directory = directory_;
  } else {
    job.drivePath = drivePath_ + slot.listedName;
  }
  job.listedName = slot.listedName;
  job.listedSize = slot.size;
  job.throughLink = slot.throughLink != 0;
  job.listedIdentity = slot.listedIdentity;
  // Handed over now, while the run is at the directory: read after it came.
  static const auto here = std::make_shared<const std::atomic<bool>>(true);
  job.arrived = here;
  return job;
}

void DirectoryFiles::SubmitAhead() {
  const size_t limit = readers_->FilesAhead();
  // Refilled in batches, each handed over at once: a hand-over per file would cost more than a
  // small file's read.
  if (ahead_.size() > limit / 2) return;
  std::vector<ReadJob> jobs;
  for (size_t k = nextTaken_ + ahead_.size(); k < planned_.size() && ahead_.size() + jobs.size() < limit; ++k) {
    jobs.push_back(JobFor(*planned_[k]));
  }
  readers_->Submit(jobs, ahead_);
}

ChecksumResult DirectoryFiles::Checksum(const FileRecord& slot, bool crcEnabled, unsigned char* readBuffer,
                                        Reporter* reporter) {
  if (!ahead_.empty() && planned_[nextTaken_] == &slot) {
    ReaderPool::Ticket ticket = std::move(ahead_.front());
    ahead_.pop_front();
    ++nextTaken_;
    SubmitAhead();
    ReadMoment moment;
    const ChecksumResult result = readers_->Take(ticket, reporter, &moment);
    // Read by the run itself just now, or read by a worker and still standing.
    const bool stands = result.status == ChecksumStatus::Abandoned ||
                        (moment.earlier ? StillAsRead(slot, moment, ticket) : result.status != ChecksumStatus::Unsteady);
    // Its descriptor is closed on another thread.
    if (released_ != nullptr) released_->Add(std::move(ticket));
    if (stands) return result;
    // Changed since a worker read it, not read whole, or changed while read: read now.
  }
  return ReadHere(slot, crcEnabled, readBuffer, reporter);
}

ChecksumResult DirectoryFiles::ReadHere(const FileRecord& slot, bool crcEnabled, unsigned char* readBuffer,
                                        Reporter* reporter) {
  ChecksumResult result;
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    WholeFileReader file;
    bool opened = false;
    if (next_.IsOpen() && nextName_ == slot.listedName) {
      file.Swap(next_);
      nextName_.clear();
      opened = true;
    } else {
      opened = OpenSlot(file, slot, attempt == 0);
    }
    if (!opened) {
      // Gone since the listing showed it: the file is no longer there to be checked.
      result = ChecksumResult();
      if (file.Failure() == OpenFailure::Missing) result.status = ChecksumStatus::Vanished;
      return result;
    }
    result = ComputeChecksumOfOpenFile(file, crcEnabled, readBuffer, reporter);
    if (ownReads_ != nullptr) ownReads_->fromDisk = result.uncached;
    if (readers_ != nullptr) readers_->NoteOwnRead(result.uncached);
    if (result.status != ChecksumStatus::Unsteady) break;
  }
  return result;
}

bool DirectoryFiles::StillAsRead(const FileRecord& slot, const ReadMoment& moment,
                                 const ReaderPool::Ticket& ticket) const {
  if (!moment.steady) return false;
  // Begun once the run was here, a worker's read is what the run's own read would have been.
  if (moment.afterArrival) return true;
  // A read made too close to the file's last change cannot prove that no later change hid in
  // the same step of the file times.
  if (moment.racy) return false;
  if (moment.confirmation == Confirmation::Unchanged) return true;
  if (moment.confirmation == Confirmation::Changed) return false;
  // Read through a link or by path: the name is looked at the way it was opened.
  if (!directory_->IsOpen() || slot.throughLink) return false;
  // Read as listed, in a directory found unchanged since it was listed: the descriptor the read
  // kept shows whether the file changed or lost its name since, without a lookup of the name;
  // without one, the name is looked at in the directory it was read from.
  // Being looked at on another thread: rather than wait, the run looks at a file further on.
  while (ReaderPool::SecondLookUnderWay(ticket) && HelpWithSecondLooks()) {
  }
  return ReaderPool::SecondLook(ticket) == Confirmation::Unchanged;
}

bool DirectoryFiles::HelpWithSecondLooks() const {
  // From the last file back: the thread of the second looks goes from the first on.
  constexpr size_t kFurthest = 16;
  size_t looked = 0;
  for (auto file = ahead_.rbegin(); file != ahead_.rend() && looked < kFurthest; ++file, ++looked) {
    if (*file != nullptr && ReaderPool::ConfirmIfDue(*file)) return true;
  }
  return false;
}

bool DirectoryFiles::OpenSlot(WholeFileReader& file, const FileRecord& slot, bool asListed) {
  if (!directory_->IsOpen()) return file.Open((drivePath_ + slot.listedName).c_str());
  // The listing's look proves the file's version: the open needs no status read of its own, and
  // the read stands only when the file is found that same version at its end.
  if (asListed && slot.listedVersionProven && !slot.throughLink) {
    return file.OpenAsListedIn(*directory_, slot.listedName, slot.listedVersion);
  }
  return file.OpenListedEntryIn(*directory_, slot.listedName, slot.listedIdentity, slot.size, slot.throughLink);
}

void DirectoryFiles::ReadAhead(const FileRecord& slot) {
  if (slot.keptAsStored || readers_ != nullptr || ownReads_ == nullptr || !ownReads_->fromDisk ||
      !directory_->IsOpen() || nextName_ == slot.listedName) {
    return;
  }
  nextName_ = slot.listedName;
  if (OpenSlot(next_, slot, true)) next_.ReadAheadWhole();
}
