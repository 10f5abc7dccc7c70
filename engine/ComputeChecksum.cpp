#include "engine/ComputeChecksum.h"

#include <atomic>
#include <cstring>

#include "core/ProgramTypes.h"
#include "engine/DirectoryAhead.h"
#include "engine/Reporter.h"
#include "platform/files/PathWalk.h"
#include "platform/system/ByteSum.h"
#include "platform/system/CrcAndSum.h"
#include "platform/system/StorageTraits.h"
#include "platform/files/PathMapping.h"
#include "platform/files/WholeFileReader.h"

namespace {
// Whether the last file checksummed had to come from the disk, in this directory or the one
// before: read-ahead is worth its cost only then.
bool readingFromDisk = false;

// Files smaller than this are read ahead by the readers only while files come from the device.
constexpr uint32_t kSmallestFileAhead = 256 * 1024;

// Reads and sums a whole open file in blocks of blockSize bytes, telling progress the bytes read.
// On the run's thread it pumps through the reporter after every block; on a worker it gives up
// as soon as abandon is set.
ChecksumResult SumOpenFile(WholeFileReader& file, int crcEnabled, unsigned char* readBuffer,
                           unsigned long blockSize, const uint32_t* listedSize, Reporter* reporter,
                           Reporter* progress, const std::atomic<bool>* abandon) {
  ChecksumResult result;
  result.status = ChecksumStatus::Complete;
  uint32_t sum = 0;
  uint32_t crcRegister = 0xFFFFFFFFu;
  uint64_t total = 0;
  for (;;) {
    const long count = file.Read(readBuffer, blockSize);
    if (count < 0) {
      result.status = ChecksumStatus::ReadFailed;
      break;
    }
    if (count == 0) break;
    // The CRC and the sum take the block in one pass while it is still in the cache.
    const size_t length = static_cast<size_t>(count);
    if (crcEnabled) {
      crcRegister = UpdateCrcAndSum(crcRegister, &sum, readBuffer, length);
    } else {
      sum = ByteSum(sum, readBuffer, length);
    }
    total += length;
    if (progress != nullptr) progress->BytesRead(length);
    if (reporter != nullptr) {
      reporter->Pump();
      if (reporter->StopBySignal()) {
        result.status = ChecksumStatus::Abandoned;
        break;
      }
    } else if (abandon != nullptr && abandon->load(std::memory_order_relaxed)) {
      result.status = ChecksumStatus::ReadFailed;
      break;
    }
    // A short block ends the file, unless it stops before the listed size: then a read may have
    // failed after part of the block, and the next read tells.
    if (length < blockSize && listedSize != nullptr && static_cast<uint32_t>(total) == *listedSize) break;
    // Reading past the listed size: a device that never ends may have taken the file's place.
    if (listedSize != nullptr && total > *listedSize && !file.ConfirmRegularFile()) {
      result.status = ChecksumStatus::ReadFailed;
      break;
    }
  }
  // A file that ends elsewhere than its listing said may be a pipe put in its place.
  if (result.status == ChecksumStatus::Complete && listedSize != nullptr &&
      static_cast<uint32_t>(total) != *listedSize && !file.ConfirmRegularFile()) {
    result.status = ChecksumStatus::ReadFailed;
  }
  result.uncached = file.FoundUncached();
  // A worker's read may be taken later: whether the file changed while it was read tells then
  // whether it still stands.
  if (abandon != nullptr) result.steady = result.status == ChecksumStatus::Complete && file.UnchangedSinceOpened();
  file.Close();
  result.checksum = sum;
  result.crc = ~crcRegister;
  return result;
}

}  // namespace

ChecksumResult ComputeChecksumOfOpenFile(WholeFileReader& file, int crcEnabled, unsigned char* readBuffer,
                                         const uint32_t* listedSize, Reporter* reporter) {
  return SumOpenFile(file, crcEnabled, readBuffer, kReadBufferSize, listedSize, reporter, reporter, nullptr);
}

ChecksumResult ComputeChecksumOnWorker(WholeFileReader& file, int crcEnabled, unsigned char* buffer,
                                       unsigned long bufferSize, const uint32_t* listedSize,
                                       Reporter* progress, const std::atomic<bool>& abandon) {
  return SumOpenFile(file, crcEnabled, buffer, bufferSize, listedSize, nullptr, progress, &abandon);
}

ChecksumResult ComputeChecksum(const char* filePath, int crcEnabled, unsigned char* readBuffer,
                               Reporter* reporter) {
  WholeFileReader file;
  if (!file.Open(filePath)) return ChecksumResult();
  return ComputeChecksumOfOpenFile(file, crcEnabled, readBuffer, nullptr, reporter);
}

DirectoryFiles::DirectoryFiles(const char* path, ReaderPool* readers)
    : DirectoryFiles(path, OpenDriveDirectory(path), readers) {}

DirectoryFiles::DirectoryFiles(const char* path, Directory directory, ReaderPool* readers,
                               std::shared_ptr<FilesReadAhead> readAhead)
    : drivePath_(path), directory_(std::make_shared<OpenDirectory>()), readers_(readers),
      readAhead_(std::move(readAhead)) {
  if (!directory) return;
  const uint64_t device = directory->Identity().device;
  directory_->Hold(std::move(directory));
  if (readers_ != nullptr && readers_->ChoosesReaders()) readers_->UseDevice(device);
}

DirectoryFiles::~DirectoryFiles() {
  if (readers_ == nullptr) return;
  for (const ReaderPool::Ticket& ticket : ahead_) readers_->Drop(ticket);
}

void DirectoryFiles::Plan(const FileTable& table, unsigned entryCount, const char* skippedName) const {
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

void DirectoryFiles::AdoptReadAhead() const {
  // A file the listing ahead did not hand over (a link, a file changed since) gets a ticket of its
  // own, so that every planned file is waiting in order.
  // The run is here now: what was read before is looked at again by the workers.
  readAhead_->Arrive();
  std::vector<size_t> missing;
  std::vector<ReadJob> jobs;
  std::vector<ReaderPool::Ticket> readBefore;
  for (size_t k = 0; k < planned_.size(); ++k) {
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

void DirectoryFiles::SubmitAhead() const {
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

ChecksumResult DirectoryFiles::Checksum(const FileRecord& slot, int crcEnabled, unsigned char* readBuffer,
                                        Reporter* reporter) const {
  if (!ahead_.empty() && planned_[nextTaken_] == &slot) {
    const ReaderPool::Ticket ticket = ahead_.front();
    ahead_.pop_front();
    ++nextTaken_;
    SubmitAhead();
    ReadMoment moment;
    const ChecksumResult result = readers_->Take(ticket, reporter, &moment);
    if (!moment.earlier || result.status == ChecksumStatus::Abandoned || StillAsRead(slot, moment)) return result;
    // Changed since a worker read it, or not read whole: read now, as if no worker had.
  }
  WholeFileReader file;
  bool opened = false;
  if (next_.IsOpen() && nextName_ == slot.listedName) {
    file.Swap(next_);
    nextName_.clear();
    opened = true;
  } else {
    opened = OpenSlot(file, slot);
  }
  if (!opened) return ChecksumResult();
  const ChecksumResult result = ComputeChecksumOfOpenFile(file, crcEnabled, readBuffer, &slot.size, reporter);
  readingFromDisk = result.uncached;
  if (readers_ != nullptr) readers_->NoteOwnRead(result.uncached);
  return result;
}

bool DirectoryFiles::StillAsRead(const FileRecord& slot, const ReadMoment& moment) const {
  if (moment.confirmed) return true;
  if (!moment.stable || moment.refuted) return false;
  // Read through a link or by path: the name is looked at the way it was opened.
  FileVersion now;
  if (!directory_->IsOpen() || slot.throughLink) return false;
  return VersionAt(*directory_->Handle(), slot.listedName, &now) && now == moment.version;
}

bool DirectoryFiles::OpenSlot(WholeFileReader& file, const FileRecord& slot) const {
  if (!directory_->IsOpen()) return file.Open((drivePath_ + slot.listedName).c_str());
  // A plain file just listed needs no status read now; one reached through a link does.
  return file.OpenListedEntryIn(*directory_, slot.listedName, slot.listedIdentity, slot.size, slot.throughLink,
                                ListedCheck::WhereShared);
}

void DirectoryFiles::ReadAhead(const FileRecord& slot) const {
  if (slot.keptAsStored || readers_ != nullptr || !readingFromDisk || !directory_->IsOpen() || nextName_ == slot.listedName) return;
  nextName_ = slot.listedName;
  if (OpenSlot(next_, slot)) next_.ReadAheadWhole();
}
